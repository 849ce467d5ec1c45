/*
 * Turns the JSON text of a form layout into a Layout value, or throws ELayoutError at the first
 * thing that does not fit. ParseLayout parses the text, then reads the main window, its controls
 * and its components in that order. Each value goes through a small typed reader that looks the
 * key up, checks its kind and passes the owner's name along, so that a message says where the
 * trouble is, as in "Form1.Font: missing Height". Nothing is defaulted: a key the loader asks for
 * must be present.
 */
#include "tools/layout/layout_loader.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>

#include "game/form.h"

namespace mj {
namespace {

using Json = nlohmann::json;

// Never returns, so the checks below can go straight on to use the value once their test has
// passed.
[[noreturn]] void Fail(const std::string& what) { throw ELayoutError(what); }

// The result refers into the parsed document rather than copying it, so it is usable only while
// that document lives unchanged.
const Json& Field(const Json& o, const char* key, const std::string& owner) {
    const auto it = o.find(key);
    if (it == o.end()) {
        Fail(owner + ": missing " + key);
    }
    return *it;
}

std::string Named(const std::string& owner, const char* key) { return owner + ": " + key; }

int Int(const Json& o, const char* key, const std::string& owner) {
    const Json& v = Field(o, key, owner);
    // Every JSON number counts, however it is written (2, 2.0, 2e0): a double holds them all.
    const double d = v.is_number() ? v.get<double>() : 0.0;
    // A non-number was given 0.0 above, which would pass as whole, hence the separate kind test.
    // 2.0 passes; 2.5 differs from its truncation 2 and is refused.
    if (!v.is_number() || d != std::trunc(d)) {
        Fail(Named(owner, key) + " is not an integer");
    }
    // Converting a double beyond int's range is undefined, so the range comes first.
    if (d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max()) {
        Fail(Named(owner, key) + " is out of range");
    }
    return static_cast<int>(d);
}

// Densities, text heights and timer periods divide or schedule: zero or less cannot work.
int PositiveInt(const Json& o, const char* key, const std::string& owner) {
    const int n = Int(o, key, owner);
    if (n <= 0) {
        Fail(Named(owner, key) + " must be above 0, not " + std::to_string(n));
    }
    return n;
}

bool Bool(const Json& o, const char* key, const std::string& owner) {
    const Json& v = Field(o, key, owner);
    if (!v.is_boolean()) {
        Fail(Named(owner, key) + " is not a boolean");
    }
    return v.get<bool>();
}

std::string Str(const Json& o, const char* key, const std::string& owner) {
    const Json& v = Field(o, key, owner);
    if (!v.is_string()) {
        Fail(Named(owner, key) + " is not a string");
    }
    return v.get<std::string>();
}

// Braced initialisers are evaluated left to right, so if several keys are missing, the first in
// this order is the one reported.
TRect Bounds(const Json& o, const std::string& owner) {
    return {Int(o, "Left", owner), Int(o, "Top", owner), Int(o, "Width", owner),
            Int(o, "Height", owner)};
}

const Json& Object(const Json& v, const std::string& owner) {
    if (!v.is_object()) {
        Fail(owner + " is not an object");
    }
    return v;
}

const Json& Array(const Json& v, const std::string& owner) {
    if (!v.is_array()) {
        Fail(owner + " is not an array");
    }
    return v;
}

// The parser's own words, without the library's bracketed exception name in front.
std::string Reason(const Json::exception& e) {
    const std::string what = e.what();
    const auto close = what.find("] ");
    return what.front() == '[' && close != std::string::npos ? what.substr(close + 2) : what;
}

} // namespace

Layout ParseLayout(std::string_view json) {
    Json doc;
    try {
        doc = Json::parse(json.begin(), json.end());
    } catch (const Json::exception& e) { // a syntax error, or a number beyond a double
        Fail("layout is not valid JSON: " + Reason(e));
    }
    // A document that is a list holds no main window: it is refused for what it lacks.
    if (doc.is_array()) {
        // With an empty object in its place, a list fails at the Form1 lookup with "layout:
        // missing Form1". A bare number or string is left alone and fails just below as not an
        // object.
        doc = Json::object();
    }
    // root and the references taken from it point into doc, so doc must not be reassigned from
    // here on.
    const Json& root = Object(doc, "layout");
    Layout l;

    const std::string formName = "Form1";
    const Json& form = Object(Field(root, "Form1", "layout"), formName);
    l.Form.Name = formName;
    l.Form.ClassName = Str(form, "Class", formName);
    if (l.Form.ClassName != TForm1::ClassName) {
        Fail(formName + ": Class is " + l.Form.ClassName + ", but the game builds " +
             TForm1::ClassName);
    }
    l.Form.Caption = Str(form, "Caption", formName);
    l.Form.Bounds = Bounds(form, formName);
    const std::string fontName = formName + ".Font";
    const Json& font = Object(Field(form, "Font", formName), fontName);
    l.Form.FontName = Str(font, "Name", fontName);
    l.Form.FontHeight = PositiveInt(font, "Height", fontName);
    l.Form.PixelsPerInch = PositiveInt(form, "PixelsPerInch", formName);
    l.Form.TextHeight = PositiveInt(form, "TextHeight", formName);
    l.Form.AutoScroll = Bool(form, "AutoScroll", formName);
    // The scene is larger than the window and the game always scrolls it.
    if (!l.Form.AutoScroll) {
        Fail(formName + ": AutoScroll must be true: the window always scrolls its content");
    }
    const std::string eventsName = formName + ".Events";
    const Json& events = Object(Field(form, "Events", formName), eventsName);
    for (const auto& [key, value] : events.items()) {
        if (!value.is_string()) {
            Fail(eventsName + ": " + key + " is not a string");
        }
        l.Form.Events[key] = value.get<std::string>();
    }

    for (const Json& v : Array(Field(root, "Controls", "layout"), "layout: Controls")) {
        const Json& c = Object(v, "a control");
        // The name is read before anything else so that later messages can use it; until then the
        // entry is only "a control".
        const std::string name = Str(c, "Name", "a control");
        const std::string cls = Str(c, "Class", name);
        if (cls == "TImage") {
            l.Images.push_back({name,
                                Bounds(c, name),
                                {Str(c, "Picture", name), Bool(c, "AutoSize", name),
                                 Bool(c, "Transparent", name)}});
        } else if (cls == "TLabel") {
            l.Labels.push_back(
                {name, Bounds(c, name), Str(c, "Caption", name), Bool(c, "AutoSize", name)});
        } else if (cls == "TProgressBar") {
            const int min = Int(c, "Min", name);
            const int max = Int(c, "Max", name);
            // A gauge fills in proportion to (Position - Min) / (Max - Min).
            if (max <= min) {
                // Equal values are refused too: with Min and Max both 0 the proportion would
                // divide by zero.
                Fail(name + ": Max (" + std::to_string(max) + ") must be above Min (" +
                     std::to_string(min) + ")");
            }
            l.ProgressBars.push_back({name, Bounds(c, name), min, max, Int(c, "Position", name)});
        } else {
            Fail(name + ": unknown class " + cls);
        }
        // Controls are sorted into lists by class, which loses their order across classes; this
        // list keeps it. Image A, label B, image C give Images A, C and Labels B, but ControlOrder
        // A, B, C.
        l.ControlOrder.push_back(name);
    }

    for (const Json& v : Array(Field(root, "Components", "layout"), "layout: Components")) {
        const Json& c = Object(v, "a component");
        const std::string name = Str(c, "Name", "a component");
        if (Str(c, "Class", name) != "TTimer") {
            Fail(name + ": unknown class");
        }
        // An Interval of 0 is refused even when Enabled is false.
        l.Timers.push_back({name, PositiveInt(c, "Interval", name), Bool(c, "Enabled", name),
                            Str(c, "OnTimer", name)});
    }
    return l;
}

} // namespace mj
