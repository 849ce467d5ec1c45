/*
 * Turns the JSON text of a window layout into a Layout, checking each value as it is read. Small
 * typed readers fetch one field each and throw through Fail with the owner and key in the message;
 * ParseLayout calls them for the form first, then the controls, then the components.
 * LoadStoredLayout only reads the bytes and hands them on. The first problem ends the parse, so a
 * caller gets either a complete Layout or an ELayoutError.
 */
#include "layout_loader.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <cmath>
#include <limits>

#include "form.h"

namespace mj {
namespace {

// Being noreturn lets the readers below go on after a failed check as if the value were good, with
// no return of their own.
[[noreturn]] void Fail(const QString& what) { throw ELayoutError(what.toStdString()); }

// Only an absent key is undefined. A key that holds JSON null gets through here and is turned down
// by the caller's type check.
QJsonValue Field(const QJsonObject& o, const char* key, const QString& owner) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined()) {
        Fail(owner + QStringLiteral(": missing ") + QLatin1String(key));
    }
    return v;
}

// Builds the start of a message, such as "Form1: TextHeight", to which the caller adds what is
// wrong.
QString Named(const QString& owner, const char* key) {
    return owner + QStringLiteral(": ") + QLatin1String(key);
}

int Int(const QJsonObject& o, const char* key, const QString& owner) {
    const QJsonValue v = Field(o, key, owner);
    const double d = v.toDouble();
    if (!v.isDouble() || d != std::trunc(d)) {
        Fail(Named(owner, key) + QStringLiteral(" is not an integer"));
    }
    // Converting a double beyond int's range is undefined, so the range comes first.
    if (d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max()) {
        Fail(Named(owner, key) + QStringLiteral(" is out of range"));
    }
    return static_cast<int>(d);
}

// Densities, text heights and timer periods divide or schedule: zero or less cannot work.
int PositiveInt(const QJsonObject& o, const char* key, const QString& owner) {
    const int n = Int(o, key, owner);
    if (n <= 0) {
        Fail(Named(owner, key) + QStringLiteral(" must be above 0, not ") + QString::number(n));
    }
    return n;
}

bool Bool(const QJsonObject& o, const char* key, const QString& owner) {
    const QJsonValue v = Field(o, key, owner);
    if (!v.isBool()) {
        Fail(Named(owner, key) + QStringLiteral(" is not a boolean"));
    }
    return v.toBool();
}

std::string Str(const QJsonObject& o, const char* key, const QString& owner) {
    const QJsonValue v = Field(o, key, owner);
    if (!v.isString()) {
        Fail(Named(owner, key) + QStringLiteral(" is not a string"));
    }
    return v.toString().toStdString();
}

TRect Bounds(const QJsonObject& o, const QString& owner) {
    // Braces evaluate their items from left to right, so with several edges missing the message
    // names the first in this order.
    return {Int(o, "Left", owner), Int(o, "Top", owner), Int(o, "Width", owner),
            Int(o, "Height", owner)};
}

QJsonObject Object(const QJsonValue& v, const QString& owner) {
    if (!v.isObject()) {
        Fail(owner + QStringLiteral(" is not an object"));
    }
    return v.toObject();
}

} // namespace

Layout ParseLayout(const QByteArray& json) {
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &err);
    if (err.error != QJsonParseError::NoError) {
        Fail(QStringLiteral("layout is not valid JSON: ") + err.errorString());
    }
    const QJsonObject root = Object(doc.object(), QStringLiteral("layout"));
    // Filled locally and returned only at the end, so a throw on the way leaves no partly read
    // layout behind.
    Layout l;

    const QString formName = QStringLiteral("Form1");
    const QJsonObject form = Object(Field(root, "Form1", QStringLiteral("layout")), formName);
    l.Form.Name = formName.toStdString();
    l.Form.ClassName = Str(form, "Class", formName);
    // Checked before the rest of the form is read, so a layout meant for another form class fails
    // with that reason and not with some later missing field.
    if (l.Form.ClassName != TForm1::ClassName) {
        Fail(formName + QStringLiteral(": Class is ") + QString::fromStdString(l.Form.ClassName) +
             QStringLiteral(", but the game builds ") + QLatin1String(TForm1::ClassName));
    }
    l.Form.Caption = Str(form, "Caption", formName);
    l.Form.Bounds = Bounds(form, formName);
    const QJsonObject font = Object(Field(form, "Font", formName), formName + QStringLiteral(".Font"));
    l.Form.FontName = Str(font, "Name", formName + QStringLiteral(".Font"));
    l.Form.FontHeight = PositiveInt(font, "Height", formName + QStringLiteral(".Font"));
    l.Form.PixelsPerInch = PositiveInt(form, "PixelsPerInch", formName);
    l.Form.TextHeight = PositiveInt(form, "TextHeight", formName);
    l.Form.AutoScroll = Bool(form, "AutoScroll", formName);
    // The scene is larger than the window and the game always scrolls it.
    if (!l.Form.AutoScroll) {
        Fail(formName + QStringLiteral(": AutoScroll must be true: the window always scrolls its content"));
    }
    const QJsonObject events = Object(Field(form, "Events", formName), formName + QStringLiteral(".Events"));
    // Event and handler names are kept as plain text; whether a handler of that name exists is not
    // checked here.
    for (auto it = events.begin(); it != events.end(); ++it) {
        if (!it.value().isString()) {
            Fail(formName + QStringLiteral(".Events: ") + it.key() + QStringLiteral(" is not a string"));
        }
        l.Form.Events[it.key().toStdString()] = it.value().toString().toStdString();
    }

    const QJsonValue controls = Field(root, "Controls", QStringLiteral("layout"));
    if (!controls.isArray()) {
        Fail(QStringLiteral("layout: Controls is not an array"));
    }
    for (const QJsonValue& v : controls.toArray()) {
        const QJsonObject c = Object(v, QStringLiteral("a control"));
        // The name is read first because every later message about this control starts with it;
        // until then the owner is just "a control".
        const QString name = QString::fromStdString(Str(c, "Name", QStringLiteral("a control")));
        const std::string cls = Str(c, "Class", name);
        if (cls == "TImage") {
            l.Images.push_back({name.toStdString(), Bounds(c, name),
                                {Str(c, "Picture", name), Bool(c, "AutoSize", name),
                                 Bool(c, "Transparent", name)}});
        } else if (cls == "TLabel") {
            l.Labels.push_back({name.toStdString(), Bounds(c, name), Str(c, "Caption", name),
                                Bool(c, "AutoSize", name)});
        } else if (cls == "TProgressBar") {
            const int min = Int(c, "Min", name);
            const int max = Int(c, "Max", name);
            // A gauge fills in proportion to (Position - Min) / (Max - Min).
            if (max <= min) {
                Fail(name + QStringLiteral(": Max (") + QString::number(max) +
                     QStringLiteral(") must be above Min (") + QString::number(min) + QLatin1Char(')'));
            }
            // Min and Max are already known to differ here, so the proportion's divisor is above
            // 0: Min 0 and Max 100 pass, Min 5 and Max 5 have thrown.
            l.ProgressBars.push_back({name.toStdString(), Bounds(c, name), min, max,
                                      Int(c, "Position", name)});
        } else {
            Fail(name + QStringLiteral(": unknown class ") + QString::fromStdString(cls));
        }
        // The lists above are split by class and lose how the classes alternate. For an image, a
        // label and another image, Images holds two entries and Labels one; only this list still
        // tells that the label stood between them.
        l.ControlOrder.push_back(name.toStdString());
    }

    const QJsonValue components = Field(root, "Components", QStringLiteral("layout"));
    if (!components.isArray()) {
        Fail(QStringLiteral("layout: Components is not an array"));
    }
    for (const QJsonValue& v : components.toArray()) {
        const QJsonObject c = Object(v, QStringLiteral("a component"));
        const QString name = QString::fromStdString(Str(c, "Name", QStringLiteral("a component")));
        if (Str(c, "Class", name) != "TTimer") {
            Fail(name + QStringLiteral(": unknown class"));
        }
        // The interval must be above 0 even for a timer stored as disabled.
        l.Timers.push_back({name.toStdString(), PositiveInt(c, "Interval", name), Bool(c, "Enabled", name),
                            Str(c, "OnTimer", name)});
    }
    return l;
}

Layout LoadStoredLayout(const QString& resource) {
    QFile f(resource);
    // A file that cannot be opened ends in the same ELayoutError as a malformed one, so callers
    // have one failure to handle.
    if (!f.open(QIODevice::ReadOnly)) {
        Fail(QStringLiteral("cannot open the stored layout ") + resource);
    }
    return ParseLayout(f.readAll());
}

} // namespace mj
