// The AltGr entry as a fast typist meets it: the real program, a real terminal editor (xterm
// writing what it receives into a file), the us and de layouts, keys typed at human speed right
// after the tap.
#include "common/UnicodeTextFile.h"
#include "support/X11Session.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace x11session;

namespace {

void writeFile(const QString& path, const QString& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QVERIFY(writeUnicodeTextFile(path, text).ok);
}

// xdotool steps for one key typed as a person types it: held 70 ms, then 150 ms to the next.
QStringList typed(const QStringList& keys)
{
    QStringList steps;
    for (const QString& key : keys)
        steps << QStringLiteral("keydown") << key << QStringLiteral("sleep") << QStringLiteral("0.07")
              << QStringLiteral("keyup") << key << QStringLiteral("sleep") << QStringLiteral("0.15");
    return steps;
}

// The tap that starts an entry on the layout: AltGr on de, Ctrl and Alt together on us.
QStringList tap(const QString& layout)
{
    if (layout == QLatin1String("de"))
        return {QStringLiteral("keydown"), QStringLiteral("ISO_Level3_Shift"),
                QStringLiteral("sleep"),   QStringLiteral("0.07"),
                QStringLiteral("keyup"),   QStringLiteral("ISO_Level3_Shift")};
    return {QStringLiteral("keydown"),  QStringLiteral("Control_L"), QStringLiteral("keydown"),
            QStringLiteral("Alt_L"),    QStringLiteral("sleep"),     QStringLiteral("0.07"),
            QStringLiteral("keyup"),    QStringLiteral("Alt_L"),     QStringLiteral("keyup"),
            QStringLiteral("Control_L")};
}

// Keys as a fast typist types them: held 20 ms, 10 ms to the next; rolled: the next key goes
// down before the last one is up (a key typed twice comes up first).
QStringList fast(const QStringList& keys)
{
    QStringList steps;
    for (const QString& key : keys)
        steps << QStringLiteral("keydown") << key << QStringLiteral("sleep") << QStringLiteral("0.02")
              << QStringLiteral("keyup") << key << QStringLiteral("sleep") << QStringLiteral("0.01");
    return steps;
}
QStringList rolled(const QStringList& keys)
{
    QStringList steps;
    QString down;
    for (const QString& key : keys) {
        if (key == down) {
            steps << QStringLiteral("keyup") << down;
            down.clear();
        }
        steps << QStringLiteral("keydown") << key << QStringLiteral("sleep") << QStringLiteral("0.02");
        if (!down.isEmpty())
            steps << QStringLiteral("keyup") << down;
        down = key;
    }
    if (!down.isEmpty())
        steps << QStringLiteral("sleep") << QStringLiteral("0.02") << QStringLiteral("keyup") << down;
    return steps;
}

QStringList pause(int ms)
{
    return {QStringLiteral("sleep"), QString::number(ms / 1000.0, 'f', 3)};
}

QString pointer()
{
    return run(QStringLiteral("xdotool"), {QStringLiteral("getmouselocation")})
        .section(QLatin1Char(' '), 0, 1);
}

QString textOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Waits until the file's text stops changing for a moment, then answers it.
QString settledTextOf(const QString& path, int quietMs = 700)
{
    QString last = textOf(path);
    QElapsedTimer quiet;
    quiet.start();
    while (quiet.elapsed() < quietMs) {
        QTest::qWait(50);
        const QString now = textOf(path);
        if (now != last) {
            last = now;
            quiet.restart();
        }
    }
    return last;
}

// Quillbox with the "AltGr" option on, in a folder of its own; slot n holds "Snippet n" unless
// `texts` gives it another.
struct Program {
    explicit Program(bool topmost = true, const QString& moreSettings = {}, const QHash<int, QString>& texts = {})
    {
        writeFile(dir.path() + QStringLiteral("/_Settings/Settings.txt"),
                  QStringLiteral("Language = English\nStartPosition = 0,0\nAltGr = True\nTopmost = %1\n")
                          .arg(topmost ? QStringLiteral("True") : QStringLiteral("False")) +
                      moreSettings);
        QString set;
        for (int n = 1; n <= 51; ++n)
            set += QStringLiteral("#%1: %2\n")
                       .arg(n, 2, 10, QLatin1Char('0'))
                       .arg(texts.value(n, QStringLiteral("Snippet %1").arg(n)));
        writeFile(dir.path() + QStringLiteral("/_SnippetFiles/+Default.txt"), set);
        quillbox = std::make_unique<RunningQuillbox>(dir.path(), QStringLiteral(QUILLBOX_BINARY));
    }
    QTemporaryDir dir;
    std::unique_ptr<RunningQuillbox> quillbox;
};

// xterm writing every byte it receives into a file, in front with the focus.
struct Terminal {
    explicit Terminal(const QString& file, const QStringList& options = {}) : m_file(file)
    {
        QFile(file).open(QIODevice::WriteOnly);
        process.start(QStringLiteral("xterm"),
                      options + QStringList{QStringLiteral("-title"), QStringLiteral("EntryTerminal"),
                                            QStringLiteral("-e"), QStringLiteral("sh"), QStringLiteral("-c"),
                                            QStringLiteral("stty raw -echo; exec cat >> '%1'").arg(file)});
        window = waitForWindow(QStringLiteral("^EntryTerminal$"));
        if (!window.isEmpty())
            activate(window);
        QTest::qWait(300); // the shell has set the terminal up
    }
    ~Terminal()
    {
        process.kill();
        process.waitForFinished();
    }
    QString settledText() const { return settledTextOf(m_file); }

    QProcess process;
    QString window;

private:
    QString m_file;
};

// An editor that fetches a pasted selection while it goes on taking keys, in front with the focus.
struct FetchingEditor {
    explicit FetchingEditor(const QString& file) : m_file(file)
    {
        process.start(QStringLiteral(ASYNC_EDITOR_BINARY), {QStringLiteral("FetchingEditor"), file});
        window = waitForWindow(QStringLiteral("^FetchingEditor$"));
        if (!window.isEmpty())
            activate(window);
        QTest::qWait(200);
    }
    ~FetchingEditor()
    {
        process.kill();
        process.waitForFinished();
    }
    QString settledText() const { return settledTextOf(m_file); }

    QProcess process;
    QString window;

private:
    QString m_file;
};

void xdotool(const QStringList& steps)
{
    run(QStringLiteral("xdotool"), steps, 30000);
}

// The same steps typed on a keyboard of the user's own, not sent through XTEST by another program.
void typist(const QStringList& steps)
{
    run(QStringLiteral(TYPIST_BINARY), steps, 30000);
}

// Starts a window manager in place of the running one. It outlives the test, so it must hold
// none of the test's output open (a test runner waits for those to close).
void replaceWindowManager(const QStringList& arguments)
{
    QProcess openbox;
    openbox.setProgram(QStringLiteral("openbox"));
    openbox.setArguments(QStringList{QStringLiteral("--replace")} + arguments);
    openbox.setStandardInputFile(QProcess::nullDevice());
    openbox.setStandardOutputFile(QProcess::nullDevice());
    openbox.setStandardErrorFile(QProcess::nullDevice());
    openbox.startDetached();
}

} // namespace

class TestX11Entry : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void numberRightAfterTheTap_data();
    void numberRightAfterTheTap();
    void strayTapLosesNothing_data();
    void strayTapLosesNothing();
    void fastTypingOnTheUsersKeyboard_data();
    void fastTypingOnTheUsersKeyboard();
    void caretGoesBackToTheCursorMark_data();
    void caretGoesBackToTheCursorMark();
    void usersClipboardComesBackAfterThePaste();
    void ctrlAltClickStartsNothing();
    void numberWithoutSnippetPastesNothing();
    void maximisedEditorWithoutTopPastesAtTheCaret();
    void focusFollowingTheMouseStillPastes();
    void entryOnRequest();
};

void TestX11Entry::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        QSKIP("needs an X display (run under scripts/with-xvfb.sh)");
    if (QStandardPaths::findExecutable(QStringLiteral("xterm")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("setxkbmap")).isEmpty())
        QSKIP("needs xterm and setxkbmap");
}

void TestX11Entry::cleanupTestCase()
{
    typist({QStringLiteral("--remove")});
}

void TestX11Entry::cleanup()
{
    QProcess::execute(QStringLiteral("setxkbmap"), {QStringLiteral("us")});
}

void TestX11Entry::numberRightAfterTheTap_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<int>("afterTapMs");
    QTest::addColumn<QString>("enter"); // "" two digits, "Return" one digit and Enter
    for (const char* layout : {"us", "de"}) {
        QTest::addRow("%s, 50 ms after the tap", layout) << QString::fromLatin1(layout) << 50 << QString();
        QTest::addRow("%s, one digit and Enter", layout) << QString::fromLatin1(layout) << 50 << "Return";
    }
    QTest::addRow("de, at once") << "de" << 0 << QString();
}

void TestX11Entry::numberRightAfterTheTap()
{
    QFETCH(QString, layout);
    QFETCH(int, afterTapMs);
    QFETCH(QString, enter);
    QCOMPARE(QProcess::execute(QStringLiteral("setxkbmap"), {layout}), 0);
    Program program;
    QVERIFY(!program.quillbox->window.isEmpty());
    Terminal terminal(program.dir.filePath(QStringLiteral("typed.txt")));
    QVERIFY(!terminal.window.isEmpty());
    xdotool({QStringLiteral("mousemove"), QStringLiteral("900"), QStringLiteral("500")});
    const QString pointerBefore = pointer();

    const QStringList number = enter.isEmpty() ? QStringList{QStringLiteral("4"), QStringLiteral("2")}
                                               : QStringList{QStringLiteral("7"), enter};
    xdotool(tap(layout) + pause(afterTapMs) + typed(number) +
            typed({QStringLiteral("o"), QStringLiteral("k")}));
    const QString expected = enter.isEmpty() ? QStringLiteral("Snippet 42ok") : QStringLiteral("Snippet 7ok");
    QCOMPARE(terminal.settledText(), expected);
    // Nothing moved: the pointer is where the user left it, the editor kept the focus.
    QCOMPARE(pointer(), pointerBefore);
    QCOMPARE(run(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}), terminal.window);
}

void TestX11Entry::strayTapLosesNothing_data()
{
    QTest::addColumn<QString>("layout");
    QTest::newRow("us") << "us";
    QTest::newRow("de") << "de";
}

void TestX11Entry::strayTapLosesNothing()
{
    QFETCH(QString, layout);
    QCOMPARE(QProcess::execute(QStringLiteral("setxkbmap"), {layout}), 0);
    Program program;
    Terminal terminal(program.dir.filePath(QStringLiteral("typed.txt")));
    QVERIFY(!terminal.window.isEmpty());
    // A tap nobody meant, then a word: every key of it arrives, in order, and nothing else.
    xdotool(tap(layout) + pause(100) +
            typed({QStringLiteral("a"), QStringLiteral("m"), QStringLiteral("space"), QStringLiteral("1"),
                   QStringLiteral("2"), QStringLiteral("period"), QStringLiteral("0"), QStringLiteral("5"),
                   QStringLiteral("period")}));
    QCOMPARE(terminal.settledText(), QStringLiteral("am 12.05."));
}

void TestX11Entry::fastTypingOnTheUsersKeyboard_data()
{
    QTest::addColumn<QStringList>("keys"); // typed 30 ms after the tap
    QTest::addColumn<bool>("fetching");    // into an editor that fetches the paste later (else xterm)
    QTest::addColumn<QString>("expected");
    const QStringList word = {QStringLiteral("h"), QStringLiteral("e"), QStringLiteral("l"),
                              QStringLiteral("l"), QStringLiteral("o"), QStringLiteral("space"),
                              QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("period"),
                              QStringLiteral("0"), QStringLiteral("5"), QStringLiteral("period")};
    QTest::newRow("a stray tap, then a word typed rolling") << rolled(word) << false << "hello 12.05.";
    QTest::newRow("a digit, then a full stop")
        << fast({QStringLiteral("5"), QStringLiteral("period"), QStringLiteral("space"), QStringLiteral("a")})
        << false << "5. a";
    QTest::newRow("a number, then typing on at once")
        << fast({QStringLiteral("4"), QStringLiteral("2"), QStringLiteral("h"), QStringLiteral("i")}) << true
        << "Snippet 42hi";
}

void TestX11Entry::fastTypingOnTheUsersKeyboard()
{
    QFETCH(QStringList, keys);
    QFETCH(bool, fetching);
    QFETCH(QString, expected);
    Program program;
    const QString file = program.dir.filePath(QStringLiteral("typed.txt"));
    std::unique_ptr<Terminal> terminal;
    std::unique_ptr<FetchingEditor> editor;
    if (fetching)
        editor = std::make_unique<FetchingEditor>(file);
    else
        terminal = std::make_unique<Terminal>(file);
    QVERIFY(!(fetching ? editor->window : terminal->window).isEmpty());
    // Every key reaches the editor once, in the order typed, and none is left down.
    typist(tap(QStringLiteral("us")) + pause(30) + keys);
    QCOMPARE(fetching ? editor->settledText() : terminal->settledText(), expected);
}

void TestX11Entry::caretGoesBackToTheCursorMark_data()
{
    QTest::addColumn<bool>("ownKeyboard"); // typed on a keyboard of the user's own, else through XTEST
    QTest::addColumn<QStringList>("keys"); // typed 30 ms after the tap
    QTest::addColumn<QString>("later");    // typed once the paste has settled
    QTest::addColumn<QString>("expected");
    QTest::newRow("typing on at once") << true << fast({QStringLiteral("4"), QStringLiteral("2"), QStringLiteral("h"),
                                                         QStringLiteral("i")})
                                       << QString() << "<b>hi</b> \u00e9t\u00e9";
    QTest::newRow("typing after the paste")
        << false << typed({QStringLiteral("4"), QStringLiteral("2")}) << "x" << "<b>x</b> \u00e9t\u00e9";
}

void TestX11Entry::caretGoesBackToTheCursorMark()
{
    QFETCH(bool, ownKeyboard);
    QFETCH(QStringList, keys);
    QFETCH(QString, later);
    QFETCH(QString, expected);
    // The editor fetches the paste late: the caret keys must wait for it, or they move the caret
    // before the text arrives.
    Program program(true, {}, {{42, QString::fromUtf8("<b>@@cursor@@</b> \u00e9t\u00e9")}});
    FetchingEditor editor(program.dir.filePath(QStringLiteral("typed.txt")));
    QVERIFY(!editor.window.isEmpty());
    const QStringList steps = tap(QStringLiteral("us")) + pause(30) + keys;
    if (ownKeyboard)
        typist(steps);
    else
        xdotool(steps);
    if (!later.isEmpty()) {
        QCOMPARE(editor.settledText(), QString::fromUtf8("<b></b> \u00e9t\u00e9"));
        xdotool({QStringLiteral("type"), later});
    }
    QCOMPARE(editor.settledText(), expected);
}

void TestX11Entry::usersClipboardComesBackAfterThePaste()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty())
        QSKIP("needs xclip");
    Program program(true, QStringLiteral("RestoreClipboard = True\n"));
    FetchingEditor editor(program.dir.filePath(QStringLiteral("typed.txt")));
    QVERIFY(!editor.window.isEmpty());
    // The user's own text on the clipboard, served by another program.
    QProcess owner;
    owner.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard")});
    QVERIFY(owner.waitForStarted());
    owner.write("my own text");
    owner.closeWriteChannel();
    QTest::qWait(300);
    typist(tap(QStringLiteral("us")) + pause(30) + fast({QStringLiteral("4"), QStringLiteral("2")}));
    QCOMPARE(editor.settledText(), QStringLiteral("Snippet 42"));
    QCOMPARE(run(QStringLiteral("xclip"),
                 {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")}),
             QStringLiteral("my own text"));
    owner.waitForFinished(3000);
}

void TestX11Entry::ctrlAltClickStartsNothing()
{
    Program program;
    Terminal terminal(program.dir.filePath(QStringLiteral("typed.txt")));
    QVERIFY(!terminal.window.isEmpty());
    // Ctrl and Alt held around a click on the bare desktop, then the typing goes on.
    xdotool({QStringLiteral("mousemove"), QStringLiteral("1800"), QStringLiteral("1000"),
             QStringLiteral("keydown"), QStringLiteral("Control_L"), QStringLiteral("keydown"),
             QStringLiteral("Alt_L"), QStringLiteral("click"), QStringLiteral("1"), QStringLiteral("keyup"),
             QStringLiteral("Alt_L"), QStringLiteral("keyup"), QStringLiteral("Control_L")});
    activate(terminal.window);
    xdotool(typed({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("space"), QStringLiteral("a")}));
    QCOMPARE(terminal.settledText(), QStringLiteral("12 a"));
}

void TestX11Entry::numberWithoutSnippetPastesNothing()
{
    Program program;
    Terminal terminal(program.dir.filePath(QStringLiteral("typed.txt")));
    QVERIFY(!terminal.window.isEmpty());
    xdotool(tap(QStringLiteral("us")) + pause(50) + typed({QStringLiteral("9"), QStringLiteral("9")}) +
            typed({QStringLiteral("o"), QStringLiteral("k")}));
    QCOMPARE(terminal.settledText(), QStringLiteral("ok"));
}

void TestX11Entry::maximisedEditorWithoutTopPastesAtTheCaret()
{
    Program program(/*topmost*/ false);
    Terminal terminal(program.dir.filePath(QStringLiteral("typed.txt")), {QStringLiteral("-maximized")});
    QVERIFY(!terminal.window.isEmpty());
    xdotool(typed({QStringLiteral("a"), QStringLiteral("b")}) + tap(QStringLiteral("us")) + pause(50) +
            typed({QStringLiteral("1"), QStringLiteral("5")}) + typed({QStringLiteral("c")}));
    QCOMPARE(terminal.settledText(), QStringLiteral("abSnippet 15c"));
}

void TestX11Entry::focusFollowingTheMouseStillPastes()
{
    // The window manager, told to give the focus to the window under the pointer.
    QTemporaryDir config;
    const QString rc = config.filePath(QStringLiteral("rc.xml"));
    QFile file(rc);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<?xml version=\"1.0\"?>\n<openbox_config xmlns=\"http://openbox.org/3.4/rc\">"
               "<focus><focusNew>yes</focusNew><followMouse>yes</followMouse><focusDelay>0</focusDelay>"
               "<underMouse>yes</underMouse></focus></openbox_config>\n");
    file.close();
    replaceWindowManager({QStringLiteral("--config-file"), rc});
    const auto restore = qScopeGuard([] {
        replaceWindowManager({});
        QTest::qWait(500);
    });
    QTest::qWait(800);

    Program program;
    Terminal terminal(program.dir.filePath(QStringLiteral("typed.txt")));
    QVERIFY(!terminal.window.isEmpty());
    const QRect area = clientOf(terminal.window);
    xdotool({QStringLiteral("mousemove"), QString::number(area.center().x()),
             QString::number(area.center().y())});
    QTest::qWait(300);
    xdotool(tap(QStringLiteral("us")) + pause(50) + typed({QStringLiteral("3"), QStringLiteral("3")}));
    QCOMPARE(terminal.settledText(), QStringLiteral("Snippet 33"));
}

void TestX11Entry::entryOnRequest()
{
    Program program;
    Terminal terminal(program.dir.filePath(QStringLiteral("typed.txt")));
    QVERIFY(!terminal.window.isEmpty());
    // What a desktop's shortcut runs: the running copy starts an entry, as a tap does. Named by its
    // folder, as other copies of the user's may run beside the test's.
    QProcess request;
    request.setWorkingDirectory(program.dir.path());
    request.start(QStringLiteral(QUILLBOX_BINARY),
                  {QStringLiteral("--entry"), QStringLiteral("--folder"), program.dir.path()});
    QVERIFY(request.waitForFinished(10000));
    QCOMPARE(request.exitCode(), 0);
    xdotool(typed({QStringLiteral("2"), QStringLiteral("1")}));
    QCOMPARE(terminal.settledText(), QStringLiteral("Snippet 21"));

    // Asked for a folder where no copy runs, it says so.
    QTemporaryDir empty;
    QProcess lonely;
    lonely.setWorkingDirectory(empty.path());
    lonely.start(QStringLiteral(QUILLBOX_BINARY),
                 {QStringLiteral("--entry"), QStringLiteral("--folder"), empty.path()});
    QVERIFY(lonely.waitForFinished(10000));
    QCOMPARE(lonely.exitCode(), 1);
    QVERIFY(QString::fromUtf8(lonely.readAllStandardError()).contains(QLatin1String("does not run")));
}

QTEST_MAIN(TestX11Entry)
#include "test_x11_entry.moc"
