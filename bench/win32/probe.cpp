#include "bench/win32/probe.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <set>

namespace mjbench::win32 {
namespace {

// Nanoseconds on the performance counter, which Wine takes from the host's monotonic clock:
// the driver compares the entry with its own time of the exec.
long long ToNs(long long ticks) {
    LARGE_INTEGER f{};
    QueryPerformanceFrequency(&f);
    return ticks / f.QuadPart * 1'000'000'000LL + ticks % f.QuadPart * 1'000'000'000LL / f.QuadPart;
}

long long Ticks() {
    LARGE_INTEGER c{};
    QueryPerformanceCounter(&c);
    return c.QuadPart;
}

long long NowNs() { return ToNs(Ticks()); }

// Set by the program's entry point, before the C runtime and any static object is set up.
long long entryTicks = 0;

struct Steps {
    bool report = false;   // first-paint: close at the first full frame, report at the exit
    bool announce = false; // idle: say when the first full frame is there, and go on
    long long entry = ToNs(entryTicks);
    long long main = 0;       // wWinMain
    long long firstPaint = 0; // the first WM_PAINT the loop takes, of any window
    long long frame = 0;
    long long flushed = 0;
    long long exit = 0;
    UINT check = 0; // the thread message that asks whether the frame is complete
    bool checkQueued = false;
    HHOOK hook = nullptr;
    std::set<HWND> painted; // every window whose WM_PAINT the loop has taken
};

Steps& StartUpSteps() {
    static Steps steps;
    return steps;
}

// Not through the C runtime's buffers: the line must be out before the process is gone.
void Print(const char* line, int n) {
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line, static_cast<DWORD>(n), &written, nullptr);
}

void PrintSteps() {
    Steps& s = StartUpSteps();
    if (!s.report) {
        return;
    }
    s.exit = NowNs();
    char line[300];
    const int n = std::snprintf(line, sizeof line,
                                "{\"entry_ns\": %lld, \"main_ns\": %lld, \"first_paint_ns\": %lld, "
                                "\"frame_ns\": %lld, \"flushed_ns\": %lld, \"exit_ns\": %lld}\n",
                                s.entry, s.main, s.firstPaint, s.frame, s.flushed, s.exit);
    Print(line, n);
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
    RECT client; // the form's client area on the screen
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
            if (s.painted.empty()) {
                s.firstPaint = NowNs();
            }
            s.painted.insert(m.hwnd);
            if (!s.checkQueued) {
                s.checkQueued = PostThreadMessageW(GetCurrentThreadId(), s.check, 0, 0) != FALSE;
            }
        } else if (m.hwnd == nullptr && m.message == s.check) {
            s.checkQueued = false;
            if (HWND form = CompleteForm(s.painted)) {
                s.frame = NowNs();
                if (s.announce) {
                    // The idle span starts from here; nothing of the probe runs in it.
                    char line[64];
                    Print(line,
                          std::snprintf(line, sizeof line, "{\"frame_ns\": %lld}\n", s.frame));
                    UnhookWindowsHookEx(s.hook);
                    return CallNextHookEx(nullptr, code, removed, message);
                }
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
    const long long main = NowNs();
    if (__argc != 2) {
        Usage();
    }
    const bool idle = std::wcscmp(__wargv[1], L"idle") == 0;
    if (!idle && std::wcscmp(__wargv[1], L"first-paint") != 0) {
        Usage();
    }
    Steps& s = StartUpSteps();
    s.check = RegisterWindowMessageW(L"MonsterjagdBenchFrameCheck");
    s.hook = SetWindowsHookExW(WH_GETMESSAGE, Watch, nullptr, GetCurrentThreadId());
    if (s.hook == nullptr || s.check == 0) {
        std::fputs("cannot watch the thread's messages\n", stderr);
        std::exit(1);
    }
    s.main = main;
    s.announce = idle;
    s.report = !idle && stepsReady;
    return idle ? Mode::Idle : Mode::FirstFrame;
}

} // namespace mjbench::win32

// The C runtime's own entry for a windowed program (with -municode, its wide one): it sets
// the runtime up and calls wWinMain.
extern "C" int WinMainCRTStartup();

// The program's entry point (the probe library links it in with -e): it notes the time and
// hands on to the runtime's, so all the program does is timed, its static objects included.
extern "C" int mj_bench_entry() {
    mjbench::win32::entryTicks = mjbench::win32::Ticks();
    return WinMainCRTStartup();
}
