#include "delivery/AltGrEntry.h"

#include "delivery/TickEngine.h"

#include "platform/VirtualKeys.h"
#include "platform/fake/FakeProgram.h"

#include <QtTest>

#include <memory>

namespace {

constexpr WindowId MainWindow = 1;
constexpr WindowId Editor = 7;
constexpr quint64 StartTick = 100;

const QString Recognized = QStringLiteral("AltGr button pressing recognized: 2024-03-05 14.07.09");
const QString CoversEditor = QStringLiteral(
    "Attention, the Quillbox window covers the editor window. Thus, snippet insertion is prevented. "
    "Please move one of the two windows accordingly.");
const QStringList PasteKeys = {QStringLiteral("key down VK_SHIFT"), QStringLiteral("key down VK_INSERT"),
                               QStringLiteral("key up VK_INSERT"), QStringLiteral("key up VK_SHIFT")};
const QStringList ClickOnInfoList = {QStringLiteral("move 10,600"), QStringLiteral("button down"),
                                     QStringLiteral("button up")};

QStringList clickAt(int x, int y)
{
    return {QStringLiteral("move %1,%2").arg(x).arg(y), QStringLiteral("button down"),
            QStringLiteral("button up")};
}

// The program's window at x 0..299 with its information list near the bottom; an editor in
// front of it, further right; every slot with its own text; something already on the clipboard.
struct Desk {
    Desk()
    {
        Program& p = fp.program;
        p.settings.AltGrOption = true;
        p.dialog.mainWindow = MainWindow;
        p.dialog.mainRect = ScreenRect{0, 0, 300, 800};
        p.dialog.infoListRect = ScreenRect{10, 600, 290, 780};
        p.engine.TickCount = StartTick;
        for (int n = 1; n <= SlotCount; ++n)
            p.snippets.setSlot(n, QStringLiteral("Snippet %1").arg(n));
        fp.input.ownWindow = MainWindow;
        fp.input.foreground = Editor;
        fp.input.active = Editor;
        fp.input.setWindow(Editor, ScreenRect{400, 300, 1200, 900});
        fp.clipboard.text = QStringLiteral("old clipboard");
    }

    Program& program() { return fp.program; }
    FakeInputPlatform& input() { return fp.input; }
    quint64 now() const { return fp.program.engine.TickCount; }

    // One tick's AltGr steps, or the whole tick; answers the platform calls made during it.
    QStringList tick()
    {
        const int before = int(fp.input.calls.size());
        if (wholeTick) {
            RunTick(fp.program);
        } else {
            ++fp.program.engine.TickCount;
            RunAltGrSteps(fp.program);
        }
        return fp.input.calls.mid(before);
    }
    // Ticks up to and including tick t; answers the calls made on the way.
    QStringList tickUntil(quint64 t)
    {
        QStringList calls;
        while (now() < t)
            calls += tick();
        return calls;
    }
    // A key held down across one tick, released afterwards.
    QStringList tickWithKeys(std::initializer_list<int> keys)
    {
        for (int k : keys)
            fp.input.press(k);
        const QStringList calls = tick();
        for (int k : keys)
            fp.input.release(k);
        return calls;
    }
    QStringList altGr() { return tickWithKeys({vk::Control, vk::Menu}); }
    QStringList digit(int d) { return tickWithKeys({vk::Digit0 + d}); }

    FakeProgram fp;
    bool wholeTick = false;
};

} // namespace

class TestAltGrEntry : public QObject {
    Q_OBJECT
private slots:
    void altGrTakesTheFocusAndClicksTheInfoList();
    void altGrRecognition_data();
    void altGrRecognition();
    void altIsAskedOnlyAfterCtrl();
    void heldAltGrStartsOneEntryOnly();
    void digitNotSeen_data();
    void digitNotSeen();
    void twoDigitsDownTogetherLowerFirst();
    void fortyTwoPastedIntoTheEditor();
    void secondDigitKeepsTheDeadline();
    void clickPoint_data();
    void clickPoint();
    void overlapClicksThePreviousPoint();
    void overlapWarningWithinTheBoxLimit_data();
    void overlapWarningWithinTheBoxLimit();
    void pasteTickDuringTheWarningComesBeforeTheClick();
    void fiftyOnePastedUnexpanded();
    void zeroDeliversTheSelectedLine();
    void noDigitReturnsTheFocusOnly();
    void rejectedNumberPastesTheOldClipboard();
    void programAlreadyInFront();
    void editorUnknownOrGone_data();
    void editorUnknownOrGone();
    void nextEntryAfterDelivery();
    void textsFollowTheLanguage();
    void optionOffTheTickIgnoresAltGr();
    void wholeTickRunsTheEntry();
    void optionOffMidEntryGivesTheFocusBack();
    void optionOffWithoutEntryDoesNothing();
    void optionOnUnavailableSaysSo_data();
    void optionOnUnavailableSaysSo();
    void optionOnAvailableAddsNoLine();
    void unavailablePlatformStepsDoNothing();
};

void TestAltGrEntry::altGrTakesTheFocusAndClicksTheInfoList()
{
    Desk desk;
    const QStringList calls = desk.altGr();
    QCOMPARE(calls, QStringList({"attach 7", "focus 7", "detach 7", "activate 1"}) + ClickOnInfoList);
    QCOMPARE(desk.program().info.lines(), QStringList{Recognized});
    QCOMPARE(desk.fp.clipboard.text, QStringLiteral("old clipboard"));
}

void TestAltGrEntry::altGrRecognition_data()
{
    // How each key reads at the tick: fresh (down and newly pressed), held (down, press
    // already reported), tapped (pressed and released between ticks), up.
    QTest::addColumn<QString>("ctrl");
    QTest::addColumn<QString>("alt");
    QTest::addColumn<bool>("starts");
    QTest::newRow("both fresh") << "fresh"
                                << "fresh" << true;
    QTest::newRow("ctrl alone") << "fresh"
                                << "up" << false;
    QTest::newRow("alt alone") << "up"
                               << "fresh" << false;
    QTest::newRow("alt held") << "fresh"
                              << "held" << false;
    QTest::newRow("ctrl held") << "held"
                               << "fresh" << false;
    QTest::newRow("both tapped") << "tapped"
                                 << "tapped" << false;
    QTest::newRow("ctrl tapped") << "tapped"
                                 << "fresh" << false;
}

void TestAltGrEntry::altGrRecognition()
{
    QFETCH(QString, ctrl);
    QFETCH(QString, alt);
    QFETCH(bool, starts);

    Desk desk;
    const auto set = [&](int key, const QString& how) {
        if (how == "fresh") {
            desk.input().press(key);
        } else if (how == "held") {
            desk.input().press(key);
            desk.input().asyncKeyState(key); // an earlier query took the press
        } else if (how == "tapped") {
            desk.input().tap(key);
        }
    };
    set(vk::Control, ctrl);
    set(vk::Menu, alt);

    const QStringList calls = desk.tick();
    QCOMPARE(calls.contains("activate 1"), starts);
    QCOMPARE(desk.program().info.lines().size(), starts ? 1 : 0);
}

void TestAltGrEntry::altIsAskedOnlyAfterCtrl()
{
    Desk desk;
    desk.input().press(vk::Menu); // Alt goes down first and stays down
    QVERIFY(desk.tick().isEmpty());
    // Ctrl follows: Alt's press was not asked for on the tick before, so it still counts.
    desk.input().press(vk::Control);
    QCOMPARE(desk.tick(), QStringList({"attach 7", "focus 7", "detach 7", "activate 1"}) + ClickOnInfoList);
}

void TestAltGrEntry::heldAltGrStartsOneEntryOnly()
{
    Desk desk;
    desk.input().press(vk::Control);
    desk.input().press(vk::Menu);
    const quint64 t0 = desk.now() + 1;
    desk.tickUntil(t0 + 99); // held throughout, through the deadline
    QCOMPARE(desk.program().info.lines(), QStringList{Recognized});
    // The next tick watches again, but the keys report no new press.
    QVERIFY(desk.tick().isEmpty());
}

void TestAltGrEntry::digitNotSeen_data()
{
    QTest::addColumn<bool>("held");
    QTest::newRow("tapped between ticks") << false;
    QTest::newRow("held since before") << true;
}

void TestAltGrEntry::digitNotSeen()
{
    QFETCH(bool, held);
    Desk desk;
    desk.altGr();
    const quint64 t0 = desk.now();
    if (held) {
        desk.input().press(vk::Digit0 + 4);
        desk.input().asyncKeyState(vk::Digit0 + 4);
    } else {
        desk.input().tap(vk::Digit0 + 4);
    }
    desk.tick();
    // No digit was taken: the entry ends at t0 + 99 with the focus returned and nothing else.
    const QStringList calls = desk.tickUntil(t0 + 100);
    QCOMPARE(calls, QStringList{"activate 7"} + clickAt(401, 301));
    QCOMPARE(desk.fp.clipboard.text, QStringLiteral("old clipboard"));
}

void TestAltGrEntry::twoDigitsDownTogetherLowerFirst()
{
    Desk desk;
    desk.altGr();
    desk.input().press(vk::Digit0 + 7);
    desk.input().press(vk::Digit0 + 2);
    desk.tick();
    const quint64 t1 = desk.now();
    // Both still down: 2 was asked and reported before, 7 was left unasked and is still new.
    desk.tick();
    desk.input().release(vk::Digit0 + 7);
    desk.input().release(vk::Digit0 + 2);
    desk.tickUntil(t1 + 99);
    QCOMPARE(desk.fp.clipboard.text, QStringLiteral("Snippet 27"));
}

void TestAltGrEntry::fortyTwoPastedIntoTheEditor()
{
    Desk desk;
    desk.program().snippets.setSlot(42, QStringLiteral("Invoice of @@d.m.yyyy@@"));
    desk.altGr();
    desk.tick();
    desk.digit(4);
    const quint64 t1 = desk.now();
    desk.digit(2);

    QVERIFY(desk.tickUntil(t1 + 98).isEmpty());
    QCOMPARE(desk.fp.clipboard.text, QStringLiteral("old clipboard"));

    QCOMPARE(desk.tick(), QStringList{"activate 7"} + clickAt(401, 301));
    QCOMPARE(desk.now(), t1 + 99);
    QCOMPARE(desk.fp.clipboard.text, QStringLiteral("Invoice of 05.03.2024"));

    QCOMPARE(desk.tick(), PasteKeys);
    QCOMPARE(desk.now(), t1 + 100);
    QVERIFY(desk.tick().isEmpty());
    QCOMPARE(desk.program().info.lines(), QStringList{Recognized});
    QVERIFY(desk.fp.boxes.boxes().isEmpty());
}

void TestAltGrEntry::secondDigitKeepsTheDeadline()
{
    Desk desk;
    desk.altGr();
    const quint64 t0 = desk.now();
    desk.tickUntil(t0 + 40);
    desk.digit(1); // the deadline moves to 99 ticks after the first digit
    const quint64 t1 = desk.now();
    QVERIFY(!desk.tickUntil(t0 + 99).contains("activate 7"));
    desk.tickUntil(t1 + 60);
    desk.digit(5); // the second digit leaves it where it is
    QVERIFY(desk.tickUntil(t1 + 98).isEmpty());
    QCOMPARE(desk.tick(), QStringList{"activate 7"} + clickAt(401, 301));
    QCOMPARE(desk.fp.clipboard.text, QStringLiteral("Snippet 15"));
    QCOMPARE(desk.tick(), PasteKeys);
}

void TestAltGrEntry::clickPoint_data()
{
    // The program's window ends at x 300 (exclusive), so its right edge R is 300.
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("right");
    QTest::addColumn<QPoint>("click");
    QTest::newRow("editor right of the window") << 400 << 1200 << QPoint(401, 301);
    QTest::newRow("editor starting just after R") << 301 << 900 << QPoint(302, 301);
    QTest::newRow("editor starting at R") << 300 << 900 << QPoint(899, 301);
    QTest::newRow("window inside the editor's span") << 0 << 1200 << QPoint(1199, 301);
    QTest::newRow("R two left of the editor's edge") << 0 << 302 << QPoint(301, 301);
    QTest::newRow("R one left of the editor's edge") << 0 << 301 << QPoint(0, 0);
    QTest::newRow("editor left of the window") << -800 << 200 << QPoint(0, 0);
}

void TestAltGrEntry::clickPoint()
{
    QFETCH(int, left);
    QFETCH(int, right);
    QFETCH(QPoint, click);

    Desk desk;
    desk.input().setWindow(Editor, ScreenRect{left, 300, right, 900});
    desk.altGr();
    desk.digit(3);
    const quint64 t1 = desk.now();
    const QStringList calls = desk.tickUntil(t1 + 99);
    QCOMPARE(calls, QStringList{"activate 7"} + clickAt(click.x(), click.y()));
    const bool covered = click == QPoint(0, 0);
    QCOMPARE(desk.fp.boxes.texts(), covered ? QStringList{CoversEditor} : QStringList{});
    QCOMPARE(desk.fp.clipboard.text, QStringLiteral("Snippet 3"));
    QCOMPARE(desk.tick(), PasteKeys);
}

void TestAltGrEntry::overlapClicksThePreviousPoint()
{
    Desk desk;
    desk.altGr();
    desk.digit(8);
    QCOMPARE(desk.tickUntil(desk.now() + 99), QStringList{"activate 7"} + clickAt(401, 301));
    QCOMPARE(desk.tick(), PasteKeys);

    // The user drags the editor under the program's window; the next entry warns and
    // clicks where the editor was clicked last time, which now is the program's own window.
    desk.input().setWindow(Editor, ScreenRect{100, 50, 280, 400});
    desk.input().foreground = Editor;
    desk.input().active = Editor;
    desk.altGr();
    desk.digit(9);
    const QStringList calls = desk.tickUntil(desk.now() + 99);
    QCOMPARE(calls, QStringList{"activate 7"} + clickAt(401, 301));
    QCOMPARE(desk.fp.boxes.texts(), QStringList{CoversEditor});
    QCOMPARE(desk.fp.clipboard.text, QStringLiteral("Snippet 9"));
}

void TestAltGrEntry::overlapWarningWithinTheBoxLimit_data()
{
    QTest::addColumn<int>("boxesBefore");
    QTest::addColumn<bool>("shown");
    QTest::newRow("first box of the run") << 0 << true;
    QTest::newRow("fifth box of the run") << 4 << true;
    QTest::newRow("sixth box of the run") << 5 << false;
    QTest::newRow("long past the limit") << 12 << false;
}

void TestAltGrEntry::overlapWarningWithinTheBoxLimit()
{
    QFETCH(int, boxesBefore);
    QFETCH(bool, shown);

    Desk desk;
    desk.program().ErrorBoxCount = boxesBefore;
    desk.input().setWindow(Editor, ScreenRect{-500, 0, 250, 700});
    desk.altGr();
    desk.digit(2);
    desk.digit(0);
    const QStringList calls = desk.tickUntil(desk.now() + 98);
    QCOMPARE(desk.fp.boxes.texts(), shown ? QStringList{CoversEditor} : QStringList{});
    // Shown or not, the click goes to the previous point, here none: the screen's corner.
    QCOMPARE(calls, QStringList{"activate 7"} + clickAt(0, 0));
    QCOMPARE(desk.fp.clipboard.text, QStringLiteral("Snippet 20"));
    QCOMPARE(desk.tick(), PasteKeys);
}

void TestAltGrEntry::pasteTickDuringTheWarningComesBeforeTheClick()
{
    Desk desk;
    desk.input().setWindow(Editor, ScreenRect{0, 0, 250, 700});
    // The box runs its own event loop: the next tick comes while it is open.
    desk.fp.boxes.whileOpen = [&desk] { desk.tick(); };
    desk.altGr();
    desk.digit(1);
    desk.digit(1);
    const QStringList calls = desk.tickUntil(desk.now() + 98);
    // Shift+Insert goes out once, on the paste tick that ran while the box was open.
    QCOMPARE(calls, QStringList{"activate 7"} + PasteKeys + clickAt(0, 0));
    QCOMPARE(desk.fp.boxes.texts(), QStringList{CoversEditor});
    QCOMPARE(desk.fp.clipboard.text, QStringLiteral("Snippet 11"));
    desk.fp.boxes.whileOpen = nullptr;
    QVERIFY(desk.tickUntil(desk.now() + 5).isEmpty());
}

void TestAltGrEntry::fiftyOnePastedUnexpanded()
{
    Desk desk;
    desk.program().snippets.setSlot(51, QStringLiteral("Invoice of @@d.m.yyyy@@"));
    desk.altGr();
    desk.digit(5);
    const quint64 t1 = desk.now();
    desk.digit(1);
    desk.tickUntil(t1 + 99);
    QCOMPARE(desk.fp.clipboard.text, QStringLiteral("Invoice of @@d.m.yyyy@@"));
    QCOMPARE(desk.tick(), PasteKeys);
}

void TestAltGrEntry::zeroDeliversTheSelectedLine()
{
    Desk desk;
    desk.program().snippets.setSlot(2, QStringLiteral("Due @@d.m.yyyy@@"));
    desk.fp.list.lines = {QStringLiteral("Default:"), QStringLiteral("#01: Snippet 1"),
                          QStringLiteral("#02: Due @@d.m.yyyy@@")};
    desk.fp.list.selected = 2;
    desk.altGr();
    desk.digit(0);
    const quint64 t1 = desk.now();
    QCOMPARE(desk.tickUntil(t1 + 99), QStringList{"activate 7"} + clickAt(401, 301));
    QCOMPARE(desk.fp.clipboard.text, QStringLiteral("Due 05.03.2024"));
    QCOMPARE(desk.tick(), PasteKeys);
}

void TestAltGrEntry::noDigitReturnsTheFocusOnly()
{
    Desk desk;
    desk.altGr();
    const quint64 t0 = desk.now();
    QVERIFY(desk.tickUntil(t0 + 98).isEmpty());
    QCOMPARE(desk.tick(), QStringList{"activate 7"} + clickAt(401, 301));
    QVERIFY(desk.tickUntil(t0 + 150).isEmpty());
    QCOMPARE(desk.fp.clipboard.text, QStringLiteral("old clipboard"));
    QCOMPARE(desk.fp.clipboard.puts, 0);
    QCOMPARE(desk.program().info.lines(), QStringList{Recognized});
}

void TestAltGrEntry::rejectedNumberPastesTheOldClipboard()
{
    Desk desk;
    desk.altGr();
    desk.digit(9);
    const quint64 t1 = desk.now();
    desk.digit(9);
    QCOMPARE(desk.tickUntil(t1 + 99), QStringList{"activate 7"} + clickAt(401, 301));
    QCOMPARE(desk.program().info.lines(),
             QStringList({Recognized, "Wrong keyboard input. Only numbers from 1 to 51 are allowed. "
                                      "The input number was : 99"}));
    QCOMPARE(desk.fp.clipboard.puts, 0);
    QCOMPARE(desk.tick(), PasteKeys);
    QCOMPARE(desk.fp.clipboard.text, QStringLiteral("old clipboard"));
}

void TestAltGrEntry::programAlreadyInFront()
{
    Desk desk;
    desk.input().foreground = MainWindow;
    desk.input().active = MainWindow;
    QCOMPARE(desk.altGr(), QStringList{"activate 1"});
    desk.digit(3);
    const quint64 t1 = desk.now();
    desk.digit(3);
    QVERIFY(desk.tickUntil(t1 + 150).isEmpty());
    QCOMPARE(desk.fp.clipboard.text, QStringLiteral("Snippet 33"));
    QVERIFY(desk.program().info.lines().isEmpty());
}

void TestAltGrEntry::editorUnknownOrGone_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QStringList>("startCalls");
    const QStringList activate{"activate 1"};
    QTest::newRow("closed before the deadline")
        << "closed" << QStringList({"attach 7", "focus 7", "detach 7"}) + activate + ClickOnInfoList;
    QTest::newRow("attaching fails") << "no attach" << QStringList{"attach 7"} + activate + ClickOnInfoList;
    QTest::newRow("nothing in front") << "no foreground" << activate + ClickOnInfoList;
}

void TestAltGrEntry::editorUnknownOrGone()
{
    QFETCH(QString, how);
    QFETCH(QStringList, startCalls);

    Desk desk;
    if (how == "no attach")
        desk.input().attachSucceeds = false;
    if (how == "no foreground")
        desk.input().foreground = 0;
    QCOMPARE(desk.altGr(), startCalls);
    desk.digit(4);
    const quint64 t1 = desk.now();
    desk.digit(2);
    if (how == "closed")
        desk.input().closeWindow(Editor);
    // The activation goes back; there is nowhere to click and so nothing is pasted.
    QCOMPARE(desk.tickUntil(t1 + 150), QStringList{"activate 7"});
    QCOMPARE(desk.fp.clipboard.text, QStringLiteral("Snippet 42"));
    QVERIFY(desk.fp.boxes.boxes().isEmpty());
}

void TestAltGrEntry::nextEntryAfterDelivery()
{
    Desk desk;
    desk.altGr();
    desk.digit(6);
    desk.tickUntil(desk.now() + 100);
    QCOMPARE(desk.fp.clipboard.text, QStringLiteral("Snippet 6"));

    desk.input().foreground = Editor;
    desk.input().active = Editor;
    QCOMPARE(desk.altGr(), QStringList({"attach 7", "focus 7", "detach 7", "activate 1"}) + ClickOnInfoList);
    desk.digit(1);
    const quint64 t1 = desk.now();
    desk.digit(9);
    desk.tickUntil(t1 + 99);
    QCOMPARE(desk.fp.clipboard.text, QStringLiteral("Snippet 19"));
    QCOMPARE(desk.program().info.lines(), QStringList({Recognized, Recognized}));
}

void TestAltGrEntry::textsFollowTheLanguage()
{
    Desk desk;
    desk.program().texts.ToggleLanguage();
    desk.input().setWindow(Editor, ScreenRect{0, 0, 250, 700});
    desk.altGr();
    desk.tickUntil(desk.now() + 99);
    QCOMPARE(desk.program().info.lines(),
             QStringList{QStringLiteral("Drücken des AltGr Buttons erkannt: 2024-03-05 14.07.09")});
    QCOMPARE(desk.fp.boxes.texts(),
             QStringList{QStringLiteral("Achtung, das Quillbox Fenster überdeckt das Editor Fenster. Dadurch "
                                        "wird das Einfügen von Textausschnitten verhindert. Bitte eines der "
                                        "beiden Fenster entsprechend verschieben.")});
}

void TestAltGrEntry::optionOffTheTickIgnoresAltGr()
{
    Desk desk;
    desk.wholeTick = true;
    desk.program().settings.AltGrOption = false;
    desk.altGr();
    desk.digit(4);
    desk.digit(2);
    QVERIFY(desk.tickUntil(StartTick + 250).isEmpty());
    QVERIFY(desk.input().calls.isEmpty());
    QVERIFY(desk.program().info.lines().isEmpty());
    QCOMPARE(desk.fp.clipboard.text, QStringLiteral("old clipboard"));
}

void TestAltGrEntry::wholeTickRunsTheEntry()
{
    Desk desk;
    desk.wholeTick = true;
    QCOMPARE(desk.altGr(), QStringList({"attach 7", "focus 7", "detach 7", "activate 1"}) + ClickOnInfoList);
    desk.digit(4);
    const quint64 t1 = desk.now();
    desk.digit(2);
    QVERIFY(desk.tickUntil(t1 + 98).isEmpty());
    QCOMPARE(desk.tick(), QStringList{"activate 7"} + clickAt(401, 301));
    QCOMPARE(desk.fp.clipboard.text, QStringLiteral("Snippet 42"));
    QCOMPARE(desk.tick(), PasteKeys);
    QCOMPARE(desk.now(), t1 + 100);
}

void TestAltGrEntry::optionOffMidEntryGivesTheFocusBack()
{
    Desk desk;
    desk.altGr();
    desk.digit(4);
    const quint64 t1 = desk.now();
    desk.tick();

    const int before = int(desk.input().calls.size());
    desk.program().settings.AltGrOption = false;
    AltGrOptionChanged(desk.program(), false);
    QCOMPARE(desk.input().calls.mid(before), QStringList{"activate 7"});

    // On again before the old deadline: the entry is gone, no digit completes it, nothing is
    // delivered, clicked or pasted, and the focus is not given back a second time.
    desk.program().settings.AltGrOption = true;
    AltGrOptionChanged(desk.program(), true);
    desk.input().foreground = Editor;
    desk.input().active = Editor;
    desk.digit(2);
    QVERIFY(desk.tickUntil(t1 + 150).isEmpty());
    QCOMPARE(desk.fp.clipboard.text, QStringLiteral("old clipboard"));
    QCOMPARE(desk.program().info.lines(), QStringList{Recognized});

    // AltGr is watched again.
    QCOMPARE(desk.altGr(), QStringList({"attach 7", "focus 7", "detach 7", "activate 1"}) + ClickOnInfoList);
}

void TestAltGrEntry::optionOffWithoutEntryDoesNothing()
{
    Desk desk;
    desk.input().foreground = MainWindow;
    desk.input().active = MainWindow;
    desk.altGr(); // an entry without a taken focus
    const int before = int(desk.input().calls.size());
    AltGrOptionChanged(desk.program(), false);
    AltGrOptionChanged(desk.program(), false);
    QCOMPARE(desk.input().calls.mid(before), QStringList{});
    desk.digit(5);
    desk.tickUntil(desk.now() + 120);
    QCOMPARE(desk.fp.clipboard.text, QStringLiteral("old clipboard"));
}

void TestAltGrEntry::optionOnUnavailableSaysSo_data()
{
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("line");
    QTest::newRow("the platform's reason")
        << "No X display: global keys and synthesised input are unavailable."
        << "No X display: global keys and synthesised input are unavailable.";
    QTest::newRow("no reason given")
        << ""
        << "AltGr entry is not available in this session: global keys cannot be read.";
    QTest::newRow("blank reason")
        << "  "
        << "AltGr entry is not available in this session: global keys cannot be read.";
}

void TestAltGrEntry::optionOnUnavailableSaysSo()
{
    QFETCH(QString, reason);
    QFETCH(QString, line);
    Desk desk;
    desk.input().isAvailable = false;
    desk.input().reason = reason;
    AltGrOptionChanged(desk.program(), true);
    QCOMPARE(desk.program().info.lines(), QStringList{line});
    QVERIFY(desk.input().calls.isEmpty());
}

void TestAltGrEntry::optionOnAvailableAddsNoLine()
{
    Desk desk;
    AltGrOptionChanged(desk.program(), true);
    QVERIFY(desk.program().info.lines().isEmpty());
    QVERIFY(desk.input().calls.isEmpty());
}

void TestAltGrEntry::unavailablePlatformStepsDoNothing()
{
    Desk desk;
    desk.input().isAvailable = false;
    desk.input().press(vk::Control);
    desk.input().press(vk::Menu);
    desk.input().press(vk::Digit0 + 4);
    QVERIFY(desk.tickUntil(StartTick + 250).isEmpty());
    QVERIFY(desk.program().info.lines().isEmpty());
    QCOMPARE(desk.fp.clipboard.text, QStringLiteral("old clipboard"));
    QVERIFY(desk.fp.boxes.boxes().isEmpty());
}

QTEST_GUILESS_MAIN(TestAltGrEntry)
#include "test_altgr_entry.moc"
