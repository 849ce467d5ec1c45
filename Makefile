# The front door: `make run` and `make test` install what is missing, build and go.
.PHONY: all deps build run test test-asan pictures screenshot bench fuzz clean

JOBS ?= 2

all: build

deps:
	@./scripts/install-deps.sh

build: deps
	@cmake --preset default >/dev/null
	@cmake --build --preset default -j $(JOBS)

run: build
	@./build/bin/monsterjagd

test: build
	@ctest --preset default
	@$(MAKE) --no-print-directory test-asan

# The rules and the golden replays once more under AddressSanitizer and UBSan.
test-asan: deps
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan -j $(JOBS) --target game_tests replay
	@ctest --preset asan -L headless

pictures: build
	@./build/bin/mj_pictures assets

# The game against a bare Qt program of the same window: one table, every bar checked.
bench: deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS) --target mj_bench_game mj_bench_baseline mj_bench_floor
	@python3 bench/run.py build-release/bin

FUZZ_SECONDS ?= 300
fuzz: deps
	@./scripts/fuzz.sh $(FUZZ_SECONDS)

clean:
	@rm -rf build build-asan build-release build-fuzz
