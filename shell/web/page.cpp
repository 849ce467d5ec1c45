#include "shell/web/page.h"

#include <emscripten.h>

#include <cstdlib>
#include <emscripten/html5.h>
#include <memory>
#include <string>

#include "shell/scene_window.h"

// clang-format off
// The program's own file, as the page loaded it: the loader's name for the .wasm.
EM_JS(char*, mj_page_program_file, (), {
    const file = (typeof wasmBinaryFile === 'string') ? wasmBinaryFile : 'monsterjagd.wasm';
    return allocateUTF8(decodeURIComponent(file.split(/[?#]/)[0]));
});
EM_JS(void, mj_page_set_title, (const char* title), { document.title = UTF8ToString(title); });
EM_JS(void, mj_page_show_start_error, (const char* title, const char* text), {
    mjPage.startFailed(UTF8ToString(title), UTF8ToString(text));
});
EM_JS(void, mj_page_keep_running, (), { runtimeKeepalivePush(); });
// clang-format on

namespace {

std::unique_ptr<mj::web::MainWindow> window;

EM_BOOL OnKeyDown(int, const EmscriptenKeyboardEvent* event, void*) {
    return window && window->KeyDown(event->code, {event->shiftKey != 0, event->ctrlKey != 0,
                                                   event->altKey != 0})
               ? EM_TRUE
               : EM_FALSE;
}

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
        char* file = mj_page_program_file();
        std::string name = file;
        std::free(file);
        return name;
    }
    mj::PathStyle ProgramPathStyle() override { return mj::PathStyle::Posix; }
    void SetApplicationTitle(const std::string& title) override {
        mj_page_set_title(title.c_str());
    }
    void ShowMainWindow(const mj::Layout& layout, const std::string& title) override {
        window = std::make_unique<mj::web::MainWindow>(layout, title);
        window->AfterClose = End;
        emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_FALSE,
                                        OnKeyDown);
    }
    // The page's events drive the game from here on: main returns, the program stays.
    void RunEventLoop() override { mj_page_keep_running(); }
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

bool Open() { return window && !window->Scene().Closed(); }

mj::ScrollDirection Direction(int vertical) {
    return vertical != 0 ? mj::ScrollDirection::Vertical : mj::ScrollDirection::Horizontal;
}

} // namespace

// What the page's own elements report.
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

EMSCRIPTEN_KEEPALIVE void mj_box_gone() {
    if (window) {
        window->BoxGone();
    }
}

EMSCRIPTEN_KEEPALIVE void mj_scroll_lines(int vertical, int lines) {
    if (Open()) {
        window->Scene().ScrollByLines(Direction(vertical), lines);
    }
}

EMSCRIPTEN_KEEPALIVE void mj_scroll_pages(int vertical, int pages) {
    if (Open()) {
        window->Scene().ScrollByPages(Direction(vertical), pages);
    }
}

EMSCRIPTEN_KEEPALIVE void mj_scroll_along(int vertical, int position) {
    if (Open()) {
        window->Scene().ScrollAlong(Direction(vertical), position);
    }
}

EMSCRIPTEN_KEEPALIVE void mj_wheel(int vertical, int delta, int pageWise) {
    if (Open()) {
        // Three lines a notch, as the desktops are set by default.
        window->Scene().TurnWheel(Direction(vertical), delta, 3, pageWise != 0);
    }
}

EMSCRIPTEN_KEEPALIVE void mj_resized() {
    if (window) {
        window->Resized();
    }
}

// A touch screen's on-screen key, by its virtual-key code: a key-down as a keyboard's, with
// no shift key held (shell/web/touch.js).
EMSCRIPTEN_KEEPALIVE void mj_key_down(int vk) {
    if (window) {
        window->KeyDown(static_cast<mj::Word>(vk), mj::TShiftState{});
    }
}

EMSCRIPTEN_KEEPALIVE void mj_close_box() {
    if (Open()) {
        window->CloseByCloseBox();
    }
}

} // extern "C"
