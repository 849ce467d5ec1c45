#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/element.h"

namespace mj {

// The stored window layout as plain values. The shell reads it from the program's
// resources; the rules' code holds none of these numbers.
struct ImageSpec {
    std::string Name;
    TRect Bounds;
    TImage::Looks Looks;

    friend bool operator==(const ImageSpec&, const ImageSpec&) = default;
};

struct LabelSpec {
    std::string Name;
    TRect Bounds;
    std::string Caption;
    bool AutoSize = true;

    friend bool operator==(const LabelSpec&, const LabelSpec&) = default;
};

struct ProgressBarSpec {
    std::string Name;
    TRect Bounds;
    int Min = 0;
    int Max = 100;
    int Position = 0;

    friend bool operator==(const ProgressBarSpec&, const ProgressBarSpec&) = default;
};

struct TimerSpec {
    std::string Name;
    int Interval = 1000;
    bool Enabled = true;
    std::string OnTimer; // name of the handler that serves its ticks

    friend bool operator==(const TimerSpec&, const TimerSpec&) = default;
};

struct FormSpec {
    std::string Name;
    std::string ClassName;
    std::string Caption;
    TRect Bounds; // outer bounds of the window, frame included
    std::string FontName;
    int FontHeight = 11; // character height in pixels at the design density
    int PixelsPerInch = 96;
    int TextHeight = 13; // height of "0" in the stored font at the design density
    bool AutoScroll = true;
    std::map<std::string, std::string> Events; // event name -> handler name

    friend bool operator==(const FormSpec&, const FormSpec&) = default;
};

struct Layout {
    FormSpec Form;
    std::vector<ImageSpec> Images;
    std::vector<LabelSpec> Labels;
    std::vector<ProgressBarSpec> ProgressBars;
    std::vector<TimerSpec> Timers;
    // Names of the visible elements from bottom to top: the order they are painted in.
    std::vector<std::string> ControlOrder;

    friend bool operator==(const Layout&, const Layout&) = default;
};

// A layout that does not describe the main window: named element missing, unknown handler.
class ELayoutError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace mj
