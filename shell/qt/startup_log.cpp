#include "shell/qt/startup_log.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <vector>

#include "shell/qt/platform.h"

namespace mj::qt {
namespace {

const QString& Advice() {
    static const QString advice = QStringLiteral("; run it on a desktop, or under xvfb-run");
    return advice;
}

QString Quoted(const QString& s) { return QLatin1Char('"') + s + QLatin1Char('"'); }

// What Qt says on the way to a failed start, one pattern per cause the player is told of.
const QRegularExpression& DisplayNotReached() {
    static const QRegularExpression re(QStringLiteral("^could not connect to display ?(.*)$"));
    return re;
}
const QRegularExpression& WaylandNotReached() {
    static const QRegularExpression re(QStringLiteral("^Failed to create wl_display"));
    return re;
}
const QRegularExpression& NoSuchPlugin() {
    static const QRegularExpression re(
        QStringLiteral("^Could not find the Qt platform plugin \"([^\"]*)\""));
    return re;
}
const QRegularExpression& PluginNotStarted() {
    static const QRegularExpression re(QStringLiteral(
        "^Could not load the Qt platform plugin \"([^\"]*)\".*even though it was found"));
    return re;
}

bool AnyRuleMatches(const QString& line) {
    for (const QRegularExpression* re :
         {&DisplayNotReached(), &WaylandNotReached(), &NoSuchPlugin(), &PluginNotStarted()}) {
        if (re->match(line).hasMatch()) {
            return true;
        }
    }
    return false;
}

std::optional<QString> Captured(const QStringList& said, const QRegularExpression& re) {
    for (const QString& line : said) {
        const QRegularExpressionMatch m = re.match(line);
        if (m.hasMatch()) {
            return m.captured(1);
        }
    }
    return std::nullopt;
}

QStringList Texts(const QList<StartupLogLine>& said) {
    QStringList texts;
    for (const StartupLogLine& m : said) {
        texts << m.Text;
    }
    return texts;
}

// Qt names the plugin it could not start but keeps the loader's reason to itself unless
// plugin debugging is on; loading the plugin's files once more gets the dynamic loader's
// own words, which name the library that is missing or broken.
QStringList PluginLoadErrors(const QString& plugin) {
    QStringList errors;
    for (const QString& folder : PlatformPluginFolders()) {
        const QDir dir(folder);
        for (const QString& file : dir.entryList(
                 {QStringLiteral("libq") + plugin + QStringLiteral("*.so")}, QDir::Files)) {
            const QByteArray path = QFile::encodeName(dir.filePath(file));
            if (void* library = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL)) {
                dlclose(library);
            } else if (const char* why = dlerror()) {
                errors << QString::fromLocal8Bit(why);
            }
        }
    }
    return errors;
}

// The handler's state is plain static storage behind one lock, so a thread of Qt's that
// logs at any moment, also while the holder is put away, finds something valid.
std::mutex heldLock;
bool holdingNow = false;
QtMessageHandler previousHandler = nullptr;
std::vector<StartupLogLine> held;

void Hold(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    std::unique_lock lock(heldLock);
    if (!holdingNow) {
        const QtMessageHandler pass = previousHandler;
        lock.unlock();
        pass(type, context, message);
        return;
    }
    if (type != QtFatalMsg) {
        held.push_back({type, QString::fromUtf8(context.category), message});
        return;
    }
    const QList<StartupLogLine> said(held.begin(), held.end());
    QStringList report =
        StartupFailureReport(said, message, qEnvironmentVariable("WAYLAND_DISPLAY"));
    if (const auto plugin = Captured(Texts(said), PluginNotStarted())) {
        report << PluginLoadErrors(*plugin);
    }
    for (const QString& line : report) {
        std::fprintf(stderr, "%s\n", qPrintable(line));
    }
    std::fflush(stderr);
    // Held under the lock: no other thread's message comes out after the report.
    std::_Exit(1);
}

} // namespace

QString StartupFailure(const QStringList& said, const QString& fatal,
                       const QString& waylandDisplay) {
    const QRegularExpressionMatch available =
        QRegularExpression(QStringLiteral("Available platform plugins are: ([^\\n]*?)\\.?\\s*$"))
            .match(fatal);
    const QString here = available.hasMatch() ? QStringLiteral(" (the ones here: ") +
                                                    available.captured(1) + QLatin1Char(')')
                                              : QString();

    if (const auto display = Captured(said, DisplayNotReached())) {
        if (display->isEmpty()) {
            return QStringLiteral("monsterjagd: no X display is named (DISPLAY is empty)") +
                   Advice();
        }
        return QStringLiteral("monsterjagd: the X display ") + Quoted(*display) +
               QStringLiteral(" cannot be reached") + Advice();
    }
    if (Captured(said, WaylandNotReached())) {
        const QString name =
            waylandDisplay.isEmpty() ? QStringLiteral("wayland-0") : waylandDisplay;
        return QStringLiteral("monsterjagd: the Wayland display ") + Quoted(name) +
               QStringLiteral(" cannot be reached") + Advice();
    }
    if (const auto plugin = Captured(said, NoSuchPlugin())) {
        return QStringLiteral("monsterjagd: there is no Qt platform plugin ") + Quoted(*plugin) +
               here;
    }
    if (const auto plugin = Captured(said, PluginNotStarted())) {
        return QStringLiteral("monsterjagd: the Qt platform plugin ") + Quoted(*plugin) +
               QStringLiteral(" was found but could not be started") + here;
    }
    return QStringLiteral("monsterjagd: cannot start: ") +
           fatal.section(QLatin1Char('\n'), 0, 0).trimmed();
}

QStringList StartupFailureReport(const QList<StartupLogLine>& said, const QString& fatal,
                                 const QString& waylandDisplay) {
    QStringList report{StartupFailure(Texts(said), fatal, waylandDisplay)};
    for (const StartupLogLine& m : said) {
        if (m.Category.startsWith(QLatin1String("qt.qpa")) && !AnyRuleMatches(m.Text)) {
            report << m.Category + QStringLiteral(": ") + m.Text;
        }
    }
    return report;
}

HeldStartupLog::HeldStartupLog() {
    if (!qEnvironmentVariableIsEmpty("QT_FATAL_WARNINGS") ||
        !qEnvironmentVariableIsEmpty("QT_FATAL_CRITICALS")) {
        return;
    }
    const std::lock_guard lock(heldLock);
    held.clear();
    holdingNow = true;
    holding_ = true;
    previousHandler = qInstallMessageHandler(Hold);
}

HeldStartupLog::~HeldStartupLog() { Release(); }

void HeldStartupLog::Release() {
    if (!holding_) {
        return;
    }
    holding_ = false;
    // Passed on under the lock, so a thread that logs meanwhile waits and its message comes
    // after the held ones, in the order they were said.
    const std::lock_guard lock(heldLock);
    for (const StartupLogLine& m : held) {
        const QByteArray category = m.Category.toUtf8();
        previousHandler(m.Type, QMessageLogContext(nullptr, 0, nullptr, category.constData()),
                        m.Text);
    }
    held.clear();
    holdingNow = false;
    qInstallMessageHandler(previousHandler);
}

} // namespace mj::qt
