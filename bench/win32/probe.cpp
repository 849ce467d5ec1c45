#include "probe.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <set>

namespace mjbench::win32 {
namespace {

// Nanoseconds on the performance counter, which Wine takes from the host's monotonic clock:
// the driver compares the entry with its own time of the exec.
long long NowNs() {
    static const long long frequency = [] {
        LARGE_INTEGER f{};
        QueryPerformanceFrequency(&f);
        return f.QuadPart;
    }();
    LARGE_INTEGER c{};
    QueryPerformanceCounter(&c);
    return c.QuadPart / frequency * 1'000'000'000LL + c.QuadPart % frequency * 1'000'000'000LL / frequency;
}

struct Steps {
    bool report = false;
    long long entry = NowNs();  // taken while the static objects are built, before wWinMain
    long long frame = 0;
    long long flushed = 0;
    long long exit = 0;
    UINT check = 0;             // the thread message that asks whether the frame is complete
    bool checkQueued = false;
    HHOOK hook = nullptr;
    std::set<HWND> painted;     // every window whose WM_PAINT the loop has taken
};

Steps& StartUpSteps() {
    static Steps steps;
    return steps;
}

// Not through the C runtime's buffers: the line must be out before the process is gone.
void PrintSteps() {
    Steps& s = StartUpSteps();
    if (!s.report) {
        return;
    }
    s.exit = NowNs();
    char line[200];
    const int n = std::snprintf(line, sizeof line,
                                "{\"entry_ns\": %lld, \"frame_ns\": %lld, \"flushed_ns\": %lld, "
                                "\"exit_ns\": %lld}\n",
                                s.entry, s.frame, s.flushed, s.exit);
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line, static_cast<DWORD>(n), &written, nullptr);
}

const bool stepsReady = [] {
    StartUpSteps();
    return std::atexit(PrintSteps) == 0;
}();

BOOL CALLBACK FindForm(HWND window, LPARAM found) {
    wchar_t title[16] = {};
    GetWindowTextW(window, title, 16);
    if (std::wcscmp(title, L"Form1") == 0) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

struct Completeness {
    const std::set<HWND>* painted;
    RECT client;  // the form's client area on the screen
    bool complete;
};

// A child lying wholly outside the client area (the score gauge, below the first view)
// gets no paint until it is scrolled into sight.
BOOL CALLBACK CheckChild(HWND child, LPARAM state) {
    auto* c = reinterpret_cast<Completeness*>(state);
    RECT r{};
    RECT seen{};
    GetWindowRect(child, &r);
    if (IsWindowVisible(child) && IntersectRect(&seen, &r, &c->client) &&
        (c->painted->count(child) == 0 || GetUpdateRect(child, nullptr, FALSE))) {
        c->complete = false;
        return FALSE;
    }
    return TRUE;
}

// The first full frame: Form1 shows, and it and every child window in sight have painted,
// with nothing left to paint.
HWND CompleteForm(const std::set<HWND>& painted) {
    HWND form = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindForm, reinterpret_cast<LPARAM>(&form));
    if (form == nullptr || !IsWindowVisible(form) || IsIconic(form) || painted.count(form) == 0 ||
        GetUpdateRect(form, nullptr, FALSE)) {
        return nullptr;
    }
    Completeness c{&painted, {}, true};
    GetClientRect(form, &c.client);
    MapWindowPoints(form, nullptr, reinterpret_cast<POINT*>(&c.client), 2);
    EnumChildWindows(form, CheckChild, reinterpret_cast<LPARAM>(&c));
    return c.complete ? form : nullptr;
}

// Sees each message as the loop takes it, before it is dispatched. A paint taken queues the
// check, which the loop takes only once that paint is dispatched: posted messages come
// before the next paint.
LRESULT CALLBACK Watch(int code, WPARAM removed, LPARAM message) {
    Steps& s = StartUpSteps();
    if (code == HC_ACTION && removed == PM_REMOVE && s.frame == 0) {
        const MSG& m = *reinterpret_cast<const MSG*>(message);
        if (m.message == WM_PAINT) {
            s.painted.insert(m.hwnd);
            if (!s.checkQueued) {
                s.checkQueued = PostThreadMessageW(GetCurrentThreadId(), s.check, 0, 0) != FALSE;
            }
        } else if (m.hwnd == nullptr && m.message == s.check) {
            s.checkQueued = false;
            if (HWND form = CompleteForm(s.painted)) {
                s.frame = NowNs();
                // What waiting for the next message does first: Wine hands the window
                // surfaces' new pixels to the X server.
                GdiFlush();
                MsgWaitForMultipleObjectsEx(0, nullptr, 0, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
                s.flushed = NowNs();
                PostMessageW(form, WM_CLOSE, 0, 0);
            }
        }
    }
    return CallNextHookEx(nullptr, code, removed, message);
}

[[noreturn]] void Usage() {
    std::fputs("usage: PROGRAM first-paint | idle\n", stderr);
    std::exit(2);
}

} // namespace

Mode Start() {
    if (__argc != 2) {
        Usage();
    }
    if (std::wcscmp(__wargv[1], L"idle") == 0) {
        return Mode::Idle;
    }
    if (std::wcscmp(__wargv[1], L"first-paint") != 0) {
        Usage();
    }
    Steps& s = StartUpSteps();
    s.check = RegisterWindowMessageW(L"MonsterjagdBenchFrameCheck");
    s.hook = SetWindowsHookExW(WH_GETMESSAGE, Watch, nullptr, GetCurrentThreadId());
    if (s.hook == nullptr || s.check == 0) {
        std::fputs("cannot watch the thread's messages\n", stderr);
        std::exit(1);
    }
    s.report = stepsReady;
    return Mode::FirstFrame;
}

} // namespace mjbench::win32
