// The window's daily-work commands on the real program, a real X display and a window manager:
// a snippet edited where it stands and pasted by the AltGr tap, a word found in another set,
// a slot cleared and the clearing undone, the last set back after a new start, and a copy from
// the tray icon's menu.
#include "app/DialogTemplate.h"
#include "common/UnicodeTextFile.h"
#include "support/X11Session.h"
#include "window/ButtonMap.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <csignal>
#include <memory>

using namespace x11session;

namespace {

const QString BoxWindowName = QStringLiteral("^Quillbox$");

void writeFile(const QString& path, const QString& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QVERIFY(writeUnicodeTextFile(path, text).ok);
}

QString readFile(const QString& path)
{
    const TextFileRead read = readUnicodeTextFile(path);
    return read.result.ok ? read.text : QString();
}

// A set of 51 slots: slot n holds "<prefix> n" unless `texts` gives it another.
QString setText(const QString& prefix, const QHash<int, QString>& texts = {})
{
    QString set;
    for (int n = 1; n <= 51; ++n)
        set += QStringLiteral("#%1: %2\n")
                   .arg(n, 2, 10, QLatin1Char('0'))
                   .arg(texts.value(n, QStringLiteral("%1 %2").arg(prefix).arg(n)));
    return set;
}

QRect templateRect(int id)
{
    for (const TemplateControl& entry : DialogTemplate()) {
        if (entry.id == id)
            return entry.dlu;
    }
    return {};
}

void xdotool(const QStringList& steps)
{
    run(QStringLiteral("xdotool"), steps, 30000);
}

void setClipboard(const QString& text)
{
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-i")});
    xclip.waitForStarted();
    xclip.write(text.toUtf8());
    xclip.closeWriteChannel();
    xclip.waitForFinished();
}

// Quillbox in a folder of its own with the given sets ("+Default.txt" and others), English, at
// the screen's top left.
struct Program {
    explicit Program(const QHash<QString, QString>& sets, bool altGr = false)
    {
        writeFile(dir.path() + QStringLiteral("/_Settings/Settings.txt"),
                  QStringLiteral("Language = English\nStartPosition = 0,0\nAltGr = %1\nTopmost = True\n")
                      .arg(altGr ? QStringLiteral("True") : QStringLiteral("False")));
        for (auto it = sets.begin(); it != sets.end(); ++it)
            writeFile(setPath(it.key()), it.value());
        start();
    }
    void start() { quillbox = std::make_unique<RunningQuillbox>(dir.path(), QStringLiteral(QUILLBOX_BINARY)); }
    QString setPath(const QString& name) const { return dir.path() + QStringLiteral("/_SnippetFiles/") + name; }
    const QString& window() const { return quillbox->window; }

    // Where a control of the template lies on the screen, from the client area's size.
    QRect controlOnScreen(int id) const
    {
        const QRect client = clientOf(window());
        const DialogUnits units{std::round(client.width() * 4.0 / DialogWidthDlu),
                                std::round(client.height() * 8.0 / DialogHeightDlu)};
        return units.rect(templateRect(id)).translated(client.topLeft());
    }
    void click(int id) const
    {
        const QPoint p = controlOnScreen(id).center();
        xdotool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()), QStringLiteral("click"),
                 QStringLiteral("1")});
    }
    // Ctrl, then the slot's two digits, in the window: the slot goes to the clipboard.
    void deliver(int slot) const
    {
        activate(window());
        const QString digits = QStringLiteral("%1").arg(slot, 2, 10, QLatin1Char('0'));
        xdotool({QStringLiteral("key"), QStringLiteral("Control_L"), digits.left(1), digits.right(1)});
    }
    // Waits until the window hands out slot 1 (its first tick has run): answers whether it did.
    bool ready(const QString& slot1, int timeoutMs = 15000) const
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < timeoutMs) {
            deliver(1);
            QElapsedTimer attempt;
            attempt.start();
            while (attempt.elapsed() < 1500) {
                if (clipboardText() == slot1)
                    return true;
                QTest::qWait(100);
            }
        }
        return false;
    }
    // Line `line` of the snippet list selected by the keyboard, the list having the focus
    // (a click on its first line gives it the focus).
    void selectLine(int line) const
    {
        activate(window());
        const QRect list = controlOnScreen(ctl::SnippetList);
        const QPoint top = list.topLeft() + QPoint(40, 6);
        xdotool({QStringLiteral("mousemove"), QString::number(top.x()), QString::number(top.y()),
                 QStringLiteral("click"), QStringLiteral("1")});
        QStringList keys{QStringLiteral("key"), QStringLiteral("Home")};
        for (int i = 0; i < line; ++i)
            keys << QStringLiteral("Down");
        xdotool(keys);
    }
    // The question box answered with y (Yes) or n (No); false when none came.
    bool answer(const QString& key) const
    {
        const QString box = waitForWindow(BoxWindowName, 10000);
        if (box.isEmpty())
            return false;
        x11session::key(box, key);
        return true;
    }
    // Ctrl+F, the query typed, then Enter until the hit reached the clipboard (the sets are read
    // in the background: the first hit may come a moment after the typing).
    bool findAndDeliver(const QString& query, const QString& expected) const
    {
        key(window(), QStringLiteral("ctrl+f"));
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), query});
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 15000) {
            xdotool({QStringLiteral("key"), QStringLiteral("Return")});
            QElapsedTimer attempt;
            attempt.start();
            while (attempt.elapsed() < 2500) {
                if (clipboardText() == expected)
                    return true;
                QTest::qWait(100);
            }
        }
        return false;
    }
    QString title() const { return run(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), window()}); }

    QTemporaryDir dir;
    std::unique_ptr<RunningQuillbox> quillbox;
};

// The test editor, in front with the focus; its text follows in a file after every change.
struct Editor {
    explicit Editor(const QString& file) : m_file(file)
    {
        process.start(QStringLiteral(PASTE_EDITOR_PATH),
                      {QStringLiteral("--write-each-change"), QStringLiteral("DailyEditor"), file,
                       QStringLiteral("700"), QStringLiteral("100")});
        window = waitForWindow(QStringLiteral("^DailyEditor$"));
        if (!window.isEmpty())
            activate(window);
    }
    ~Editor()
    {
        ::kill(pid_t(process.processId()), SIGTERM);
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished();
        }
    }
    QString text() const
    {
        QFile file(m_file);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QProcess process;
    QString window;

private:
    QString m_file;
};

} // namespace

class TestX11Daily : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs an X display (run under scripts/with-xvfb.sh)");
    }
    void editedSnippetIsPastedByTheGesture();
    void wordOfAnotherSetIsFoundDeliveredAndSwitchedTo();
    void clearedSlotComesBackByUndo();
    void lastSetComesBackAtTheNextStart();
    void trayMenuCopiesASlot();
};

void TestX11Daily::editedSnippetIsPastedByTheGesture()
{
    Program quillbox({{QStringLiteral("+Default.txt"), setText(QStringLiteral("text"), {{3, QStringLiteral("old three")}})}},
                     true);
    QVERIFY2(!quillbox.window().isEmpty(), "the window did not appear");
    QVERIFY2(quillbox.ready(QStringLiteral("text 1")), "the window handed out nothing");

    quillbox.selectLine(3);
    key(quillbox.window(), QStringLiteral("F2"));
    const QString editor = waitForWindow(QStringLiteral("^Snippet 03 of "));
    QVERIFY2(!editor.isEmpty(), "F2 opened no editor");
    key(editor, QStringLiteral("ctrl+a"));
    // Two lines and a tab, replacing the whole old text.
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("Dear Ann,")});
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("\tsee you at 5.")});
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+Return")});
    QTRY_VERIFY_WITH_TIMEOUT(!windowExists(QStringLiteral("^Snippet 03 of ")), 5000);

    QTemporaryDir editorDir;
    Editor target(editorDir.path() + QStringLiteral("/editor.txt"));
    QVERIFY(!target.window.isEmpty());
    QTRY_COMPARE(run(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}), target.window);
    // AltGr tapped, then 0 and 3 at typing speed: pasted into the editor, which keeps the focus.
    xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("100"), QStringLiteral("ISO_Level3_Shift"),
             QStringLiteral("0"), QStringLiteral("3")});
    const QString expected = QStringLiteral("Dear Ann,\n\tsee you at 5.");
    QTRY_COMPARE_WITH_TIMEOUT(target.text(), expected, 10000);
    QTest::qWait(300); // nothing more arrives after it
    QCOMPARE(target.text(), expected);
}

void TestX11Daily::wordOfAnotherSetIsFoundDeliveredAndSwitchedTo()
{
    Program quillbox({{QStringLiteral("+Default.txt"), setText(QStringLiteral("text"))},
                      {QStringLiteral("Travel.txt"),
                       setText(QStringLiteral("trip"), {{7, QStringLiteral("Greetings from Zürich, @@d.m.yyyy@@")}})}});
    QVERIFY2(!quillbox.window().isEmpty(), "the window did not appear");
    QVERIFY2(quillbox.ready(QStringLiteral("text 1")), "the window handed out nothing");

    // Typed without its accent, in lower case.
    const QString expected =
        QStringLiteral("Greetings from Zürich, ") + QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    QVERIFY2(quillbox.findAndDeliver(QStringLiteral("zurich"), expected), qPrintable(clipboardText()));
    // The copy is named in the title while the switch question waits.
    QTRY_VERIFY_WITH_TIMEOUT(quillbox.title().contains(QStringLiteral("copied #07")), 3000);
    QVERIFY2(quillbox.answer(QStringLiteral("y")), "no question whether to switch to the other set");

    // Travel is the active set now: slot 1 is its own.
    QTRY_VERIFY_WITH_TIMEOUT(!windowExists(BoxWindowName), 5000);
    QVERIFY2(quillbox.ready(QStringLiteral("trip 1")), qPrintable(clipboardText()));
}

void TestX11Daily::clearedSlotComesBackByUndo()
{
    Program quillbox({{QStringLiteral("+Default.txt"), setText(QStringLiteral("text"), {{5, QStringLiteral("five to keep")}})}});
    QVERIFY2(!quillbox.window().isEmpty(), "the window did not appear");
    QVERIFY2(quillbox.ready(QStringLiteral("text 1")), "the window handed out nothing");
    const QString set = quillbox.setPath(QStringLiteral("+Default.txt"));

    quillbox.selectLine(5);
    key(quillbox.window(), QStringLiteral("Delete"));
    // Saved: the file marks the slot empty.
    quillbox.click(ctl::Save);
    QTRY_VERIFY_WITH_TIMEOUT(readFile(set).contains(QStringLiteral("#05: empty")), 5000);

    // Undone (the save keeps the history): the list's line holds the text again, and is selected,
    // so "Sel >>" hands it out; so does the slot's number.
    quillbox.selectLine(1);
    key(quillbox.window(), QStringLiteral("ctrl+z"));
    setClipboard(QStringLiteral("before"));
    QTRY_COMPARE(clipboardText(), QStringLiteral("before"));
    quillbox.click(ctl::Select);
    QTRY_COMPARE_WITH_TIMEOUT(clipboardText(), QStringLiteral("five to keep"), 5000);
    setClipboard(QStringLiteral("before"));
    QTRY_COMPARE(clipboardText(), QStringLiteral("before"));
    quillbox.deliver(5);
    QTRY_COMPARE_WITH_TIMEOUT(clipboardText(), QStringLiteral("five to keep"), 5000);

    // Redone and saved: empty again.
    quillbox.selectLine(1);
    key(quillbox.window(), QStringLiteral("ctrl+y"));
    quillbox.click(ctl::Save);
    QTRY_VERIFY_WITH_TIMEOUT(readFile(set).contains(QStringLiteral("#05: empty")), 5000);
}

void TestX11Daily::lastSetComesBackAtTheNextStart()
{
    Program quillbox({{QStringLiteral("+Default.txt"), setText(QStringLiteral("text"))},
                      {QStringLiteral("Zoo.txt"), setText(QStringLiteral("zoo"), {{9, QStringLiteral("the zebra")}})}});
    QVERIFY2(!quillbox.window().isEmpty(), "the window did not appear");
    QVERIFY2(quillbox.ready(QStringLiteral("text 1")), "the window handed out nothing");
    QVERIFY(quillbox.findAndDeliver(QStringLiteral("zebra"), QStringLiteral("the zebra")));
    QVERIFY(quillbox.answer(QStringLiteral("y")));
    QTRY_VERIFY_WITH_TIMEOUT(!windowExists(BoxWindowName), 5000);
    QVERIFY2(quillbox.ready(QStringLiteral("zoo 1")), qPrintable(clipboardText()));
    // Escape in the find field: the snippet list shows again.
    quillbox.click(ctl::FindField);
    key(quillbox.window(), QStringLiteral("Escape"));

    // Changed, then closed: the save question answered Yes.
    quillbox.selectLine(2);
    key(quillbox.window(), QStringLiteral("Delete"));
    key(quillbox.window(), QStringLiteral("alt+F4"));
    QVERIFY2(quillbox.answer(QStringLiteral("y")), "the close did not ask to save the changed set");
    QVERIFY2(quillbox.quillbox->ended(), "the program did not end");
    QVERIFY(readFile(quillbox.setPath(QStringLiteral("Zoo.txt"))).contains(QStringLiteral("#02: empty")));

    // Started again: Zoo is the active set.
    quillbox.start();
    QVERIFY2(!quillbox.window().isEmpty(), "the window did not appear again");
    QVERIFY2(quillbox.ready(QStringLiteral("zoo 1")), qPrintable(clipboardText()));
}

void TestX11Daily::trayMenuCopiesASlot()
{
    const QString trayer = QStandardPaths::findExecutable(QStringLiteral("trayer"));
    if (trayer.isEmpty())
        QSKIP("no tray host (trayer) installed");
    // A tray at the screen's top right, there before the program starts.
    QProcess tray;
    tray.start(trayer, {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                        QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("request"),
                        QStringLiteral("--height"), QStringLiteral("32"), QStringLiteral("--SetDockType"),
                        QStringLiteral("true")});
    QVERIFY(tray.waitForStarted());
    const auto stopTray = qScopeGuard([&] {
        tray.kill();
        tray.waitForFinished();
    });
    QString trayWindow;
    QTRY_VERIFY_WITH_TIMEOUT(
        !(trayWindow = run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                       QStringLiteral("--pid"), QString::number(tray.processId())})
                           .section(QLatin1Char('\n'), 0, 0))
             .isEmpty(),
        10000);

    // Only slots 4 and 6 hold snippets: the menu lists the set, #04, #06, the option and Quit.
    QHash<int, QString> texts;
    for (int n = 1; n <= 51; ++n)
        texts.insert(n, QStringLiteral("empty"));
    texts[4] = QStringLiteral("tray four");
    texts[6] = QStringLiteral("tray six");
    Program quillbox({{QStringLiteral("+Default.txt"), setText(QString(), texts)}});
    QVERIFY2(!quillbox.window().isEmpty(), "the window did not appear");
    setClipboard(QStringLiteral("before"));
    QTRY_COMPARE(clipboardText(), QStringLiteral("before"));

    // The icon embedded in the tray: the tray widens to hold it.
    QTRY_VERIFY_WITH_TIMEOUT(clientOf(trayWindow).width() >= 16, 10000);
    const QPoint pid = clientOf(trayWindow).center();
    const auto windowsOfProgram = [&] {
        return run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                               QStringLiteral("--pid"),
                                               QString::number(quillbox.quillbox->process.processId())})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    };
    const QStringList before = windowsOfProgram();
    // Right click on the icon: its menu, a window of the program's that was not there before.
    QString menu;
    const auto menuShown = [&] {
        for (const QString& w : windowsOfProgram()) {
            if (!before.contains(w)) {
                menu = w;
                return true;
            }
        }
        return false;
    };
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 10000) {
        xdotool({QStringLiteral("mousemove"), QString::number(pid.x()), QString::number(pid.y()),
                 QStringLiteral("click"), QStringLiteral("3")});
        QElapsedTimer attempt;
        attempt.start();
        while (!menuShown() && attempt.elapsed() < 2000)
            QTest::qWait(100);
        if (!menu.isEmpty())
            break;
    }
    QVERIFY2(!menu.isEmpty(), "the tray icon showed no menu");
    // The pointer off the menu, then from the bottom up: Quit, the option, #06.
    xdotool({QStringLiteral("mousemove"), QStringLiteral("10"), QStringLiteral("700")});
    QTest::qWait(200);
    xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("Up"),
             QStringLiteral("Up"), QStringLiteral("Up"), QStringLiteral("Return")});
    QTRY_COMPARE_WITH_TIMEOUT(clipboardText(), QStringLiteral("tray six"), 5000);
    QVERIFY(quillbox.quillbox->process.state() == QProcess::Running);
}

QTEST_GUILESS_MAIN(TestX11Daily)
#include "test_x11_daily.moc"
