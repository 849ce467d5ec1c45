# The front door. `make run` installs what building and playing need, builds the
# optimised game and starts it; `make test` installs the test tools too, builds the
# developers' Debug build and runs every test, the Windows build's under Wine and the
# browser's build's under node among them.
#
# Each platform has the same four targets, named <platform>-<verb>:
#            build          package          test          run
#   linux    linux-build    linux-package    linux-test    linux-run (= run)
#   windows  windows-build  windows-package  windows-test  windows-run
#   web      web-build      web-package      web-test      web-run
# linux-build is the developers' Debug build, linux-play the optimised game alone. Beside
# them: format-check, asan-test, reproducible-test (all three part of `make test`), pictures,
# screenshot, bench, fuzz and clean.
.PHONY: all run test \
  linux-build linux-play linux-package linux-test linux-run \
  windows-build windows-package windows-test windows-run \
  web-build web-package web-test web-run \
  format-check asan-test reproducible-test pictures screenshot bench fuzz clean

JOBS ?= 2
DEPS := ./tools/install-deps.sh
# Said once, in VERSION, which CMake's project() reads too.
VERSION := $(shell head -n 1 VERSION)

all: linux-build

# The developers' build: Debug, every test target, warnings are errors.
linux-build:
	@$(DEPS) test
	@cmake --preset default >/dev/null
	@cmake --build --preset default -j $(JOBS)

# The build a player gets: optimised, the game alone, no test tools needed.
linux-play:
	@$(DEPS) play
	@cmake --preset play >/dev/null
	@cmake --build --preset play -j $(JOBS) --target monsterjagd

linux-run: linux-play
	@./build-play/bin/monsterjagd

run: linux-run

# The Debian package of the optimised build, made by CPack from the install rules in a
# build of its own (the package preset, build-package/), so that what `make run` builds never
# depends on whether a package was made: build-package/monsterjagd_<version>_<arch>.deb. It
# is compiled with the distribution's hardening flags as dpkg-buildflags gives them, all of
# them unless DEB_BUILD_MAINT_OPTIONS says otherwise (Debian's defaults leave out immediate
# binding); CPPFLAGS, CXXFLAGS and LDFLAGS of the environment come last and win. Only what it
# packs is built: the game, and the icons and manual page beside it. CPack packs its folders
# with the modes the umask gives them, so it runs under Debian's usual one, whoever builds.
BUILDFLAGS = DEB_BUILD_MAINT_OPTIONS="$${DEB_BUILD_MAINT_OPTIONS:-hardening=+all}" dpkg-buildflags --get
linux-package:
	@$(DEPS) package
	@cmake --preset package \
	  -DCMAKE_CXX_FLAGS="$$($(BUILDFLAGS) CPPFLAGS) $${CPPFLAGS:-} $$($(BUILDFLAGS) CXXFLAGS) $${CXXFLAGS:-}" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$($(BUILDFLAGS) LDFLAGS) $${LDFLAGS:-}" >/dev/null
	@cmake --build --preset package -j $(JOBS) --target monsterjagd mj_dist
	@umask 022 && cmake --build --preset package -j $(JOBS) --target package

# Every test of every platform, and the layout of every C++ file.
test: format-check linux-test
	@$(MAKE) --no-print-directory windows-test
	@$(MAKE) --no-print-directory web-test
	@$(MAKE) --no-print-directory reproducible-test

# Every C++ file as .clang-format lays it out; `clang-format-14 -i FILE` puts one right.
# Outside a git checkout (an unpacked source archive) the files are found by name.
CXX_SOURCES = { git ls-files -z '*.cpp' '*.h' 2>/dev/null || \
  find game shell tools bench tests \( -name '*.cpp' -o -name '*.h' \) -print0; }
format-check:
	@$(DEPS) test
	@$(CXX_SOURCES) | xargs -0 clang-format-14 --dry-run --Werror

# The Linux build's tests, then the rules and the golden replays once more under the
# sanitizers. The package's checks in the suite look at the .deb that linux-package makes.
linux-test: linux-build linux-package
	@ctest --preset default
	@$(MAKE) --no-print-directory asan-test

# The rules and the golden replays once more under AddressSanitizer and UBSan.
asan-test:
	@$(DEPS) test
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan -j $(JOBS) --target game_tests shell_tests replay
	@ctest --preset asan -L headless

# The Windows build (64-bit), cross-compiled with MinGW-w64 and linked statically:
# build-windows/bin/*.exe need nothing but Windows' own DLLs.
windows-build:
	@$(DEPS) windows
	@cmake --preset windows >/dev/null
	@cmake --build --preset windows -j $(JOBS)

# What a Windows player downloads, made by CPack: build-windows/monsterjagd-<version>-win64.zip
# (the game and a read-me) and build-windows/monsterjagd-<version>-win64-setup.exe (a 64-bit
# NSIS installer).
# Only what they pack is built: the game (the preset's package target builds nothing itself,
# so that the cache is the same whether or not a package was made).
windows-package:
	@$(DEPS) windows
	@cmake --preset windows >/dev/null
	@cmake --build --preset windows -j $(JOBS) --target monsterjagd
	@umask 022 && cmake --build --preset windows -j $(JOBS) --target package

# The Windows build's tests under Wine, in a prefix of the build tree's own. Its replay is
# held byte for byte to the Linux build's, so that one is built too.
windows-test:
	@$(DEPS) test
	@cmake --preset default >/dev/null
	@cmake --build --preset default -j $(JOBS) --target replay
	@cmake --preset windows >/dev/null
	@cmake --build --preset windows -j $(JOBS)
	@umask 022 && cmake --build --preset windows -j $(JOBS) --target package
	@ctest --preset windows

# The game under Wine, in the build tree's own prefix (build-windows/wine), on this display.
windows-run:
	@$(DEPS) windows-run
	@cmake --preset windows >/dev/null
	@cmake --build --preset windows -j $(JOBS) --target monsterjagd
	@./tools/wine/run.sh build-windows/bin/monsterjagd.exe

# The browser's build: build-web/site/ is a static site (index.html, its style and script,
# the loader monsterjagd.js and monsterjagd.wasm) to put on any static host. emscripten's
# tools run on Debian's node modules.
WEB_ENV = NODE_PATH=/usr/share/nodejs
web-build:
	@$(DEPS) web
	@$(WEB_ENV) cmake --preset web >/dev/null
	@$(WEB_ENV) cmake --build --preset web -j $(JOBS) --target mj_web_site

# What a player's host gets: build-web/monsterjagd-<version>-web.zip of the site, the same
# bytes from the same commit.
WEB_ZIP = monsterjagd-$(VERSION)-web
web-package: web-build
	@SOURCE_DATE_EPOCH=$${SOURCE_DATE_EPOCH:-$$(./tools/source-date-epoch.sh)} \
	  python3 tools/web/zip_site.py build-web/site build-web/$(WEB_ZIP).zip $(WEB_ZIP)
	@echo "build-web/$(WEB_ZIP).zip"

# The site served on this machine alone; the address to open is printed.
WEB_PORT ?= 8000
web-run: web-build
	@python3 tools/web/serve_site.py build-web/site $(WEB_PORT)

# The browser's build's tests: under node the rules' and the shared logic's unit tests and
# the golden replays compiled to WebAssembly, its replay held byte for byte to the Linux
# build's, which is built too; the site end to end in headless Chromium. Only the programs
# the tests run are built.
web-test:
	@$(DEPS) test
	@cmake --preset default >/dev/null
	@cmake --build --preset default -j $(JOBS) --target replay
	@cmake --preset web >/dev/null
	@cmake --build --preset web -j $(JOBS) --target game_tests shell_tests web_shell_tests replay mj_web_site mj_web_test_sites
	@ctest --preset web

# The four packages made once more, from a copy of the sources in a folder of its own, later
# and under another umask, must be byte for byte the ones made here; on a difference
# diffoscope's report says where.
reproducible-test: linux-package windows-package web-package
	@$(DEPS) test
	@./tests/reproducible/check.sh

pictures: linux-build
	@./build/bin/mj_pictures assets

# The README's picture of the game, taken from the optimised build under Xvfb.
screenshot: linux-play
	@$(DEPS) bench
	@./tools/screenshot.sh build-play/bin/monsterjagd docs/screenshot.png

# The game against a bare Qt program of the same window, the Windows build under Wine against
# a plain Win32 program of the same window, and the browser's site in headless Chromium
# against a plain page of the same first frame: one table, every bar checked.
bench: web-build
	@$(DEPS) bench
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS) --target mj_bench_game mj_bench_baseline mj_bench_floor mj_bench_scene
	@cmake --preset windows >/dev/null
	@cmake --build --preset windows -j $(JOBS) --target mj_bench_win32_game mj_bench_win32_scene mj_bench_win32_entry
	@python3 bench/run.py build-release/bin --windows build-windows/bin --web build-web/site

FUZZ_SECONDS ?= 300
fuzz:
	@$(DEPS) fuzz
	@JOBS=$(JOBS) ./tools/fuzz.sh $(FUZZ_SECONDS)

# The package lands in build-package/ and goes with it, Wine's prefix in build-windows/, the
# bench's Lighthouse in build-bench/.
clean:
	@rm -rf build build-asan build-release build-fuzz build-play build-package build-windows build-web build-bench
