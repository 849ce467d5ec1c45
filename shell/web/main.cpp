// monsterjagd in a web page: create the main window from the stored layout in the page and
// hand the page's events to it until it closes.

#include <emscripten.h>

#include <cstdlib>
#include <emscripten/html5.h>
#include <exception>
#include <memory>
#include <string>

#include "shell/layout_loader.h"
#include "shell/scene_window.h"
#include "shell/title.h"
#include "shell/web/main_window.h"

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
// clang-format on

namespace {

std::unique_ptr<mj::web::MainWindow> window;

EM_BOOL OnKeyDown(int, const EmscriptenKeyboardEvent* event, void*) {
    if (!window) {
        return EM_FALSE;
    }
    return window->KeyDown(event->code,
                           {event->shiftKey != 0, event->ctrlKey != 0, event->altKey != 0})
               ? EM_TRUE
               : EM_FALSE;
}

// Once the window has closed and its last handler returned: the game ends with status 0.
void End(void*) {
    window.reset();
    emscripten_force_exit(0);
}

} // namespace

// What the page's own elements report.
extern "C" {

EMSCRIPTEN_KEEPALIVE void mj_scroll_lines(int vertical, int lines) {
    if (window && !window->Closed()) {
        window->Scene().ScrollByLines(
            vertical != 0 ? mj::ScrollDirection::Vertical : mj::ScrollDirection::Horizontal, lines);
    }
}

EMSCRIPTEN_KEEPALIVE void mj_scroll_pages(int vertical, int pages) {
    if (window && !window->Closed()) {
        window->Scene().ScrollByPages(
            vertical != 0 ? mj::ScrollDirection::Vertical : mj::ScrollDirection::Horizontal, pages);
    }
}

EMSCRIPTEN_KEEPALIVE void mj_scroll_along(int vertical, int position) {
    if (window && !window->Closed()) {
        window->Scene().ScrollAlong(vertical != 0 ? mj::ScrollDirection::Vertical
                                                  : mj::ScrollDirection::Horizontal,
                                    position);
    }
}

EMSCRIPTEN_KEEPALIVE void mj_wheel(int vertical, int delta, int pageWise) {
    if (window && !window->Closed()) {
        // Three lines a notch, as the desktops are set by default.
        window->Scene().TurnWheel(vertical != 0 ? mj::ScrollDirection::Vertical
                                                : mj::ScrollDirection::Horizontal,
                                  delta, 3, pageWise != 0);
    }
}

EMSCRIPTEN_KEEPALIVE void mj_resized() {
    if (window) {
        window->Resized();
    }
}

EMSCRIPTEN_KEEPALIVE void mj_close_box() {
    if (window) {
        window->CloseByCloseBox();
    }
}

} // extern "C"

int main() {
    // A moment back to the page, before anything of the game is made, lets the browser's
    // decoder begin on the pictures: the rest of the start holds the page's main thread,
    // which the decoding needs a turn of on its way, until the first paint.
    mj::web::DecodeStoredPictures();
    emscripten_sleep(0);
    char* file = mj_page_program_file();
    const std::string title = mj::ApplicationTitle(file, mj::LowerCaseLatin1, mj::PathStyle::Posix);
    std::free(file);
    mj_page_set_title(title.c_str());
    try {
        window = std::make_unique<mj::web::MainWindow>(mj::LoadStoredLayout(), title);
    } catch (const std::exception& e) {
        // Only a broken build gets here: the layout or a picture is missing from it.
        mj_page_show_start_error(title.c_str(), e.what());
        // main has given the page its turn already, so its own return would reach no one.
        emscripten_force_exit(1);
    }
    window->AfterClose = End;
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_FALSE, OnKeyDown);
    // The page's events drive the game from here on; main returns, the program stays.
    emscripten_exit_with_live_runtime();
    return 0;
}
