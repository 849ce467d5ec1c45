#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace mj::qt {

// One line Qt logged while the application object was being created.
struct StartupLogLine {
    QtMsgType Type = QtWarningMsg;
    QString Category;
    QString Text;
};

// The one line a failed start tells the player, from what Qt said while it tried (`said`)
// and its last word (`fatal`): a display that cannot be reached, a platform plugin that
// does not exist or does not start, or else what Qt gave as the reason.
QString StartupFailure(const QStringList& said, const QString& fatal,
                       const QString& waylandDisplay);

// Everything a failed start tells the player: the line above, then whatever Qt said about
// its platform plugin (the qt.qpa categories) that the line does not already stand for, as
// Qt would have printed it, so a cause no rule knows (a library the plugin needs, say)
// still reaches the player.
QStringList StartupFailureReport(const QList<StartupLogLine>& said, const QString& fatal,
                                 const QString& waylandDisplay);

// While one of these lives, the lines Qt logs are held back from every thread that logs: a
// fatal one ends the program with the report above and status 1 (no abort, no core dump);
// on Release() the handler that was there before is put back and the held lines are
// passed on to it in order. Someone who set QT_FATAL_WARNINGS or QT_FATAL_CRITICALS asked
// Qt to stop at the first such message, printed; then nothing is held.
class HeldStartupLog {
public:
    HeldStartupLog();
    ~HeldStartupLog();
    HeldStartupLog(const HeldStartupLog&) = delete;
    HeldStartupLog& operator=(const HeldStartupLog&) = delete;

    void Release();

private:
    bool holding_ = false;
};

} // namespace mj::qt
