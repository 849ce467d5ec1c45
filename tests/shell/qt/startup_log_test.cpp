// What the player is told when the game cannot start, and how Qt's messages are held back
// while it tries.

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <mutex>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <thread>
#include <vector>

#include "shell/qt/startup_log.h"

// Checks how Qt's messages during the start are held back and, if it fails, boiled down to a line
// for the player. StartupFailure picks that line from the messages and the fatal text, and
// StartupFailureReport adds the plugin lines it does not cover. HeldStartupLog is tried with a
// thread that logs throughout, its messages ending up in Capture, and in child processes that are
// meant to die. The categories carry Qt's own names, so that messages logged here pass for Qt's.
Q_LOGGING_CATEGORY(mjPlugin, "qt.qpa.plugin")
Q_LOGGING_CATEGORY(mjXcb, "qt.qpa.xcb")
Q_LOGGING_CATEGORY(mjOther, "qt.text.font.db")

namespace mj::qt {
namespace {

// What Qt 6 says on the way to its fatal message, as it says it.
const QString kFatal = QStringLiteral(
    "This application failed to start because no Qt platform plugin could be initialized. "
    "Reinstalling the application may fix this problem.\n\n"
    "Available platform plugins are: minimal, offscreen, xcb.\n");
const QString kNotLoaded = QStringLiteral(
    "Could not load the Qt platform plugin \"xcb\" in \"\" even though it was found.");

// `said` holds the messages that came before the fatal one, oldest first; `line` is the exact text
// expected.
struct Cause {
    const char* what;
    QStringList said;
    QString fatal;
    const char* line;
};

TEST(StartupFailure, NamesItsCause) {
    // The display cases also hold kNotLoaded, and the display must win, as the plugin failed only
    // because of it. The X display's name is cut from the message (":77"), and nothing after
    // "display " means it is empty. The list of plugins comes from the fatal text, of which the
    // last case keeps just the first line, without "more".
    const Cause causes[] = {
        {"X display not there",
         {QStringLiteral("could not connect to display :77"), kNotLoaded},
         kFatal,
         "monsterjagd: the X display \":77\" cannot be reached; run it on a desktop, or under "
         "xvfb-run"},
        {"X display empty",
         {QStringLiteral("could not connect to display "), kNotLoaded},
         kFatal,
         "monsterjagd: no X display is named (DISPLAY is empty); run it on a desktop, or under "
         "xvfb-run"},
        {"Wayland display not there",
         {QStringLiteral("Failed to create wl_display (No such file or directory)"),
          QStringLiteral("Could not load the Qt platform plugin \"wayland\" in \"\" even though it "
                         "was found.")},
         kFatal,
         "monsterjagd: the Wayland display \"mj-test\" cannot be reached; run it on a desktop, or "
         "under "
         "xvfb-run"},
        {"no such plugin",
         {QStringLiteral("Could not find the Qt platform plugin \"bogus\" in \"\"")},
         kFatal,
         "monsterjagd: there is no Qt platform plugin \"bogus\" (the ones here: minimal, "
         "offscreen, xcb)"},
        {"plugin found, not started",
         {QStringLiteral("some unrelated warning"), kNotLoaded},
         kFatal,
         "monsterjagd: the Qt platform plugin \"xcb\" was found but could not be started (the ones "
         "here: minimal, offscreen, xcb)"},
        {"anything else",
         {},
         QStringLiteral("QWidget: Cannot create a QWidget without QApplication\nmore"),
         "monsterjagd: cannot start: QWidget: Cannot create a QWidget without QApplication"},
    };
    for (const Cause& c : causes) {
        // Qt's Wayland message names no display, so the name is passed in; "mj-test" shows up only
        // in that case's line.
        EXPECT_EQ(StartupFailure(c.said, c.fatal, QStringLiteral("mj-test")).toStdString(), c.line)
            << c.what;
    }
}

TEST(StartupFailure, QtsOwnPluginLinesFollowWhenNoRuleStandsForThem) {
    const QString cursor = QStringLiteral(
        "From 6.5.0, xcb-cursor0 or libxcb-cursor0 is needed to load the Qt xcb platform plugin.");
    // Three fates: the cursor hint is kept with its category in front, the font warning is
    // dropped, and kNotLoaded is left out because the first line already says it.
    const QList<StartupLogLine> said{
        {QtWarningMsg, QStringLiteral("qt.qpa.plugin"), cursor},
        {QtWarningMsg, QStringLiteral("qt.text.font.db"),
         QStringLiteral("a font warning of no use here")},
        {QtWarningMsg, QStringLiteral("qt.qpa.plugin"), kNotLoaded},
    };
    const QStringList report = StartupFailureReport(said, kFatal, QString());
    const QStringList want{
        QStringLiteral(
            "monsterjagd: the Qt platform plugin \"xcb\" was found but could not be started (the "
            "ones here: minimal, offscreen, xcb)"),
        QStringLiteral("qt.qpa.plugin: ") + cursor,
    };
    EXPECT_EQ(report, want);

    // A cause the first line names is not said twice.
    const QList<StartupLogLine> display{
        {QtWarningMsg, QStringLiteral("qt.qpa.xcb"),
         QStringLiteral("could not connect to display :77")},
        {QtWarningMsg, QStringLiteral("qt.qpa.plugin"), kNotLoaded},
    };
    EXPECT_EQ(StartupFailureReport(display, kFatal, QString()).size(), 1);
}

// Where the held messages end up: the handler in place before the holder.
std::mutex capturedLock;
// Guarded by capturedLock while the logging thread runs.
std::vector<QString> captured;
// Set, the first message passed on waits a while for a thread that logs meanwhile to
// overtake it; the thread counts what it has said in `logged`.
std::atomic<bool> holdUpTheFirst{false};
std::atomic<int> logged{0};
void Capture(QtMsgType, const QMessageLogContext&, const QString& message) {
    // exchange lets exactly one call in to wait, even if two threads arrive together.
    if (holdUpTheFirst.exchange(false)) {
        const int seen = logged.load();
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        // Two more, not one: with 1000 counted, message 1000 may already be under way, and only a
        // count of 1002 shows that message 1001 began and ended during the wait. The time limit
        // ends the wait if the holder keeps the other thread blocked, as then the count cannot
        // move.
        while (logged.load() < seen + 2 && std::chrono::steady_clock::now() < until) {
            std::this_thread::yield();
        }
    }
    // Taken after the wait; held during it, the lock would keep a later message from overtaking
    // and hide the wrong order this test looks for.
    const std::lock_guard lock(capturedLock);
    captured.push_back(message);
}

// Qt's own threads (the X connection's reader, D-Bus) log while the application object is
// being created, and may still be logging when it is done.
TEST(HeldStartupLog, AThreadLoggingThroughoutLosesNothingAndKeepsItsOrder) {
    // Must come before the holder is made, which passes its messages to the handler it finds in
    // place.
    const QtMessageHandler before = qInstallMessageHandler(Capture);
    captured.clear();
    // The same counter under another name, so that Capture can watch the thread's progress.
    std::atomic<int>& said = logged;
    said.store(0);
    std::atomic<bool> stop{false};
    {
        HeldStartupLog startup;
        // Logs before, while and after the holder lets go, until told to stop.
        std::thread logger([&said, &stop] {
            for (int i = 0; !stop.load(); ++i) {
                qCWarning(mjXcb, "%d", i);
                // Counted once the call has returned: a count of 1000 means messages 0 to 999 have
                // been handed over.
                said.store(i + 1);
            }
        });
        while (said.load() < 1000) {
            std::this_thread::yield();
        }
        {
            const std::lock_guard lock(capturedLock);
            EXPECT_TRUE(captured.empty()) << "a message went past while the start was under way";
        }
        // Set just before the release, so that the wait falls on the first held message.
        holdUpTheFirst.store(true);
        startup.Release();
        const int atRelease = said.load();
        // Another 1000 messages make sure that logging goes on well after the release.
        while (said.load() < atRelease + 1000) {
            std::this_thread::yield();
        }
        stop.store(true);
        // Joined while the holder still exists, so the thread never logs during its destruction.
        logger.join();
    }
    qInstallMessageHandler(before);
    const int count = said.load();
    // An ASSERT, as the loop below indexes by this count.
    ASSERT_EQ(captured.size(), std::size_t(count));
    for (int i = 0; i < count; ++i) {
        // Each message is its own number, so a lost, doubled or overtaken one shows at its index;
        // the first ends the test.
        ASSERT_EQ(captured[std::size_t(i)], QString::number(i)) << "message " << i;
    }
}

TEST(HeldStartupLogDeathTest, AFatalMessageEndsWithTheReportAndStatusOne) {
    // This style starts the test program afresh for the child instead of only forking, which
    // matters once threads have run.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A platform plugin whose library cannot be loaded: Qt names the plugin, the loader why.
    QTemporaryDir plugins;
    ASSERT_TRUE(plugins.isValid());
    QFile broken(QDir(plugins.path()).filePath(QStringLiteral("libqbroken.so")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a library\n");
    broken.close();
    const QByteArray folder = plugins.path().toLocal8Bit();
    // The pattern spans the whole output: the failure line, then one line naming the library file.
    // The font warning would break the match, and so would ending by a signal, as qFatal normally
    // does, instead of status 1.
    EXPECT_EXIT(
        {
            setenv("QT_QPA_PLATFORM_PLUGIN_PATH", folder.constData(), 1);
            HeldStartupLog startup;
            qCWarning(mjOther, "a font warning of no use here");
            qCWarning(mjPlugin, "Could not load the Qt platform plugin \"broken\" in \"\" even "
                                "though it was found.");
            qFatal("%s", qPrintable(kFatal));
        },
        testing::ExitedWithCode(1),
        "^monsterjagd: the Qt platform plugin \"broken\" was found but could not be started \\(the "
        "ones "
        "here: minimal, offscreen, xcb\\)\n[^\n]*libqbroken.so[^\n]*\n$");
}

TEST(HeldStartupLogDeathTest, FatalWarningsStopAtTheFirstWarningPrinted) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Status 0 counts as no death, so reaching _Exit fails the test; it also runs no destructors,
    // so the holder cannot print the warning on the way out.
    EXPECT_DEATH(
        {
            setenv("QT_FATAL_WARNINGS", "1", 1);
            HeldStartupLog startup;
            qCWarning(mjXcb, "the first warning");
            std::_Exit(0);
        },
        "qt.qpa.xcb: the first warning");
}

} // namespace
} // namespace mj::qt
