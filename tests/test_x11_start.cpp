// The real program started the ways a user starts it: from a terminal, from the desktop menu, twice
// in one folder, after a crash, without a display, in a Wayland session.
#include "program/SingleInstance.h"
#include "support/X11Session.h"

#include <QDBusConnection>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

using namespace x11session;

namespace {

// xdotool reads this as a regular expression: the anchors and escapes make it match the whole
// title "Quillbox v1.10 (a)", so a longer title that merely contains those words does not count.
// When the program's title changes, this must follow, or window() runs into its timeout and
// quillboxWindowCount() returns 0.
const QString MainWindowName = QStringLiteral("^Quillbox v1\\.10 \\(a\\)$");

// Quillbox started in `folder` with `arguments`; `environment` changes the test's own.
struct Started {
    Started(const QString& folder, const QStringList& arguments = {},
            const QList<QPair<QString, QString>>& environment = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Removed before the caller's pairs are applied, so a platform chosen for the test run
        // does not leak into the program, while a test can still set one on purpose.
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        for (const auto& [name, value] : environment) {
            // A null QString means "unset this variable". An empty but non-null string, such as
            // one made from "", would set the variable to nothing instead, which a program can
            // tell apart.
            if (value.isNull())
                env.remove(name);
            else
                env.insert(name, value);
        }
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(folder);
        process.start(QStringLiteral(QUILLBOX_BINARY), arguments);
        // After this the process id is known, which window() needs for its search.
        process.waitForStarted();
    }
    ~Started()
    {
        // Also reached when a failed check leaves the test early. Tests declare their
        // QTemporaryDir before the Started that uses it, so the process is gone before its folder
        // is deleted, and no window is left for the next test's count.
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
    // Its main window, waiting for it to appear; empty when none did.
    QString window(int timeoutMs = 10000)
    {
        QElapsedTimer timer;
        timer.start();
        // The search comes before the conditions, so it runs at least once even with a timeout of
        // 0. The loop stops early once the process has ended, so a failed start does not cost the
        // full ten seconds.
        do {
            // Without --all, xdotool accepts a window that meets any one of the conditions; here
            // process id and title must both match, which tells two running copies apart.
            const QString found = run(QStringLiteral("xdotool"),
                                      {QStringLiteral("search"), QStringLiteral("--all"),
                                       QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), QString::number(process.processId()),
                                       QStringLiteral("--name"), MainWindowName});
            // xdotool prints one window id per line; the first is enough.
            if (!found.isEmpty())
                return found.section(QLatin1Char('\n'), 0, 0);
            // Runs the event loop during the pause, which is how QProcess notices that the program
            // has ended and collects its output.
            QTest::qWait(100);
        } while (timer.elapsed() < timeoutMs && process.state() == QProcess::Running);
        return {};
    }
    // To be called once per process: waitForFinished() also returns false for a process whose end
    // was already noticed. It blocks without running this thread's event loop, so D-Bus calls to
    // Notifications that arrive meanwhile are handled later.
    bool ended(int timeoutMs = 15000) { return process.waitForFinished(timeoutMs); }
    // Reading drains QProcess's buffer, so the text is gathered in m_error and each call returns
    // everything so far. That lets a check and its failure message both call it, and lets QTRY_
    // macros poll it without losing earlier lines.
    QString errorOutput() { return m_error += QString::fromLocal8Bit(process.readAllStandardError()); }

    QProcess process;

private:
    QString m_error;
};

// The program's start in a folder of its own, wherever it is started from.
QStringList inFolder(const QString& folder)
{
    return {QStringLiteral("--folder"), folder};
}

QString activeWindow()
{
    // Asks the window manager, so one must be running on the display. The id is decimal text like
    // the search results, which makes it comparable with what window() returns.
    return run(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")});
}

int quillboxWindowCount()
{
    // No process id here: this counts matching windows of every copy on the display, including one
    // that a test failed to end.
    const QString found =
        run(QStringLiteral("xdotool"),
            {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), MainWindowName});
    // Splitting an empty string yields one empty element, so no output needs its own case to give
    // 0. Two ids with a line break between them give 2.
    return found.isEmpty() ? 0 : int(found.split(QLatin1Char('\n')).size());
}

// The desktop's notification service, as far as a start that has something to say sees it: a
// session bus of its own with org.freedesktop.Notifications on it, recording each notification.
class Notifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    Notifications()
    {
        // Staying in the foreground keeps the daemon a direct child that the destructor can kill.
        // It writes its address to standard output (descriptor 1), and that line also tells that
        // the bus can be reached.
        m_daemon.start(
            QStringLiteral("dbus-daemon"),
            {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!m_daemon.waitForReadyRead(10000))
            return;
        address = QString::fromLatin1(m_daemon.readLine().trimmed());
        // A private named connection, apart from the tester's session bus. The destructor must use
        // the same name.
        QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("notifications"));
        // Both the name and the object must be registered before ready turns true; any failure
        // leaves it false and the test checks it first. Exporting scriptable slots alone keeps the
        // bus's view of this object to Notify.
        if (bus.registerService(QStringLiteral("org.freedesktop.Notifications")) &&
            bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                               QDBusConnection::ExportScriptableSlots))
            ready = true;
    }
    ~Notifications() override
    {
        // Frees the connection name. A later object would otherwise be handed this old connection
        // by connectToBus() instead of one to its own daemon.
        QDBusConnection::disconnectFromBus(QStringLiteral("notifications"));
        m_daemon.kill();
        m_daemon.waitForFinished();
    }

    // Empty until the daemon has reported it; tests hand it to the program as
    // DBUS_SESSION_BUS_ADDRESS.
    QString address;
    bool ready = false;
    QStringList bodies;

public slots:
    // The parameter types and their order make up the D-Bus signature callers use, so the unused
    // ones must stay. They are application name, replaced id, icon and summary before the body,
    // then actions, hints and timeout.
    Q_SCRIPTABLE uint Notify(const QString&, uint, const QString&, const QString&, const QString& body,
                             const QStringList&, const QVariantMap&, int)
    {
        bodies << body;
        // The count serves as the notification's id: the first gets 1, the next 2. The
        // notification standard does not allow 0.
        return uint(bodies.size());
    }

private:
    QProcess m_daemon;
};

} // namespace

// Each test starts the real binary through Started and judges it from outside: exit code, output,
// windows on the display and files in a temporary folder. Qt Test runs the slots in the order
// declared here and calls a slot once per row of its "_data" partner. The tests share one display
// and one runtime folder, so each must end its copies before the next begins.
class TestX11Start : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void secondStartInTheSameFolderRaisesTheFirst();
    void copyInAnotherFolderRunsOnItsOwn();
    void crashedCopyNeverBlocksAStart();
    void folderChoice_data();
    void folderChoice();
    void noDisplayIsSaidPlainly_data();
    void noDisplayIsSaidPlainly();
    void missingDisplaySystemIsSaidPlainly();
    void helpAndVersionNeedNoDisplay_data();
    void helpAndVersionNeedNoDisplay();
    void wrongArgumentsPointToHelp_data();
    void wrongArgumentsPointToHelp();
    void waylandSessionRunsThroughXWayland();
    void waylandThatCannotStart_data();
    void waylandThatCannotStart();
    void entryGoesToTheOneRunningCopy();

private:
    // A member, so that the folder the environment points to lasts through all the tests.
    QTemporaryDir m_runtime;
};

void TestX11Start::initTestCase()
{
    // Skipping here skips the whole class, including the tests that take the display away
    // themselves.
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        QSKIP("needs an X display (run under scripts/with-xvfb.sh)");
    // Locks and sockets of this test's copies stay apart from any real session's.
    QVERIFY(m_runtime.isValid());
    // Changed in the test's own environment, before the first Started copies it, so that every
    // copy shares one runtime folder and the copies can find each other. Paths worked out in this
    // process see the same value.
    qputenv("XDG_RUNTIME_DIR", m_runtime.path().toLocal8Bit());
    // A start that falls back to the per-user folder never reaches the tester's own.
    QVERIFY(QDir(m_runtime.path()).mkpath(QStringLiteral("home")));
    qputenv("HOME", (m_runtime.path() + QStringLiteral("/home")).toLocal8Bit());
}

void TestX11Start::secondStartInTheSameFolderRaisesTheFirst()
{
    QTemporaryDir dir;
    Started first(dir.path(), inFolder(dir.path()));
    const QString window = first.window();
    QVERIFY2(!window.isEmpty(), "the first copy opened no window");

    // Another program is in front when the second start comes.
    QProcess editor;
    editor.start(QStringLiteral(PASTE_EDITOR_PATH),
                 {QStringLiteral("OtherEditor"), dir.filePath(QStringLiteral("editor.txt")), QStringLiteral("500"),
                  QStringLiteral("100")});
    const QString editorWindow = waitForWindow(QStringLiteral("^OtherEditor$"));
    QVERIFY(!editorWindow.isEmpty());
    activate(editorWindow);
    // The editor must really be in front first. Otherwise the first copy's window might still be
    // active and the check for its return would pass without anything having been raised.
    QTRY_COMPARE(activeWindow(), editorWindow);

    Started second(dir.path(), inFolder(dir.path()));
    QVERIFY2(second.ended(), "the second copy did not end");
    QCOMPARE(second.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.process.exitCode(), 0);
    // The user in a terminal learns why no new window came, although the exit code is 0.
    QVERIFY2(second.errorOutput().contains(QLatin1String("already runs")), qPrintable(second.errorOutput()));

    // Activation goes through the window manager and may finish after the second process has
    // ended, hence the retry.
    QTRY_COMPARE(activeWindow(), window);
    QCOMPARE(first.process.state(), QProcess::Running);
    QCOMPARE(quillboxWindowCount(), 1);
    editor.kill();
    editor.waitForFinished();
}

void TestX11Start::copyInAnotherFolderRunsOnItsOwn()
{
    QTemporaryDir one;
    QTemporaryDir two;
    // Both copies share the runtime folder and the display, so the working folder is what keeps
    // them apart.
    Started first(one.path(), inFolder(one.path()));
    QVERIFY(!first.window().isEmpty());
    Started second(two.path(), inFolder(two.path()));
    QVERIFY2(!second.window().isEmpty(), qPrintable(second.errorOutput()));
    QCOMPARE(first.process.state(), QProcess::Running);
    QCOMPARE(second.process.state(), QProcess::Running);
    QCOMPARE(quillboxWindowCount(), 2);
}

void TestX11Start::crashedCopyNeverBlocksAStart()
{
    QTemporaryDir dir;
    {
        Started crashed(dir.path(), inFolder(dir.path()));
        // The copy must be fully up before it is killed, or there might be no lock and socket to
        // leave behind. SIGKILL cannot be caught, so the program gets no chance to remove them.
        QVERIFY(!crashed.window().isEmpty());
        ::kill(pid_t(crashed.process.processId()), SIGKILL);
        QVERIFY(crashed.ended());
    }
    // What the crash left behind: the lock naming a process that is gone, and the socket file.
    QVERIFY(QFileInfo::exists(SingleInstance::lockFilePath(dir.path())));
    QVERIFY(QFileInfo::exists(SingleInstance::socketPath(dir.path())));

    Started again(dir.path(), inFolder(dir.path()));
    QVERIFY2(!again.window().isEmpty(), qPrintable(again.errorOutput()));
    QCOMPARE(again.process.state(), QProcess::Running);

    // And the new copy holds the folder again: a third start hands over to it.
    Started third(dir.path(), inFolder(dir.path()));
    QVERIFY(third.ended());
    QCOMPARE(third.process.exitCode(), 0);
    QCOMPARE(quillboxWindowCount(), 1);
}

// Where the sub-folders appear. "cwd" is where the program is started: "work" a folder of the user's,
// "home" the home folder itself, "root" the file system's root.
void TestX11Start::folderChoice_data()
{
    // "expected" is relative to the test's temporary folder, an "@" in an argument stands for that
    // folder, and an empty "quillboxHome" means the variable is not set.
    QTest::addColumn<QString>("cwd");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("quillboxHome");
    QTest::addColumn<QString>("expected");

    // folderChoice() creates "work" with a _SnippetFiles folder and "downloads" without one. That
    // alone separates this row from the next: the first start stays where it is, the second goes
    // to home/Quillbox.
    QTest::newRow("terminal folder with snippet sets") << "work" << QStringList{} << ""
                                                       << "work";
    QTest::newRow("terminal folder without snippet sets") << "downloads" << QStringList{} << ""
                                                          << "home/Quillbox";
    // Same starting folder as the first row, so the option is seen to win over the snippet sets
    // found there.
    QTest::newRow("desktop entry") << "work" << QStringList{"--default-folder"} << "" << "home/Quillbox";
    QTest::newRow("home folder") << "home" << QStringList{} << "" << "home/Quillbox";
    QTest::newRow("root") << "root" << QStringList{} << "" << "home/Quillbox";
    QTest::newRow("variable") << "home" << QStringList{} << "Snippets/Mine" << "home/Snippets/Mine";
    // The option beats the variable: the result is "given", not "home/Snippets".
    QTest::newRow("option") << "home" << QStringList{"--folder", "@/given"} << "Snippets" << "given";
}

void TestX11Start::folderChoice()
{
    QFETCH(QString, cwd);
    QFETCH(QStringList, arguments);
    QFETCH(QString, quillboxHome);
    QFETCH(QString, expected);

    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("home")));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("work/_SnippetFiles")));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("downloads")));
    // The temporary folder does not exist yet when the rows are built, so its path is filled in
    // here: "@/given" becomes the full path of "given".
    for (QString& argument : arguments)
        argument.replace(QLatin1Char('@'), dir.path());
    const QString start = cwd == QLatin1String("root") ? QDir::rootPath() : dir.filePath(cwd);
    // The empty value is turned into a null one, so that Started removes QUILLBOX_HOME, including
    // one set in the tester's environment, rather than setting it to an empty string.
    Started quillbox(start, arguments,
                     {{QStringLiteral("HOME"), dir.filePath(QStringLiteral("home"))},
                      {QStringLiteral("QUILLBOX_HOME"), quillboxHome.isEmpty() ? QString() : quillboxHome}});
    QVERIFY2(!quillbox.window().isEmpty(), qPrintable(quillbox.errorOutput()));

    // The set-up creates _SnippetFiles empty at most, so this file must come from the program, and
    // must be there by the time its window shows.
    QVERIFY2(QFileInfo::exists(dir.filePath(expected) + QStringLiteral("/_SnippetFiles/+Default.txt")),
             qPrintable(expected));
    // The line break is part of the match, so a longer path that merely begins with the expected
    // one fails.
    QVERIFY2(
        quillbox.errorOutput().contains(QStringLiteral("Quillbox: Folder: %1\n").arg(dir.filePath(expected))),
        qPrintable(quillbox.errorOutput()));
    for (const char* sub : {"_Help", "_Settings", "_UserFiles"})
        QVERIFY(QFileInfo(dir.filePath(expected) + QLatin1Char('/') + QLatin1String(sub)).isDir());
    // Nothing is made where the program was started from unless that is its folder.
    if (expected != QLatin1String("work"))
        QVERIFY(!QFileInfo::exists(start + QStringLiteral("/_Settings")));
}

void TestX11Start::noDisplayIsSaidPlainly_data()
{
    QTest::addColumn<QString>("display");
    // Null, so Started removes the variable; the next row keeps it but points it at a display
    // nobody serves.
    QTest::newRow("DISPLAY not set") << QString();
    QTest::newRow("DISPLAY names no server") << QStringLiteral(":987");
}

void TestX11Start::noDisplayIsSaidPlainly()
{
    QFETCH(QString, display);
    QTemporaryDir dir;
    // The Wayland variables go too, so that the tester's own session offers no other way to a
    // display.
    Started quillbox(dir.path(), {},
                     {{QStringLiteral("DISPLAY"), display},
                      {QStringLiteral("WAYLAND_DISPLAY"), QString()},
                      {QStringLiteral("XDG_SESSION_TYPE"), QString()}});
    QVERIFY(quillbox.ended());
    // An abort inside Qt would be reported as CrashExit; a normal exit shows that the program
    // ended by its own decision.
    QCOMPARE(quillbox.process.exitStatus(), QProcess::NormalExit);
    QVERIFY(quillbox.process.exitCode() != 0);
    const QString said = quillbox.errorOutput();
    QVERIFY2(said.contains(QLatin1String("Quillbox needs an X11 display")), qPrintable(said));
    // This is the wording of Qt's own xcb error. Its absence shows that the program found the
    // problem before Qt tried to connect.
    QVERIFY2(!said.contains(QLatin1String("could not connect to display")), qPrintable(said));
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("_SnippetFiles"))));
}

void TestX11Start::missingDisplaySystemIsSaidPlainly()
{
    // Qt itself would end the process with an abort for a display system it has no support for.
    QTemporaryDir dir;
    // DISPLAY stays as it is, so the unknown platform name is what stops this start.
    Started quillbox(dir.path(), {}, {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("nosuchsystem")}});
    QVERIFY(quillbox.ended());
    QCOMPARE(quillbox.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(quillbox.process.exitCode(), 1);
    const QString said = quillbox.errorOutput();
    QVERIFY2(said.contains(QLatin1String("Qt's support for the display system \"nosuchsystem\"")), qPrintable(said));
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("_SnippetFiles"))));
}

void TestX11Start::helpAndVersionNeedNoDisplay_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("expected");
    QTest::newRow("version") << "--version" << "Quillbox 1.10";
    QTest::newRow("help") << "--help" << "--folder <folder>";
    QTest::newRow("help with Qt's options") << "-h" << "--default-folder";
}

void TestX11Start::helpAndVersionNeedNoDisplay()
{
    QFETCH(QString, option);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    // With both variables gone, the answer has to come before anything that needs a display.
    Started quillbox(dir.path(), {option},
                     {{QStringLiteral("DISPLAY"), QString()}, {QStringLiteral("WAYLAND_DISPLAY"), QString()}});
    QVERIFY(quillbox.ended());
    QCOMPARE(quillbox.process.exitCode(), 0);
    // Help and version were asked for, so they belong on standard output, unlike the complaints
    // other tests read from standard error.
    const QString said = QString::fromLocal8Bit(quillbox.process.readAllStandardOutput());
    QVERIFY2(said.contains(expected), qPrintable(said));
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("_SnippetFiles"))));
}

void TestX11Start::wrongArgumentsPointToHelp_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("complaint");
    QTest::newRow("unknown long option") << QStringList{"--bogus"} << "Unknown option 'bogus'.";
    QTest::newRow("unknown short option") << QStringList{"-z"} << "Unknown option 'z'.";
    QTest::newRow("unknown option after a good one")
        << QStringList{"--default-folder", "--bogus"} << "Unknown option 'bogus'.";
    QTest::newRow("folder without its value") << QStringList{"--folder"} << "Missing value after '--folder'.";
    QTest::newRow("stray argument") << QStringList{"notes"} << "unexpected argument 'notes'";
    // --help among wrong options still fails: nothing is started and nothing is shown as if all were well.
    QTest::newRow("unknown option beside --help")
        << QStringList{"--help", "--bogus"} << "Unknown option 'bogus'.";
}

void TestX11Start::wrongArgumentsPointToHelp()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, complaint);
    QTemporaryDir dir;
    // With a display at hand, so a wrong option cannot pass for a start that merely found none.
    Started quillbox(dir.path(), arguments);
    QVERIFY(quillbox.ended());
    QCOMPARE(quillbox.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(quillbox.process.exitCode(), 1);
    const QString said = quillbox.errorOutput();
    QVERIFY2(said.contains(complaint), qPrintable(said));
    QVERIFY2(said.contains(QLatin1String("Try 'quillbox --help' for the options.")), qPrintable(said));
    // Any extra line on standard error, such as a warning from a library, fails this too.
    QCOMPARE(said.count(QLatin1Char('\n')), 2); // the complaint and the pointer, no usage dump
    QVERIFY(quillbox.process.readAllStandardOutput().isEmpty());
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("_SnippetFiles"))));
}

void TestX11Start::waylandSessionRunsThroughXWayland()
{
    QTemporaryDir dir;
    // DISPLAY is inherited, so the session looks like Wayland with an X server beside it.
    Started quillbox(
        dir.path(), {},
        {{QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-quillbox-test")},
         {QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland")},
         // No desktop portal to ask for the paste keys' permission: not the tester's own.
         {QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent")}});
    // The window is on the X server: the program runs on xcb.
    QVERIFY2(!quillbox.window().isEmpty(), qPrintable(quillbox.errorOutput()));
    // The notice may be written after the window appears, so its arrival is polled for.
    QTRY_VERIFY2(quillbox.errorOutput().contains(QLatin1String("Quillbox runs through XWayland")),
                 qPrintable(quillbox.errorOutput()));
}

void TestX11Start::waylandThatCannotStart_data()
{
    // An empty "qpaPlatform" leaves QT_QPA_PLATFORM unset; "withDisplay" decides whether the
    // program inherits the test's DISPLAY or gets none.
    QTest::addColumn<QString>("qpaPlatform");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("withDisplay");

    QTest::newRow("QT_QPA_PLATFORM=wayland, X display there") << "wayland" << QStringList{} << true;
    QTest::newRow("QT_QPA_PLATFORM=wayland, no X display") << "wayland" << QStringList{} << false;
    QTest::newRow("-platform wayland, X display there") << "" << QStringList{"-platform", "wayland"} << true;
    QTest::newRow("no compositor, X display there") << "" << QStringList{} << true;
    QTest::newRow("no compositor, no X display") << "" << QStringList{} << false;
}

// A Wayland display that names no compositor (a session whose compositor ended, a stale variable),
// with Qt's Wayland support installed or not: X11 where a display is there, else a plain word and
// exit code 1; never Qt's abort.
void TestX11Start::waylandThatCannotStart()
{
    QFETCH(QString, qpaPlatform);
    QFETCH(QStringList, arguments);
    QFETCH(bool, withDisplay);
    QTemporaryDir dir;
    Started quillbox(
        dir.path(), arguments + inFolder(dir.path()),
        {{QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-nobody-here")},
         {QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland")},
         {QStringLiteral("QT_QPA_PLATFORM"), qpaPlatform.isEmpty() ? QString() : qpaPlatform},
         {QStringLiteral("DISPLAY"), withDisplay ? qEnvironmentVariable("DISPLAY") : QString()},
         {QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent")}});
    if (withDisplay) {
        QVERIFY2(!quillbox.window().isEmpty(), qPrintable(quillbox.errorOutput()));
        QCOMPARE(quillbox.process.state(), QProcess::Running);
        // The notice is required where Wayland was asked for by name, through the variable or
        // -platform. The plain "no compositor" row needs just the window.
        if (!qpaPlatform.isEmpty() || !arguments.isEmpty())
            QTRY_VERIFY2(quillbox.errorOutput().contains(QLatin1String("It runs on the X display")),
                         qPrintable(quillbox.errorOutput()));
        return;
    }
    QVERIFY(quillbox.ended());
    QCOMPARE(quillbox.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(quillbox.process.exitCode(), 1);
    const QString said = quillbox.errorOutput();
    QVERIFY2(said.contains(QLatin1String("Quillbox cannot start")), qPrintable(said));
    // Although --folder names this folder, a refused start must leave it untouched.
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("_SnippetFiles"))));
}

// `quillbox --entry` bound to a key runs in whatever folder the desktop starts it: it reaches the
// user's one running copy wherever that runs, and says so plainly (on standard error and as a
// notification) when there is none, or when there are several and --folder must pick.
void TestX11Start::entryGoesToTheOneRunningCopy()
{
    // Declared before every Started, so the bus outlives the programs that use it.
    Notifications notifications;
    QVERIFY2(notifications.ready, "no session bus for the notifications");
    // Given to the --entry starts alone, so what is recorded comes from them and not from the two
    // long-running copies.
    const QList<QPair<QString, QString>> bus = {
        {QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), notifications.address}};
    QTemporaryDir one;
    QTemporaryDir two;
    QTemporaryDir elsewhere;

    // Must come before any copy is started: this is the case with nobody to reach.
    Started none(elsewhere.path(), {QStringLiteral("--entry")}, bus);
    QVERIFY(none.ended());
    QCOMPARE(none.process.exitCode(), 1);
    const QString notRunning = QStringLiteral(
        "quillbox --entry: Quillbox is not running, so no snippet entry was started. Start Quillbox first "
        "(its \"AltGr\" option need not be on).");
    QVERIFY2(none.errorOutput().contains(notRunning), qPrintable(none.errorOutput()));
    // ended() did not run the event loop, so the call may still be waiting; the retry lets it in.
    // The body must equal the message exactly, while standard error may hold more.
    QTRY_COMPARE(notifications.bodies, QStringList{notRunning});
    QVERIFY(!QFileInfo::exists(elsewhere.filePath(QStringLiteral("_SnippetFiles"))));

    Started first(one.path(), inFolder(one.path()));
    QVERIFY(!first.window().isEmpty());
    Started toTheOne(elsewhere.path(), {QStringLiteral("--entry")}, bus);
    QVERIFY(toTheOne.ended());
    QCOMPARE(toTheOne.process.exitCode(), 0);

    Started second(two.path(), inFolder(two.path()));
    QVERIFY(!second.window().isEmpty());
    Started several(elsewhere.path(), {QStringLiteral("--entry")}, bus);
    QVERIFY(several.ended());
    QCOMPARE(several.process.exitCode(), 1);
    const QString said = several.errorOutput();
    QVERIFY2(said.contains(QLatin1String("Quillbox runs in several folders")) && said.contains(one.path()) &&
                 said.contains(two.path()) && said.contains(QLatin1String("quillbox --entry --folder")),
             qPrintable(said));
    // One from the start that found no copy and one from this start: the successful entry in
    // between added none.
    QTRY_COMPARE(notifications.bodies.size(), 2);
    QVERIFY(notifications.bodies.last().contains(QLatin1String("Quillbox runs in several folders")));

    Started picked(elsewhere.path(), QStringList{QStringLiteral("--entry")} + inFolder(two.path()), bus);
    QVERIFY(picked.ended());
    QCOMPARE(picked.process.exitCode(), 0);
    // Two copies run, but neither in the named folder: the start must fail rather than turn to one
    // of them.
    Started notThere(elsewhere.path(), QStringList{QStringLiteral("--entry")} + inFolder(elsewhere.path()),
                     bus);
    QVERIFY(notThere.ended());
    QCOMPARE(notThere.process.exitCode(), 1);
    QVERIFY2(notThere.errorOutput().contains(QLatin1String("does not run in")),
             qPrintable(notThere.errorOutput()));
    QCOMPARE(first.process.state(), QProcess::Running);
    QCOMPARE(second.process.state(), QProcess::Running);
}

// The test itself needs no connection to the display, since xdotool does the window work; a core
// application still gives the event loop that QProcess and D-Bus rely on.
QTEST_GUILESS_MAIN(TestX11Start)
#include "test_x11_start.moc"
