// The real program on a real X display with a window manager, each run in a fresh folder.
#include "common/UnicodeTextFile.h"
#include "support/X11Session.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <QStandardPaths>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

using namespace x11session;

namespace {

// Anchored at both ends, so a longer title that only contains the word does not match. The
// start-up test looks for this and for MainWindowName separately to tell a message box from the
// main window.
const QString BoxWindowName = QStringLiteral("^Quillbox$");

// A failed read gives a null string, so a missing settings file shows up as a failed comparison in
// the calling test, not as an error here.
QString settingsText(const QTemporaryDir& dir)
{
    const TextFileRead read = readUnicodeTextFile(dir.path() + QStringLiteral("/_Settings/Settings.txt"));
    return read.result.ok ? read.text : QString();
}

// Makes the parent folder first, since the program has not run yet and nothing below the temporary
// folder exists. A failing QVERIFY marks the test as failed but returns from this helper only; the
// calling test goes on.
void writeFile(const QString& path, const QString& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QVERIFY(writeUnicodeTextFile(path, text).ok);
}

// Quillbox started in a folder of its own.
struct Running : RunningQuillbox {
    explicit Running(const QString& folder) : RunningQuillbox(folder, QStringLiteral(QUILLBOX_BINARY)) {}
};

} // namespace

// Each test drives the program from outside, through windows, keys and files. The temporary folder
// is declared before the process that uses it: destruction runs in reverse, so the folder outlives
// the process object.
class TestX11Program : public QObject {
    Q_OBJECT
private slots:
    // A skip in initTestCase skips every test of the class, so without a display nothing is
    // started.
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs an X display (run under scripts/with-xvfb.sh)");
    }
    void firstStartCreatesFoldersAndStandsWhereSaved();
    void firstStartHandsOutTheBuiltGuides();
    void closingThroughTheWindowManagerSavesThePosition();
    void escapeAsksBeforeDiscardingAModifiedSet();
    void handWrittenSettingsSurviveAClose();
    void altGrPastesIntoAnotherEditor();
    void startsDespiteABrokenFolder_data();
    void startsDespiteABrokenFolder();
};

void TestX11Program::firstStartCreatesFoldersAndStandsWhereSaved()
{
    QTemporaryDir dir;
    // Written before the start, because the window is expected to open at the position in this
    // file.
    writeFile(dir.path() + QStringLiteral("/_Settings/Settings.txt"),
              QStringLiteral("Language = English\nStartPosition = 200,150\nAltGr = False\nTopmost = True\n"));
    Running quillbox(dir.path());
    QVERIFY2(!quillbox.window.isEmpty(), "the window did not appear");

    for (const char* sub : {"_SnippetFiles", "_Help", "_Settings", "_UserFiles"})
        QVERIFY2(QFileInfo(dir.path() + QLatin1Char('/') + QLatin1String(sub)).isDir(), sub);
    QVERIFY(QFile::exists(dir.path() + QStringLiteral("/_SnippetFiles/+Default.txt")));

    // Polled, because the window can be found before the window manager has framed and placed it.
    QTRY_COMPARE(frameOf(quillbox.window).topLeft(), QPoint(200, 150));
    QVERIFY(netWmState(quillbox.window).contains(QStringLiteral("_NET_WM_STATE_ABOVE")));
}

void TestX11Program::firstStartHandsOutTheBuiltGuides()
{
    QTemporaryDir dir;
    Running quillbox(dir.path());
    QVERIFY2(!quillbox.window.isEmpty(), "the window did not appear");
    for (const char* name : {"Help.pdf", "Hilfe.pdf"}) {
        QFile built(QStringLiteral(QUILLBOX_HELP_DIR "/") + QLatin1String(name));
        QVERIFY2(built.open(QIODevice::ReadOnly), name);
        const QByteArray guide = built.readAll();
        // Without this check, an empty built guide and an empty copy would compare as equal below.
        QVERIFY(guide.startsWith("%PDF-"));
        QFile handedOut(dir.path() + QStringLiteral("/_Help/") + QLatin1String(name));
        QVERIFY2(handedOut.open(QIODevice::ReadOnly), name);
        QCOMPARE(handedOut.readAll(), guide);
    }
}

void TestX11Program::closingThroughTheWindowManagerSavesThePosition()
{
    QTemporaryDir dir;
    Running quillbox(dir.path());
    QVERIFY(!quillbox.window.isEmpty());
    run(QStringLiteral("xdotool"), {QStringLiteral("windowmove"), QStringLiteral("--sync"), quillbox.window,
                                    QStringLiteral("310"), QStringLiteral("240")});
    // Leaves the window manager and the program time to take in the move before the frame is
    // measured.
    QTest::qWait(300);
    // The expected position is measured, not taken as 310,240: the title bar and border may put
    // the frame's corner elsewhere than the point asked for.
    const QPoint frame = frameOf(quillbox.window).topLeft();
    key(quillbox.window, QStringLiteral("alt+F4")); // the window manager's close command
    QVERIFY2(quillbox.ended(), "the program did not end on the close command");
    const QString settings = settingsText(dir);
    // The line end belongs to the match: without it, an expected 310,24 would also be found in a
    // saved 310,240.
    QVERIFY2(settings.contains(QStringLiteral("StartPosition = %1,%2\r\n").arg(frame.x()).arg(frame.y())),
             qPrintable(settings));
    // The test wrote no settings file, so this line comes from the program itself.
    QVERIFY(settings.startsWith(QStringLiteral("Language = English\r\n")));
}

void TestX11Program::escapeAsksBeforeDiscardingAModifiedSet()
{
    QTemporaryDir dir;
    // Three entries only: the set counts as modified as soon as it is loaded.
    const QString set = dir.path() + QStringLiteral("/_SnippetFiles/+Default.txt");
    writeFile(set, QStringLiteral("#01: one\n#02: two\n#03: three\n"));
    // Raw bytes, not decoded text, so that rewriting the set with another encoding or other line
    // ends would also show as a change.
    const QByteArray before = [&] {
        QFile f(set);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    Running quillbox(dir.path());
    QVERIFY(!quillbox.window.isEmpty());

    key(quillbox.window, QStringLiteral("Escape"));
    const QString question = waitForWindow(BoxWindowName, 5000);
    QVERIFY2(!question.isEmpty(), "Esc ended the program without asking");
    // The question alone is not enough: the process must still be alive behind it, waiting for the
    // answer.
    QVERIFY(quillbox.process.state() == QProcess::Running);
    key(question, QStringLiteral("n")); // No: discard the changes
    QVERIFY(quillbox.ended());

    QFile f(set);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
    // Discarding the set must not discard the settings. The test wrote none, so finding the line
    // proves that the program saved them on this close.
    QVERIFY(settingsText(dir).contains(QStringLiteral("StartPosition = ")));
}

void TestX11Program::handWrittenSettingsSurviveAClose()
{
    // What a user writes in any editor: UTF-8 without a mark, LF line ends, notes of their own.
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/_Settings/Settings.txt");
    QDir().mkpath(QFileInfo(path).path());
    // Written through QFile, not through writeFile, so that the test alone decides the encoding
    // and line ends.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("# Meine Einstellungen\nLanguage = German\nStartPosition = 120,80\nAltGr = True\n"
                              "Theme = dunkel\n")
                   .toUtf8());
    // Closing flushes the buffered text; the program must find the whole file when it starts.
    file.close();
    Running quillbox(dir.path());
    QVERIFY(!quillbox.window.isEmpty());
    // Waiting for the saved place also makes sure that the window stands there before Esc saves
    // its position again.
    QTRY_COMPARE(frameOf(quillbox.window).topLeft(), QPoint(120, 80));

    key(quillbox.window, QStringLiteral("Escape"));
    QVERIFY2(quillbox.ended(), "the program did not end on Escape");
    // Read as written: the close wrote the user's values back, not the defaults, and kept the rest.
    QCOMPARE(settingsText(dir), QStringLiteral("Language = German\r\nStartPosition = 120,80\r\nAltGr = True\r\n"
                                               "Topmost = True\r\n# Meine Einstellungen\r\nTheme = dunkel\r\n"));
}

void TestX11Program::altGrPastesIntoAnotherEditor()
{
    QTemporaryDir dir;
    writeFile(dir.path() + QStringLiteral("/_Settings/Settings.txt"),
              QStringLiteral("Language = English\nStartPosition = 0,0\nAltGr = True\nTopmost = True\n"));
    QString set;
    // Fills all 51 slots, as a short set counts as modified once loaded. Numbers are padded to two
    // digits: n = 7 gives "#07: text 7", while n = 42 gives the entry with the date pattern.
    for (int n = 1; n <= 51; ++n)
        set += QStringLiteral("#%1: %2\n")
                   .arg(n, 2, 10, QLatin1Char('0'))
                   .arg(n == 42 ? QStringLiteral("Dated @@d.m.yyyy@@") : QStringLiteral("text %1").arg(n));
    writeFile(dir.path() + QStringLiteral("/_SnippetFiles/+Default.txt"), set);
    Running quillbox(dir.path());
    QVERIFY(!quillbox.window.isEmpty());

    // The editor stands right of Quillbox's window.
    const QString output = dir.path() + QStringLiteral("/editor.txt");
    QProcess editor;
    editor.start(QStringLiteral(PASTE_EDITOR_PATH),
                 {QStringLiteral("PasteEditor"), output, QStringLiteral("600"), QStringLiteral("100")});
    const QString editorWindow = waitForWindow(QStringLiteral("^PasteEditor$"));
    QVERIFY(!editorWindow.isEmpty());
    // The keys below name no window, so they go to whichever one has the focus; that must be the
    // editor.
    activate(editorWindow);

    // AltGr tapped, as the user does, then 4 and 2 at typing speed: the editor keeps the focus
    // and pastes the number.
    run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("100"),
                                    QStringLiteral("ISO_Level3_Shift"), QStringLiteral("4"), QStringLiteral("2")});
    QCOMPARE(run(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}), editorWindow);
    // The pattern d.m.yyyy is expected with day and month in two digits: the ninth day of a month
    // comes out as 09.
    const QString expected =
        QStringLiteral("Dated ") + QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    // Each read drains the editor's output, so the pieces are collected here; the macro evaluates
    // its condition repeatedly, and the text may arrive over several rounds.
    QString typed;
    QTRY_VERIFY_WITH_TIMEOUT(
        (typed += QString::fromUtf8(QByteArray::fromPercentEncoding(editor.readAllStandardOutput())))
            .contains(expected),
        10000);
    ::kill(pid_t(editor.processId()), SIGTERM);
    QVERIFY(editor.waitForFinished(5000));
    QFile file(output);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Equality, not contains: a stray 4 or 2 left in the editor, or a second paste, fails here.
    QCOMPARE(QString::fromUtf8(file.readAll()), expected);
}

void TestX11Program::startsDespiteABrokenFolder_data()
{
    // The text picks the branch that prepares the folder in the test. The last branch there is a
    // plain else, so a new row needs a branch of its own before it.
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("asUser"); // permission bits must count, also when the test runs as root
    QTest::addColumn<int>("boxes");
    // One box: the snippet folder cannot be made, for lack of permission; nothing after it.
    QTest::newRow("first start in a folder the user cannot write to") << "read-only" << true << 1;
    QTest::newRow("snippet folder is a file") << "snippet folder is a file" << false << 1;
    QTest::newRow("settings file unreadable") << "settings unreadable" << true << 1;
    QTest::newRow("settings file is a folder") << "settings folder" << false << 1;
    // Opening a FIFO for reading blocks until a writer comes, and none does here: a program that
    // simply opened it would hang without a window.
    QTest::newRow("FIFO as the default snippet file") << "default FIFO" << false << 1;
    QTest::newRow("FIFO as the settings file") << "settings FIFO" << false << 1;
}

void TestX11Program::startsDespiteABrokenFolder()
{
    QFETCH(QString, folder);
    QFETCH(bool, asUser);
    QFETCH(int, boxes);
    QTemporaryDir dir;
    const auto path = [&](const char* below) { return dir.path() + QLatin1Char('/') + QLatin1String(below); };
    const auto native = [](const QString& p) { return QFile::encodeName(p); };
    QString program = QStringLiteral(QUILLBOX_BINARY);
    QStringList arguments;
    if (asUser && ::geteuid() == 0) {
        // Root passes every permission check: start the program without that power.
        program = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        // Skips this row only; the rows that do not depend on permission bits still run.
        if (program.isEmpty())
            QSKIP("running as root and setpriv is missing");
        // The program stays root but loses the two capabilities that override file permissions, as
        // exec grants root none outside the bounding set. Mode bits then bind it like any other
        // owner.
        arguments = {QStringLiteral("--bounding-set=-dac_override,-dac_read_search"),
                     QStringLiteral(QUILLBOX_BINARY)};
    }

    if (folder == QLatin1String("read-only")) {
        // Mode 0555 lets the program list and enter the folder but create nothing in it.
        QVERIFY(::chmod(native(dir.path()).constData(), 0555) == 0);
    } else if (folder == QLatin1String("snippet folder is a file")) {
        QFile file(path("_SnippetFiles"));
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (folder == QLatin1String("settings unreadable")) {
        // Written first and locked afterwards; the other order would leave nothing to lock.
        writeFile(path("_Settings/Settings.txt"), QStringLiteral("Language = German\n"));
        QVERIFY(::chmod(native(path("_Settings/Settings.txt")).constData(), 0) == 0);
    } else if (folder == QLatin1String("settings folder")) {
        QVERIFY(QDir().mkpath(path("_Settings/Settings.txt")));
    } else if (folder == QLatin1String("default FIFO")) {
        // Also creates the snippet folder, which mkfifo needs, and leaves an ordinary set beside
        // the FIFO.
        writeFile(path("_SnippetFiles/b.txt"), QStringLiteral("#01: b\n"));
        QVERIFY(::mkfifo(native(path("_SnippetFiles/+Default.txt")).constData(), 0644) == 0);
    } else {
        QVERIFY(QDir().mkpath(path("_Settings")));
        QVERIFY(::mkfifo(native(path("_Settings/Settings.txt")).constData(), 0644) == 0);
    }

    // Started directly, not through Running, because the command may be setpriv and error boxes
    // are expected before the main window. setpriv replaces itself with the program, so the exit
    // status read below is the program's own.
    QProcess quillbox;
    quillbox.setWorkingDirectory(dir.path());
    quillbox.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    quillbox.start(program, arguments + QStringList{QStringLiteral("--folder"), dir.path()});
    QVERIFY(quillbox.waitForStarted());
    // Runs on every way out, including a failed check. The process is stopped first; then the
    // folder becomes writable again, or QTemporaryDir could not delete what is in it.
    const auto stop = qScopeGuard([&] {
        quillbox.kill();
        quillbox.waitForFinished();
        ::chmod(native(dir.path()).constData(), 0755);
    });

    // Each error box is answered; start-up then goes on to the window. The program must
    // neither end (a crash) nor stay without a window (a hang).
    int shown = 0;
    QString window;
    // An answered box may still be found in the next round while it closes. Comparing window ids
    // counts it once: A, A, B gives two boxes, not three.
    QString lastBox;
    bool ended = false;
    QElapsedTimer waited;
    waited.start();
    // Ends on the main window, on the end of the process or after 30 seconds; the checks below
    // tell the three apart.
    while (window.isEmpty() && !ended && waited.elapsed() < 30000) {
        const QString box = waitForWindow(BoxWindowName, 200);
        if (!box.isEmpty() && box != lastBox) {
            ++shown;
            lastBox = box;
            key(box, QStringLiteral("Return"));
        }
        window = waitForWindow(MainWindowName, 200);
        ended = quillbox.waitForFinished(100);
    }
    // A short grace period, to catch a program that dies just after its window appears.
    if (!ended)
        ended = quillbox.waitForFinished(500);
    // Checked before the window, so that a crash is reported with its exit code and not as a
    // missing window.
    QVERIFY2(!ended, qPrintable(QStringLiteral("the program ended (%1, exit code %2)")
                                    .arg(quillbox.exitStatus() == QProcess::CrashExit ? QStringLiteral("crashed")
                                                                                      : QStringLiteral("normally"))
                                    .arg(quillbox.exitCode())));
    QVERIFY2(!window.isEmpty(), "the window did not appear");
    // An exact count: a fault reported twice fails the row just as one passed over in silence
    // does.
    QCOMPARE(shown, boxes);
}

// A QCoreApplication is enough, since the test shows no window of its own; its event loop serves
// the timed waits.
QTEST_GUILESS_MAIN(TestX11Program)
#include "test_x11_program.moc"
