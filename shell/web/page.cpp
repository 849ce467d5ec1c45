#include "shell/web/page.h"

#include <emscripten.h>

#include <cstddef>
#include <memory>
#include <string>

#include "shell/scene_window.h"

// clang-format off
// The program's own file, as the page fetched it (shell/web/page.js): its length in UTF-8,
// then the name itself, written to `out` with its terminating zero.
EM_JS(int, mj_page_program_file_length, (), {
    return lengthBytesUTF8(Module.page.programFile);
});
EM_JS(void, mj_page_program_file, (char* out, int size), {
    stringToUTF8(Module.page.programFile, out, size);
});
EM_JS(void, mj_page_set_title, (const char* title), { document.title = UTF8ToString(title); });
EM_JS(void, mj_page_show_start_error, (const char* title, const char* text), {
    Module.page.startFailed(UTF8ToString(title), UTF8ToString(text));
});
// clang-format on

namespace {

std::unique_ptr<mj::web::MainWindow> window;

// Once the window has closed and its last handler returned: the game ends with status 0.
void End(void*) {
    window.reset();
    emscripten_force_exit(0);
}

} // namespace

namespace mj::web {
namespace {

class PageStartup final : public mj::Startup {
public:
    std::string ProgramFile() override {
        std::string name(static_cast<std::size_t>(mj_page_program_file_length()), '\0');
        mj_page_program_file(name.data(), static_cast<int>(name.size()) + 1);
        return name;
    }
    mj::PathStyle ProgramPathStyle() override { return mj::PathStyle::Posix; }
    void SetApplicationTitle(const std::string& title) override {
        mj_page_set_title(title.c_str());
    }
    void ShowMainWindow(const mj::Layout& layout, const std::string& title) override {
        window = std::make_unique<mj::web::MainWindow>(layout, title);
        window->AfterClose = End;
    }
    // The page's events drive the game from here on: main returns, and the program stays
    // (the page starts it with Module.noExitRuntime) until the window's close ends it.
    void RunEventLoop() override {}
    void ShowStartError(const mj::Box& box) override {
        mj_page_show_start_error(box.Title.c_str(), box.Text.c_str());
    }
};

} // namespace

int RunInPage() {
    PageStartup page;
    return RunGame(page);
}

MainWindow* PageWindow() { return window.get(); }

void ForgetPageWindow() { window.reset(); }

} // namespace mj::web

namespace {

mj::ScrollDirection Direction(int vertical) {
    return vertical != 0 ? mj::ScrollDirection::Vertical : mj::ScrollDirection::Horizontal;
}

} // namespace

// What the page's own elements report, handed to the scene as they come: it decides what
// each comes to, after the close too.
extern "C" {

// The page calls this before main and gives the browser's decoder a turn of its main
// thread before the start holds it until the first paint.
EMSCRIPTEN_KEEPALIVE void mj_decode_pictures() { mj::web::DecodeStoredPictures(); }

EMSCRIPTEN_KEEPALIVE void mj_tick(int id) {
    if (window) {
        window->Scene().Tick(id);
    }
}

EMSCRIPTEN_KEEPALIVE void mj_paint() {
    if (window) {
        window->PaintAsked();
    }
}

// The box on top has been dismissed, once for each box.
EMSCRIPTEN_KEEPALIVE void mj_box_dismissed() {
    if (window) {
        window->Scene().BoxDismissed();
    }
}

EMSCRIPTEN_KEEPALIVE void mj_scroll_lines(int vertical, int lines) {
    if (window) {
        window->Scene().ScrollByLines(Direction(vertical), lines);
    }
}

EMSCRIPTEN_KEEPALIVE void mj_scroll_pages(int vertical, int pages) {
    if (window) {
        window->Scene().ScrollByPages(Direction(vertical), pages);
    }
}

EMSCRIPTEN_KEEPALIVE void mj_scroll_along(int vertical, int position) {
    if (window) {
        window->Scene().ScrollAlong(Direction(vertical), position);
    }
}

// A wheel's turn, in the units of a notch of 120, positive towards the content's end, and
// the keys held meanwhile.
EMSCRIPTEN_KEEPALIVE void mj_wheel(int dx, int dy, int shift, int ctrl, int alt) {
    if (window) {
        const mj::ScrollDirection direction = mj::WheelDirection(dx, dy);
        window->Scene().TurnWheel(direction, direction == mj::ScrollDirection::Horizontal ? dx : dy,
                                  mj::DefaultWheelLines,
                                  mj::WheelPageWise({shift != 0, ctrl != 0, alt != 0}));
    }
}

EMSCRIPTEN_KEEPALIVE void mj_resized() {
    if (window) {
        window->Scene().UpdateScrollBars();
    }
}

// A touch screen's on-screen key, by its virtual-key code: a key-down as a keyboard's, with
// no shift key held (shell/web/touch.js).
EMSCRIPTEN_KEEPALIVE void mj_key_down(int vk) {
    if (window) {
        window->KeyDown(static_cast<mj::Word>(vk), mj::TShiftState{});
    }
}

// The window's close box.
EMSCRIPTEN_KEEPALIVE void mj_close_box() {
    if (window) {
        window->Scene().CloseRequested();
    }
}

} // extern "C"
