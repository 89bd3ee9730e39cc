// The real program started the ways a user starts it: from a terminal, from the desktop menu, twice
// in one folder, after a crash, without a display, in a Wayland session.
#include "program/SingleInstance.h"
#include "support/X11Session.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

using namespace x11session;

namespace {

const QString MainWindowName = QStringLiteral("^Quillbox v1\\.10 \\(a\\)$");

// Quillbox started in `folder` with `arguments`; `environment` changes the test's own.
struct Started {
    Started(const QString& folder, const QStringList& arguments = {},
            const QList<QPair<QString, QString>>& environment = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        for (const auto& [name, value] : environment) {
            if (value.isNull())
                env.remove(name);
            else
                env.insert(name, value);
        }
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(folder);
        process.start(QStringLiteral(QUILLBOX_BINARY), arguments);
        process.waitForStarted();
    }
    ~Started()
    {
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
        do {
            const QString found = run(QStringLiteral("xdotool"),
                                      {QStringLiteral("search"), QStringLiteral("--all"),
                                       QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), QString::number(process.processId()),
                                       QStringLiteral("--name"), MainWindowName});
            if (!found.isEmpty())
                return found.section(QLatin1Char('\n'), 0, 0);
            QTest::qWait(100);
        } while (timer.elapsed() < timeoutMs && process.state() == QProcess::Running);
        return {};
    }
    bool ended(int timeoutMs = 15000) { return process.waitForFinished(timeoutMs); }
    QString errorOutput() { return m_error += QString::fromLocal8Bit(process.readAllStandardError()); }

    QProcess process;

private:
    QString m_error;
};

QString activeWindow()
{
    return run(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")});
}

int quillboxWindowCount()
{
    const QString found =
        run(QStringLiteral("xdotool"),
            {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), MainWindowName});
    return found.isEmpty() ? 0 : int(found.split(QLatin1Char('\n')).size());
}

} // namespace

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

private:
    QTemporaryDir m_runtime;
};

void TestX11Start::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        QSKIP("needs an X display (run under scripts/with-xvfb.sh)");
    // Locks and sockets of this test's copies stay apart from any real session's.
    QVERIFY(m_runtime.isValid());
    qputenv("XDG_RUNTIME_DIR", m_runtime.path().toLocal8Bit());
}

void TestX11Start::secondStartInTheSameFolderRaisesTheFirst()
{
    QTemporaryDir dir;
    Started first(dir.path());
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
    QTRY_COMPARE(activeWindow(), editorWindow);

    Started second(dir.path());
    QVERIFY2(second.ended(), "the second copy did not end");
    QCOMPARE(second.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.process.exitCode(), 0);
    QVERIFY2(second.errorOutput().contains(QLatin1String("already runs")), qPrintable(second.errorOutput()));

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
    Started first(one.path());
    QVERIFY(!first.window().isEmpty());
    Started second(two.path());
    QVERIFY2(!second.window().isEmpty(), qPrintable(second.errorOutput()));
    QCOMPARE(first.process.state(), QProcess::Running);
    QCOMPARE(second.process.state(), QProcess::Running);
    QCOMPARE(quillboxWindowCount(), 2);
}

void TestX11Start::crashedCopyNeverBlocksAStart()
{
    QTemporaryDir dir;
    {
        Started crashed(dir.path());
        QVERIFY(!crashed.window().isEmpty());
        ::kill(pid_t(crashed.process.processId()), SIGKILL);
        QVERIFY(crashed.ended());
    }
    // What the crash left behind: the lock naming a process that is gone, and the socket file.
    QVERIFY(QFileInfo::exists(SingleInstance::lockFilePath(dir.path())));
    QVERIFY(QFileInfo::exists(SingleInstance::socketPath(dir.path())));

    Started again(dir.path());
    QVERIFY2(!again.window().isEmpty(), qPrintable(again.errorOutput()));
    QCOMPARE(again.process.state(), QProcess::Running);

    // And the new copy holds the folder again: a third start hands over to it.
    Started third(dir.path());
    QVERIFY(third.ended());
    QCOMPARE(third.process.exitCode(), 0);
    QCOMPARE(quillboxWindowCount(), 1);
}

// Where the sub-folders appear. "cwd" is where the program is started: "work" a folder of the user's,
// "home" the home folder itself, "root" the file system's root.
void TestX11Start::folderChoice_data()
{
    QTest::addColumn<QString>("cwd");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("quillboxHome");
    QTest::addColumn<QString>("expected");

    QTest::newRow("terminal folder") << "work" << QStringList{} << "" << "work";
    QTest::newRow("desktop entry") << "work" << QStringList{"--default-folder"} << "" << "home/Quillbox";
    QTest::newRow("home folder") << "home" << QStringList{} << "" << "home/Quillbox";
    QTest::newRow("root") << "root" << QStringList{} << "" << "home/Quillbox";
    QTest::newRow("variable") << "home" << QStringList{} << "Snippets/Mine" << "home/Snippets/Mine";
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
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("work")));
    for (QString& argument : arguments)
        argument.replace(QLatin1Char('@'), dir.path());
    const QString start = cwd == QLatin1String("root") ? QDir::rootPath() : dir.filePath(cwd);
    Started quillbox(start, arguments,
                     {{QStringLiteral("HOME"), dir.filePath(QStringLiteral("home"))},
                      {QStringLiteral("QUILLBOX_HOME"), quillboxHome.isEmpty() ? QString() : quillboxHome}});
    QVERIFY2(!quillbox.window().isEmpty(), qPrintable(quillbox.errorOutput()));

    QVERIFY2(QFileInfo::exists(dir.filePath(expected) + QStringLiteral("/_SnippetFiles/+Default.txt")),
             qPrintable(expected));
    for (const char* sub : {"_Help", "_Settings", "_UserFiles"})
        QVERIFY(QFileInfo(dir.filePath(expected) + QLatin1Char('/') + QLatin1String(sub)).isDir());
    if (expected != QLatin1String("work"))
        QVERIFY(!QFileInfo::exists(start + QStringLiteral("/_SnippetFiles")));
}

void TestX11Start::noDisplayIsSaidPlainly_data()
{
    QTest::addColumn<QString>("display");
    QTest::newRow("DISPLAY not set") << QString();
    QTest::newRow("DISPLAY names no server") << QStringLiteral(":987");
}

void TestX11Start::noDisplayIsSaidPlainly()
{
    QFETCH(QString, display);
    QTemporaryDir dir;
    Started quillbox(dir.path(), {},
                     {{QStringLiteral("DISPLAY"), display},
                      {QStringLiteral("WAYLAND_DISPLAY"), QString()},
                      {QStringLiteral("XDG_SESSION_TYPE"), QString()}});
    QVERIFY(quillbox.ended());
    QCOMPARE(quillbox.process.exitStatus(), QProcess::NormalExit);
    QVERIFY(quillbox.process.exitCode() != 0);
    const QString said = quillbox.errorOutput();
    QVERIFY2(said.contains(QLatin1String("Quillbox needs an X11 display")), qPrintable(said));
    QVERIFY2(!said.contains(QLatin1String("could not connect to display")), qPrintable(said));
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("_SnippetFiles"))));
}

void TestX11Start::missingDisplaySystemIsSaidPlainly()
{
    // Qt itself would end the process with an abort for a display system it has no support for.
    QTemporaryDir dir;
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
    Started quillbox(dir.path(), {option},
                     {{QStringLiteral("DISPLAY"), QString()}, {QStringLiteral("WAYLAND_DISPLAY"), QString()}});
    QVERIFY(quillbox.ended());
    QCOMPARE(quillbox.process.exitCode(), 0);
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
    QCOMPARE(said.count(QLatin1Char('\n')), 2); // the complaint and the pointer, no usage dump
    QVERIFY(quillbox.process.readAllStandardOutput().isEmpty());
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("_SnippetFiles"))));
}

void TestX11Start::waylandSessionRunsThroughXWayland()
{
    QTemporaryDir dir;
    Started quillbox(
        dir.path(), {},
        {{QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-quillbox-test")},
         {QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland")},
         // No desktop portal to ask for the paste keys' permission: not the tester's own.
         {QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent")}});
    // The window is on the X server: the program runs on xcb.
    QVERIFY2(!quillbox.window().isEmpty(), qPrintable(quillbox.errorOutput()));
    QTRY_VERIFY2(quillbox.errorOutput().contains(QLatin1String("Quillbox runs through XWayland")),
                 qPrintable(quillbox.errorOutput()));
}

QTEST_GUILESS_MAIN(TestX11Start)
#include "test_x11_start.moc"
