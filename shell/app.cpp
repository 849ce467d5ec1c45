/*
 * Starts Qt, hands control to the game's body, and turns a failed start into one line on stderr.
 * RunApplication checks for a display, sets the environment variables Qt reads while starting,
 * then constructs QApplication with a message handler in place that collects what Qt says. On a
 * fatal message that handler gives the collected lines to StartupFailure, prints the result and
 * exits; after a successful start they are replayed instead. The environment must be set before
 * QApplication is constructed.
 */
#include "app.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QRegularExpression>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "messages.h"
#include "platform.h"
#include "pictures.h"
#include "title.h"
#include "warm_up.h"

namespace mj {

QString ApplicationTitle(const QString& programPath) {
    // Qt knows the lower case of every letter; the rule itself is the one every shell uses.
    const auto lower = [](char32_t c) -> char32_t { return QChar::toLower(c); };
    // The second argument selects the overload on std::string, so this does not call itself; the
    // text crosses as UTF-8 both ways.
    return QString::fromStdString(ApplicationTitle(programPath.toStdString(), lower));
}

bool HaveDisplay() {
    // Only the variables are looked at, and an empty one counts as absent. A display that is named
    // but unreachable passes here and fails later, inside QApplication's constructor.
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ||
           !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// The first matching cause wins, so the order matters: after a failed connection Qt also reports
// that the plugin could not be loaded, and testing for that first would hide the display's name.
QString StartupFailure(const QStringList& said, const QString& fatal,
                       const QString& waylandDisplay) {
    static const QString advice = QStringLiteral("; run it on a desktop, or under xvfb-run");
    const auto quoted = [](const QString& s) { return QLatin1Char('"') + s + QLatin1Char('"'); };
    // Gives the first group of the first line that matches, or nullopt when none does.
    const auto captured = [&said](const QRegularExpression& re) -> std::optional<QString> {
        for (const QString& line : said) {
            const QRegularExpressionMatch m = re.match(line);
            if (m.hasMatch()) {
                return m.captured(1);
            }
        }
        return std::nullopt;
    };
    // The lazy group leaves the closing full stop and trailing white space outside: "Available
    // platform plugins are: offscreen, xcb." yields "offscreen, xcb".
    const QRegularExpressionMatch available =
        QRegularExpression(QStringLiteral("Available platform plugins are: ([^\\n]*?)\\.?\\s*$"))
            .match(fatal);
    const QString here = available.hasMatch()
                             ? QStringLiteral(" (the ones here: ") + available.captured(1) + QLatin1Char(')')
                             : QString();

    if (const auto display =
            captured(QRegularExpression(QStringLiteral("^could not connect to display ?(.*)$")))) {
        // Reached when QT_QPA_PLATFORM is set without DISPLAY, since HaveDisplay accepts either.
        if (display->isEmpty()) {
            return QStringLiteral("monsterjagd: no X display is named (DISPLAY is empty)") + advice;
        }
        return QStringLiteral("monsterjagd: the X display ") + quoted(*display) +
               QStringLiteral(" cannot be reached") + advice;
    }
    // This pattern has no group, so the captured text is null; the optional still holds a value,
    // and that is all the test asks.
    if (captured(QRegularExpression(QStringLiteral("^Failed to create wl_display")))) {
        // Wayland's client library tries wayland-0 when WAYLAND_DISPLAY is not set.
        const QString name = waylandDisplay.isEmpty() ? QStringLiteral("wayland-0") : waylandDisplay;
        return QStringLiteral("monsterjagd: the Wayland display ") + quoted(name) +
               QStringLiteral(" cannot be reached") + advice;
    }
    if (const auto plugin = captured(
            QRegularExpression(QStringLiteral("^Could not find the Qt platform plugin \"([^\"]*)\"")))) {
        return QStringLiteral("monsterjagd: there is no Qt platform plugin ") + quoted(*plugin) + here;
    }
    if (const auto plugin = captured(QRegularExpression(
            QStringLiteral("^Could not load the Qt platform plugin \"([^\"]*)\".*even though it was found")))) {
        return QStringLiteral("monsterjagd: the Qt platform plugin ") + quoted(*plugin) +
               QStringLiteral(" was found but could not be started") + here;
    }
    // No known cause matched, so the first line of Qt's fatal text has to do.
    return QStringLiteral("monsterjagd: cannot start: ") + fatal.section(QLatin1Char('\n'), 0, 0).trimmed();
}

namespace {

// What Qt says while the application object is created is held back: if the start fails,
// the player gets one line that names the cause instead of Qt's paragraph and an abort; if
// it succeeds, every warning is passed on as Qt would have printed it.
struct HeldMessage {
    QtMsgType type;
    // A copy, because the context's pointer need not outlive the handler's call.
    QByteArray category;
    QString text;
};
// Must point to a live vector as long as HoldStartupMessage is installed, which uses it unchecked.
std::vector<HeldMessage>* heldMessages = nullptr;

void HoldStartupMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtFatalMsg) {
        heldMessages->push_back({type, QByteArray(context.category), message});
        return;
    }
    QStringList said;
    for (const HeldMessage& m : *heldMessages) {
        said << m.text;
    }
    const QString line = StartupFailure(said, message, qEnvironmentVariable("WAYLAND_DISPLAY"));
    std::fprintf(stderr, "%s\n", qPrintable(line));
    // Returning from the handler after a fatal message would let Qt abort the process. _Exit
    // leaves at once, running no destructors on the half-built application.
    std::_Exit(1);
}

} // namespace

// A value from the user's environment wins, even an empty one; the same holds for the two
// functions below.
void KeepPixelsUnscaled() {
    if (!qEnvironmentVariableIsSet("QT_ENABLE_HIGHDPI_SCALING")) {
        qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    }
}

// Without GLib, Qt on Unix runs its own event dispatcher.
void UsePreciseEventLoop() {
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB")) {
        qputenv("QT_NO_GLIB", "1");
    }
}

// Keeps Qt's xcb plugin from using the MIT-SHM shared memory extension for its images.
void SendFramesOverTheConnection() {
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) {
        qputenv("QT_XCB_NO_MITSHM", "1");
    }
}

// Returns 1 when the start fails or body throws a std::exception, otherwise what body returns. The
// application object lives in this call, so widgets made by body must be gone when it returns.
int RunApplication(const char* programName, const std::function<int(const QString&)>& body) {
    if (!HaveDisplay()) {
        std::fputs("monsterjagd: no display found; run it on a desktop, or under xvfb-run\n",
                   stderr);
        return 1;
    }
    if (!UseDesktopWindowSystem()) {
        return 1;
    }
    // The game takes no command line: Qt sees the program's name and nothing else.
    static char fallbackName[] = "monsterjagd";
    // Static, as are qtArgv and qtArgc, because QApplication keeps referring to its arguments for
    // as long as it lives. A longer name is cut to 4095 bytes.
    static char name[4096];
    std::snprintf(name, sizeof name, "%s", programName != nullptr ? programName : fallbackName);
    static char* qtArgv[] = {name, nullptr};
    static int qtArgc = 1;

    KeepPixelsUnscaled();
    UsePreciseEventLoop();
    SendFramesOverTheConnection();
    std::vector<HeldMessage> held;
    heldMessages = &held;
    const QtMessageHandler standard = qInstallMessageHandler(HoldStartupMessage);
    FontConfigurationWarmUp fonts;
    QApplication app(qtArgc, qtArgv);
    fonts.Finish();
    // The handler goes before the pointer is cleared; the other way round, a message in between
    // would be stored through null.
    qInstallMessageHandler(standard);
    heldMessages = nullptr;
    // Only type, category and text were kept, so the replayed messages carry no source position.
    for (const HeldMessage& m : held) {
        qt_message_output(m.type, QMessageLogContext(nullptr, 0, nullptr, m.category.constData()), m.text);
    }

    // Qt can tell the program's path only once the application object exists.
    const QString title = ApplicationTitle(QCoreApplication::applicationFilePath());
    QCoreApplication::setApplicationName(title);
    QGuiApplication::setDesktopFileName(QStringLiteral("monsterjagd"));
    QApplication::setWindowIcon(ProgramIcon());
    try {
        return body(title);
    } catch (const std::exception& e) {
        // Only a broken build gets here: the layout or a picture is missing from it.
        MakeErrorBox(title, QString::fromUtf8(e.what()))->exec();
        return 1;
    }
}

} // namespace mj
