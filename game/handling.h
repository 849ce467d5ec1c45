#pragma once

#include <exception>
#include <utility>

// The browser's toolchain (emscripten 3.1.6) carries its library's coroutines still under
// their experimental name; its compiler takes them for C++20's.
#if __has_include(<coroutine>)
#include <coroutine>
namespace mj::co {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
} // namespace mj::co
#else
#include <experimental/coroutine>
namespace mj::co {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
} // namespace mj::co
#endif

namespace mj {

// One run of an event handler. It starts at once when the handler is called and runs to
// its end, or to a wait for the player (the lost message): then the window resumes it when
// the player has dismissed the message, so the same handler suits a window system that
// waits in a modal loop and one that must return to its event loop meanwhile. What the
// run raised is kept until the shell asks for it, when the run has ended.
class Handling {
public:
    struct promise_type {
        std::exception_ptr raised;

        Handling get_return_object() {
            return Handling(co::coroutine_handle<promise_type>::from_promise(*this));
        }
        co::suspend_never initial_suspend() noexcept { return {}; }
        // Kept at its end, so the shell can ask what it raised.
        co::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { raised = std::current_exception(); }
    };

    // A run that has ended already, with nothing raised.
    Handling() = default;
    Handling(Handling&& other) noexcept : run_(std::exchange(other.run_, {})) {}
    Handling& operator=(Handling&& other) noexcept {
        if (this != &other) {
            Drop();
            run_ = std::exchange(other.run_, {});
        }
        return *this;
    }
    Handling(const Handling&) = delete;
    Handling& operator=(const Handling&) = delete;
    ~Handling() { Drop(); }

    bool Done() const { return !run_ || run_.done(); }

    // Goes on with a run that waits for the player, to its end or its next wait.
    void Resume() {
        if (!Done()) {
            run_.resume();
        }
    }

    // Raises again what the ended run raised, if it raised anything.
    void RethrowIfRaised() const {
        if (run_ && run_.done() && run_.promise().raised) {
            std::rethrow_exception(run_.promise().raised);
        }
    }

private:
    explicit Handling(co::coroutine_handle<promise_type> run) : run_(run) {}
    void Drop() {
        if (run_) {
            run_.destroy();
            run_ = {};
        }
    }

    co::coroutine_handle<promise_type> run_;
};

} // namespace mj
