#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/element.h"
#include "game/handling.h"
#include "game/layout.h"
#include "game/timer.h"

namespace mj {

using Word = std::uint16_t;

// Virtual-key codes the rules look at.
namespace vk {
constexpr Word Space = 32;
constexpr Word Left = 37;
constexpr Word Up = 38;
constexpr Word Right = 39;
constexpr Word Down = 40;
} // namespace vk

struct TShiftState {
    bool Shift = false;
    bool Ctrl = false;
    bool Alt = false;
    friend bool operator==(const TShiftState&, const TShiftState&) = default;
};

// The monster's walking direction; no value besides these two ever occurs.
enum class TPatrolDirection : std::uint8_t { Left = 0, Right = 1 };

// The two things the rules ask of the window they live in.
class WindowPort {
public:
    // Shows the message and has the handler wait until the player has dismissed it, the
    // ticks going on meanwhile. A window that waits in a modal loop returns true once the
    // message is gone; one that must return to its event loop returns false: the handler
    // then waits, and whoever holds its run (the Handling the key-down returned) resumes it
    // when the message is dismissed.
    virtual bool ShowLostMessage(const std::string& text) = 0;
    // The program ends once the running handler has returned.
    virtual void CloseMainWindow() = 0;

protected:
    ~WindowPort() = default;
};

// `co_await LostMessageDismissed{window, text}`: the wait of a handler for the player.
struct LostMessageDismissed {
    WindowPort& window;
    const char* text;

    bool await_ready() const noexcept { return false; }
    bool await_suspend(co::coroutine_handle<>) { return !window.ShowLostMessage(text); }
    void await_resume() const noexcept {}
};

// The key comes by value: a run that waits at the lost message outlives the call that
// started it, and must hold its own key rather than one in a frame that has returned.
using TKeyEvent = std::function<Handling(TObject* Sender, Word Key, TShiftState Shift)>;

// The main window's scene and its rules. Every element is a named member created from the
// stored layout; the handlers read every value afresh at each step, because the lost
// message lets timer handlers run in the middle of a key-down.
//
// The members keep the names the window and its stored layout give them (`Image2`, not
// `figure`): the layout finds each element by that name, the handlers are wired by it
// (`FormKeyDown`, `Timer2Timer`), and the replay tool and the tests speak of the same names,
// so one word means one thing from the layout file to a failing test. What each one is:
//
//   Image1        the background, road and earth       Label1  "Leben"
//   Image2        the figure with its flame gun        Label2  "Munition"
//   Image3        the flame beam, out for Timer1       Label3  "Score"
//   Image4        the monster on its patrol row        Timer1  the beam's lifetime (100 ms)
//   ProgressBar1  lives left                           Timer2  the patrol's step (200 ms)
//   ProgressBar2  ammunition left
//   ProgressBar3  the score
class TForm1 : public TObject {
public:
    static constexpr const char* LostText = "-------------Verloren-----------";
    // The class a stored layout must name for the main window: the one built here.
    static constexpr const char* ClassName = "TForm1";

    TForm1(const Layout& layout, WindowPort& window, TimerPort& timers);
    ~TForm1() override;
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    TImage Image1;
    TImage Image2;
    TImage Image3;
    TImage Image4;
    TLabel Label1;
    TLabel Label2;
    TLabel Label3;
    TProgressBar ProgressBar1;
    TProgressBar ProgressBar2;
    TProgressBar ProgressBar3;
    TTimer Timer1;
    TTimer Timer2;

    // One value for the whole run; there is exactly one main window per run.
    TPatrolDirection PatrolDirection = TPatrolDirection::Left;

    // Waits for the player at the lost message, so it may end after it has returned.
    Handling FormKeyDown(TObject* Sender, Word Key, TShiftState Shift);
    void Timer1Timer(TObject* Sender);
    void Timer2Timer(TObject* Sender);

    // The window's key-down event, wired by the layout.
    TKeyEvent OnKeyDown;

    // Entry points for the shell: one platform event each. The key-down's run may still be
    // waiting at the lost message when this returns.
    Handling KeyDown(Word key, TShiftState shift);
    void ScrollBy(int dx, int dy);

    // The visible elements from bottom to top, as the layout orders them.
    const std::vector<TElement*>& Controls() const { return controls_; }
    void SetObserver(ElementObserver* observer);

private:
    bool InStrikeZone(int x) const;
    int BeamTip() const;
    int FigureFront() const;
    void Wire(const Layout& layout);

    WindowPort& window_;
    std::vector<TElement*> controls_;
};

} // namespace mj
