/*
 * Builds the game window from a stored layout and applies the game's rules to it. The constructor
 * creates the elements, fixes their painting order and wires handler names to methods, and it
 * enables the timers last. From then on a key-down moves the figure and beam, settles hits and
 * losses and may wait for the player, while timer ticks end the beam and walk the monster. The
 * handlers share no state but the elements' positions, gauges and timers and the patrol direction,
 * so the order of steps within a key-down decides the outcome.
 */
#include "game/form.h"

#include <algorithm>
#include <map>

#include "game/arith.h"

namespace mj {
namespace {

// The rules' own distances and fixed client coordinates.
constexpr int Step = 10;
constexpr int BeamWidth = 70;
// Offset of the beam from the figure's top left corner: a figure at 100, 50 puts the beam at 170,
// 70.
constexpr int MuzzleX = 70;
constexpr int MuzzleY = 20;
constexpr int ZoneFrom = 10;
constexpr int ZoneTo = 80;
constexpr int ThrowBackBand = 180;
constexpr int ThrowBackLeft = 40;
constexpr int ResetLeft = 700;
constexpr int PatrolStopLeft = 40;
constexpr int WalkMin = 40;
constexpr int WalkMax = 500;
constexpr int WalkStep = 5;

// The first entry with the name wins. The result refers into the layout, so it must not be kept
// beyond the layout's life.
template <typename Entry>
const Entry& Find(const std::vector<Entry>& entries, const char* name) {
    auto it = std::find_if(entries.begin(), entries.end(),
                           [name](const Entry& s) { return s.Name == name; });
    if (it == entries.end()) {
        throw ELayoutError(std::string("layout has no element ") + name);
    }
    return *it;
}

TImage::Looks LooksOf(const ImageSpec& s) { return s.Looks; }

} // namespace

// A missing element throws while the members are still being built, before any timer is enabled.
// The window and timer ports are held by reference and must outlive the form, since a running
// timer releases its system timer on destruction.
TForm1::TForm1(const Layout& l, WindowPort& window, TimerPort& timers)
    : Image1("Image1", Find(l.Images, "Image1").Bounds, LooksOf(Find(l.Images, "Image1"))),
      Image2("Image2", Find(l.Images, "Image2").Bounds, LooksOf(Find(l.Images, "Image2"))),
      Image3("Image3", Find(l.Images, "Image3").Bounds, LooksOf(Find(l.Images, "Image3"))),
      Image4("Image4", Find(l.Images, "Image4").Bounds, LooksOf(Find(l.Images, "Image4"))),
      Label1("Label1", Find(l.Labels, "Label1").Bounds, Find(l.Labels, "Label1").Caption,
             Find(l.Labels, "Label1").AutoSize),
      Label2("Label2", Find(l.Labels, "Label2").Bounds, Find(l.Labels, "Label2").Caption,
             Find(l.Labels, "Label2").AutoSize),
      Label3("Label3", Find(l.Labels, "Label3").Bounds, Find(l.Labels, "Label3").Caption,
             Find(l.Labels, "Label3").AutoSize),
      ProgressBar1("ProgressBar1", Find(l.ProgressBars, "ProgressBar1").Bounds,
                   Find(l.ProgressBars, "ProgressBar1").Min,
                   Find(l.ProgressBars, "ProgressBar1").Max,
                   Find(l.ProgressBars, "ProgressBar1").Position),
      ProgressBar2("ProgressBar2", Find(l.ProgressBars, "ProgressBar2").Bounds,
                   Find(l.ProgressBars, "ProgressBar2").Min,
                   Find(l.ProgressBars, "ProgressBar2").Max,
                   Find(l.ProgressBars, "ProgressBar2").Position),
      ProgressBar3("ProgressBar3", Find(l.ProgressBars, "ProgressBar3").Bounds,
                   Find(l.ProgressBars, "ProgressBar3").Min,
                   Find(l.ProgressBars, "ProgressBar3").Max,
                   Find(l.ProgressBars, "ProgressBar3").Position),
      Timer1("Timer1", Find(l.Timers, "Timer1").Interval, timers),
      Timer2("Timer2", Find(l.Timers, "Timer2").Interval, timers),
      window_(window) {
    const std::map<std::string, TElement*> byName = {
        {"Image1", &Image1},
        {"Image2", &Image2},
        {"Image3", &Image3},
        {"Image4", &Image4},
        {"Label1", &Label1},
        {"Label2", &Label2},
        {"Label3", &Label3},
        {"ProgressBar1", &ProgressBar1},
        {"ProgressBar2", &ProgressBar2},
        {"ProgressBar3", &ProgressBar3},
    };
    for (const std::string& name : l.ControlOrder) {
        auto it = byName.find(name);
        if (it == byName.end()) {
            throw ELayoutError("layout orders an unknown element " + name);
        }
        if (std::find(controls_.begin(), controls_.end(), it->second) != controls_.end()) {
            throw ELayoutError("layout orders an element twice: " + name);
        }
        controls_.push_back(it->second);
    }
    // Names are known and unique by now, so equal counts prove that each element is listed exactly
    // once.
    if (controls_.size() != byName.size()) {
        throw ELayoutError("layout leaves an element out of the painting order");
    }
    Wire(l);
}

TForm1::~TForm1() = default;

void TForm1::Wire(const Layout& l) {
    using KeyHandler = Handling (TForm1::*)(TObject*, Word, TShiftState);
    using NotifyHandler = void (TForm1::*)(TObject*);
    const std::map<std::string, KeyHandler> keyHandlers = {{"FormKeyDown", &TForm1::FormKeyDown}};
    const std::map<std::string, NotifyHandler> notifyHandlers = {
        {"Timer1Timer", &TForm1::Timer1Timer}, {"Timer2Timer", &TForm1::Timer2Timer}};

    for (const auto& [event, handler] : l.Form.Events) {
        if (event != "OnKeyDown") {
            throw ELayoutError("the main window has no event " + event);
        }
        auto it = keyHandlers.find(handler);
        if (it == keyHandlers.end()) {
            throw ELayoutError("no key handler named " + handler);
        }
        // Capturing this is sound because the form can be neither copied nor moved.
        OnKeyDown = [this, h = it->second](TObject* sender, Word key, TShiftState shift) {
            return (this->*h)(sender, key, shift);
        };
    }
    for (TTimer* timer : {&Timer1, &Timer2}) {
        const TimerSpec& stored = Find(l.Timers, timer->Name().c_str());
        if (!stored.OnTimer.empty()) {
            auto it = notifyHandlers.find(stored.OnTimer);
            if (it == notifyHandlers.end()) {
                throw ELayoutError("no timer handler named " + stored.OnTimer);
            }
            timer->OnTimer = [this, timer, h = it->second] { (this->*h)(timer); };
        }
    }
    // Last, so a layout error never leaves a timer holding a system timer.
    for (TTimer* timer : {&Timer1, &Timer2}) {
        // If the system has no timer left, this throws out of the constructor; a timer already
        // acquired is released as the members are destroyed.
        timer->SetEnabled(Find(l.Timers, timer->Name().c_str()).Enabled);
    }
}

// The caller must keep the returned run while it waits, because destroying it discards the
// remaining steps. Without a handler the result counts as done.
Handling TForm1::KeyDown(Word key, TShiftState shift) {
    if (OnKeyDown) {
        return OnKeyDown(this, key, shift);
    }
    return {};
}

// Positive distances move the content left and up: dx 10 takes an element from 100 to 90.
void TForm1::ScrollBy(int dx, int dy) {
    for (TElement* e : controls_) {
        e->MoveBy(dx, dy);
    }
}

void TForm1::SetObserver(ElementObserver* observer) {
    for (TElement* e : controls_) {
        e->SetObserver(observer);
    }
}

// Both ends count: a monster at 300 is struck from 310 to 380. The sums are made in long long so
// that they cannot overflow near the end of the int range.
bool TForm1::InStrikeZone(int x) const {
    const long long left = Image4.Left();
    return left + ZoneFrom <= x && x <= left + ZoneTo;
}

int TForm1::BeamTip() const { return SatAdd(Image3.Left(), Image3.Width()); }
int TForm1::FigureFront() const { return SatAdd(Image2.Left(), Image2.Width()); }

// As a coroutine it does not throw to its caller; an exception ends the run and is kept in the
// returned Handling.
Handling TForm1::FormKeyDown(TObject* /*Sender*/, Word Key, TShiftState /*Shift*/) {
    if (Key == vk::Up) {
        Image2.SetTop(SatSub(Image2.Top(), Step));
    }
    if (Key == vk::Down) {
        Image2.SetTop(SatAdd(Image2.Top(), Step));
    }
    if (Key == vk::Left) {
        Image2.SetLeft(SatSub(Image2.Left(), Step));
    }
    if (Key == vk::Right) {
        Image2.SetLeft(SatAdd(Image2.Left(), Step));
    }
    if (Key == vk::Space) {
        // Enabled before the beam is widened: if no system timer is available, the exception ends
        // the run and no beam is left standing. A timer already running keeps its period.
        Timer1.SetEnabled(true);
        Image3.SetWidth(BeamWidth);
    }
    Image3.SetLeft(SatAdd(Image2.Left(), MuzzleX));
    Image3.SetTop(SatAdd(Image2.Top(), MuzzleY));
    if (InStrikeZone(BeamTip())) {
        ProgressBar3.SetPosition(SatAdd(ProgressBar3.Position(), 1));
    }
    if (InStrikeZone(BeamTip())) {
        ProgressBar2.SetPosition(SatSub(ProgressBar2.Position(), 1));
    }
    // The life is taken before the throw-back below, which moves the figure and can end the
    // contact this test looks for.
    if (InStrikeZone(FigureFront())) {
        ProgressBar1.SetPosition(SatSub(ProgressBar1.Position(), 1));
    }
    if (InStrikeZone(FigureFront())) {
        const long long monsterTop = Image4.Top();
        const int top = Image2.Top();
        // With the monster's top at 200, figure tops from 200 to 380 are thrown back. The beam
        // stays where it was placed until the next key.
        if (monsterTop <= top && top <= monsterTop + ThrowBackBand) {
            Image2.SetLeft(ThrowBackLeft);
        }
    }
    if (ProgressBar1.Position() == 0) {
        // Ticks and further keys may change the elements during this wait, so the tests after it
        // read them again.
        co_await LostMessageDismissed{window_, LostText};
    }
    if (ProgressBar1.Position() == 0) {
        window_.CloseMainWindow();
    }
    // The reset follows the scoring because moving the monster earlier would make the hit tests
    // above miss.
    if (InStrikeZone(BeamTip())) {
        Image4.SetLeft(ResetLeft);
    }
    if (Image4.Left() == PatrolStopLeft) {
        Timer2.SetEnabled(false);
    }
}

void TForm1::Timer1Timer(TObject* /*Sender*/) {
    Image3.SetWidth(0);
    // Disabling the timer in its own tick makes it fire once per shot.
    Timer1.SetEnabled(false);
}

void TForm1::Timer2Timer(TObject* /*Sender*/) {
    if (PatrolDirection == TPatrolDirection::Left) {
        Image4.SetLeft(SatSub(Image4.Left(), WalkStep));
        // The turn comes after the step that passes the limit: 40 goes to 35, then back to 40. A
        // monster reset to 700 while walking right steps to 705 and turns left at once.
        if (Image4.Left() < WalkMin) {
            PatrolDirection = TPatrolDirection::Right;
        }
    } else if (PatrolDirection == TPatrolDirection::Right) {
        Image4.SetLeft(SatAdd(Image4.Left(), WalkStep));
        if (Image4.Left() > WalkMax) {
            PatrolDirection = TPatrolDirection::Left;
        }
    }
}

} // namespace mj
