#include "delivery/OwnWindowEntry.h"

#include "platform/VirtualKeys.h"
#include "program/fake/FakeProgram.h"
#include "support/CopiedLines.h"

#include <QtTest>

namespace {

constexpr WindowId MainWindow = 1;
constexpr WindowId EntryWindow = 2;
constexpr WindowId Editor = 7;

const QString OldClipboard = QStringLiteral("old clipboard");
const QString OnClipboardOnly = QStringLiteral("The snippet is on the clipboard: press Ctrl+V.");
const QString FocusNotBack = QStringLiteral(
    "The focus did not go back to your editor, so nothing was pasted. The snippet is on the clipboard: "
    "press Ctrl+V in the editor.");
const QStringList PasteKeys = {QStringLiteral("paste keys")};

QString wrongInput(int number)
{
    return QStringLiteral(
               "Wrong keyboard input. Only numbers from 1 to 51 are allowed. The input number was : %1")
        .arg(number);
}

// The key behind a name in a key script: E Enter, Q Escape, X a letter, K the keypad's 2,
// S Shift, C Ctrl, A Alt, G AltGr, a digit its key on the main keyboard.
int scriptKey(const QString& name)
{
    static const QHash<QString, int> keys = {
        {"E", vk::Return}, {"Q", vk::Escape},  {"X", vk::OtherKey}, {"K", vk::Numpad0 + 2},
        {"S", vk::Shift},  {"C", vk::Control}, {"A", vk::Alt},     {"G", vk::AltGr},
    };
    if (name.size() == 1 && name[0].isDigit())
        return vk::Digit0 + name[0].digitValue();
    return keys.value(name, vk::OtherKey);
}

// A Wayland session as the desktop runs it: the editor has the focus; `quillbox --entry` opens
// the entry window, which takes it; when the window closes the desktop hands the focus back to
// the editor (unless a test says where it goes instead). Every slot holds its own text.
struct Desk {
    explicit Desk(PasteWay way = PasteWay::VirtualKeyboard, int delayTicks = 2)
    {
        ProgramParts& p = fp.parts;
        p.settings.AltGrDelayTicks = delayTicks;
        p.dialog.mainWindow = MainWindow;
        for (int n = 1; n <= SlotCount; ++n)
            p.snippets.setSlot(n, QStringLiteral("Snippet %1").arg(n));
        fp.input.seesEveryWindow = false;
        fp.input.paste = way;
        fp.input.ownWindow = MainWindow;
        fp.input.otherOwnWindows.insert(EntryWindow);
        fp.input.foreground = Editor;
        fp.input.addWindow(Editor);
        fp.clipboard.text = OldClipboard;
        fp.clipboard.selection = OldClipboard;
        p.ownWindowEntry.setChangeObserver([this](const NumberEntry& entry) {
            const bool open = entry.phase != EntryPhase::None;
            if (open && !windowOpen)
                fp.input.foreground = EntryWindow;
            else if (!open && windowOpen)
                fp.input.foreground = focusAfterClose;
            windowOpen = open;
            shown << entry;
        });
    }

    OwnWindowEntry& entry() { return fp.parts.ownWindowEntry; }
    // Other than the "copied #NN" line of each delivery.
    QStringList infoLines() { return otherThanCopied(fp.parts.reporter.info.lines()); }

    // Types a key script ("4 2", "S 4 E") into the entry window.
    void type(const QString& script)
    {
        for (const QString& name : script.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            entry().KeyDown(scriptKey(name));
    }
    // Lets time pass (the entry's clock, moved by hand); answers the platform calls made meanwhile.
    QStringList wait(int ms)
    {
        const int before = int(fp.input.calls.size());
        fp.monotonicClock.advanceBy(ms);
        return fp.input.calls.mid(before);
    }

    FakeProgram fp;
    WindowId focusAfterClose = Editor;
    bool windowOpen = false;
    QList<NumberEntry> shown; // what the entry window was told, in order
};

} // namespace

Q_DECLARE_METATYPE(PasteWay)

class TestOwnWindowEntry : public QObject {
    Q_OBJECT

private slots:
    void twoDigitsDeliverAtOnce();
    void caretGoesBackAfterThePaste();
    void keysInTheWindow_data();
    void keysInTheWindow();
    void oneDigitAtTheDelay();
    void noDigitAtTheDelayClosesTheWindow();
    void focusLostEndsTheEntry();
    void pasteWaitsForTheFocusToLeave_data();
    void pasteWaitsForTheFocusToLeave();
    void focusThatNeverLeavesPastesNothing();
    void newEntryDropsAWaitingPaste();
    void clipboardOnlySession();
    void keysOutsideAnEntryDoNothing();
};

void TestOwnWindowEntry::twoDigitsDeliverAtOnce()
{
    Desk desk;
    desk.entry().Start();
    QVERIFY(desk.windowOpen);
    QCOMPARE(desk.fp.input.foreground, EntryWindow);
    desk.type("1");
    QCOMPARE(desk.shown.size(), 2);
    QCOMPARE(desk.shown.last().phase, EntryPhase::AwaitSecondDigit);
    QCOMPARE(desk.shown.last().firstDigit, 1);

    desk.type("7");
    // On the clipboard and the selection at once, while the window still has the focus; no key
    // is sent to the entry window itself.
    QCOMPARE(desk.fp.clipboard.text, QStringLiteral("Snippet 17"));
    QCOMPARE(desk.fp.clipboard.selection, QStringLiteral("Snippet 17"));
    QVERIFY(!desk.entry().running());
    QVERIFY(desk.windowOpen);
    QVERIFY(desk.fp.input.calls.isEmpty());

    // The window closes, the focus goes back to the editor, and the paste follows, once.
    QCOMPARE(desk.wait(200), PasteKeys);
    QVERIFY(!desk.windowOpen);
    QVERIFY(!desk.entry().pasteWaiting());
    QVERIFY(desk.wait(50).isEmpty());
    QVERIFY(desk.infoLines().isEmpty());
}

void TestOwnWindowEntry::caretGoesBackAfterThePaste()
{
    Desk desk;
    desk.fp.parts.snippets.setSlot(17, QStringLiteral("<b>@@cursor@@</b>"));
    desk.entry().Start();
    desk.type("1 7");
    QCOMPARE(desk.fp.clipboard.text, QStringLiteral("<b></b>"));
    QVERIFY(desk.fp.input.calls.isEmpty());
    // Only once the paste keys went to the editor.
    QCOMPARE(desk.wait(200), PasteKeys + QStringList{"caret left 4"});
    // The next snippet has no mark: the paste alone.
    desk.entry().Start();
    desk.type("1 6");
    QCOMPARE(desk.wait(200), PasteKeys);
}

void TestOwnWindowEntry::keysInTheWindow_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("clipboard"); // afterwards
    QTest::addColumn<QStringList>("lines");
    const QStringList none;
    QTest::newRow("two digits") << "4 2"
                                << "Snippet 42" << none;
    QTest::newRow("leading zero") << "0 5"
                                  << "Snippet 5" << none;
    QTest::newRow("51") << "5 1"
                        << "Snippet 51" << none;
    QTest::newRow("one digit and Enter") << "4 E"
                                         << "Snippet 4" << none;
    QTest::newRow("modifiers between the digits") << "S 4 C A G 2"
                                                  << "Snippet 42" << none;
    QTest::newRow("number above 51") << "6 0" << OldClipboard << QStringList{wrongInput(60)};
    QTest::newRow("00") << "0 0" << OldClipboard << QStringList{wrongInput(0)};
    QTest::newRow("0 and Enter, no line selected") << "0 E" << OldClipboard << QStringList{wrongInput(0)};
    QTest::newRow("Enter first") << "E" << OldClipboard << none;
    QTest::newRow("Enter first, then digits") << "E 4 2" << OldClipboard << none;
    QTest::newRow("Escape") << "Q" << OldClipboard << none;
    QTest::newRow("one digit and Escape") << "4 Q" << OldClipboard << none;
    QTest::newRow("a letter") << "X" << OldClipboard << none;
    QTest::newRow("one digit and a letter") << "4 X 2" << OldClipboard << none;
    QTest::newRow("keypad digit") << "4 K" << OldClipboard << none;
}

void TestOwnWindowEntry::keysInTheWindow()
{
    QFETCH(QString, script);
    QFETCH(QString, clipboard);
    QFETCH(QStringList, lines);
    Desk desk;
    desk.entry().Start();
    desk.type(script);
    // Whatever the keys, the entry is over at once; the window closes within the hand-over.
    QVERIFY(!desk.entry().running());
    QCOMPARE(desk.fp.clipboard.text, clipboard);
    const bool delivered = clipboard != OldClipboard;
    if (!delivered)
        QVERIFY(!desk.windowOpen);
    QCOMPARE(desk.wait(200), delivered ? PasteKeys : QStringList{});
    QVERIFY(!desk.windowOpen);
    QCOMPARE(desk.fp.input.foreground, Editor);
    QCOMPARE(desk.infoLines(), lines);
}

void TestOwnWindowEntry::oneDigitAtTheDelay()
{
    Desk desk(PasteWay::VirtualKeyboard, /*delayTicks*/ 2); // one second
    desk.entry().Start();
    QVERIFY(desk.wait(600).isEmpty());
    desk.type("4");
    // The delay counts again from the digit: a second after the start the entry still runs.
    QVERIFY(desk.wait(600).isEmpty());
    QVERIFY(desk.entry().running());
    QVERIFY(desk.windowOpen);
    QCOMPARE(desk.fp.clipboard.text, OldClipboard);

    QCOMPARE(desk.wait(700), PasteKeys);
    QCOMPARE(desk.fp.clipboard.text, QStringLiteral("Snippet 4"));
    QVERIFY(!desk.windowOpen);
    QVERIFY(desk.infoLines().isEmpty());
}

void TestOwnWindowEntry::noDigitAtTheDelayClosesTheWindow()
{
    Desk desk(PasteWay::VirtualKeyboard, /*delayTicks*/ 1);
    desk.entry().Start();
    QVERIFY(desk.wait(800).isEmpty());
    QVERIFY(!desk.entry().running());
    QVERIFY(!desk.windowOpen);
    QCOMPARE(desk.fp.clipboard.text, OldClipboard);
    QVERIFY(desk.infoLines().isEmpty());
}

void TestOwnWindowEntry::focusLostEndsTheEntry()
{
    Desk desk;
    desk.entry().Start();
    desk.type("4");
    desk.entry().FocusLost();
    QVERIFY(!desk.entry().running());
    QVERIFY(!desk.windowOpen);
    // Digits that still reach the (closing) window start nothing.
    desk.type("2");
    QVERIFY(desk.wait(100).isEmpty());
    QCOMPARE(desk.fp.clipboard.text, OldClipboard);
    QVERIFY(desk.infoLines().isEmpty());
}

void TestOwnWindowEntry::pasteWaitsForTheFocusToLeave_data()
{
    QTest::addColumn<PasteWay>("way");
    QTest::addColumn<WindowId>("next");  // where the focus goes after staying with the program
    QTest::addColumn<bool>("inTransit"); // the window manager still hands it over
    QTest::addColumn<bool>("pastes");
    QTest::addColumn<QString>("line"); // said once the wait is over, when nothing was pasted
    const PasteWay compositor = PasteWay::VirtualKeyboard;
    const PasteWay portal = PasteWay::RemoteDesktop;
    const PasteWay x11 = PasteWay::X11Keys;
    QTest::newRow("to the editor") << compositor << Editor << false << true << QString();
    QTest::newRow("to a window XWayland does not know")
        << compositor << WindowId(0) << false << true << QString();
    QTest::newRow("to the program's main window")
        << compositor << MainWindow << false << false << FocusNotBack;
    QTest::newRow("portal, to a window XWayland does not know")
        << portal << WindowId(0) << false << true << QString();
    // A window manager that gives the focus to an X11 window names it active only once it took
    // it: keys sent meanwhile reach no window.
    QTest::newRow("portal, handed over to an X11 window")
        << portal << WindowId(0) << true << false << FocusNotBack;
    QTest::newRow("X11 keys, to an X11 editor") << x11 << Editor << false << true << QString();
    QTest::newRow("X11 keys, to a native program") << x11 << WindowId(0) << false << false << OnClipboardOnly;
    QTest::newRow("X11 keys, to the program's main window")
        << x11 << MainWindow << false << false << FocusNotBack;
}

void TestOwnWindowEntry::pasteWaitsForTheFocusToLeave()
{
    QFETCH(PasteWay, way);
    QFETCH(WindowId, next);
    QFETCH(bool, inTransit);
    QFETCH(bool, pastes);
    QFETCH(QString, line);
    Desk desk(way);
    desk.focusAfterClose = EntryWindow; // the desktop is slow to move the focus
    desk.entry().Start();
    desk.type("1 7");
    QVERIFY(desk.wait(150).isEmpty());
    QVERIFY(!desk.windowOpen);
    QVERIFY(desk.entry().pasteWaiting());

    desk.fp.input.foreground = next;
    desk.fp.input.inTransit = inTransit;
    QCOMPARE(desk.wait(100), pastes ? PasteKeys : QStringList{});
    QCOMPARE(desk.entry().pasteWaiting(), !pastes);
    QCOMPARE(desk.fp.clipboard.text, QStringLiteral("Snippet 17"));
    QVERIFY(desk.infoLines().isEmpty());
    // Kept from the paste, the user learns where the snippet is once the wait is over.
    if (!pastes) {
        QVERIFY(desk.wait(OwnWindowEntry::FocusWaitMilliseconds).isEmpty());
        QCOMPARE(desk.infoLines(), QStringList{line});
    }
}

void TestOwnWindowEntry::focusThatNeverLeavesPastesNothing()
{
    Desk desk;
    desk.focusAfterClose = MainWindow;
    desk.entry().Start();
    desk.type("1 7");
    QVERIFY(desk.wait(OwnWindowEntry::FocusWaitMilliseconds - 300).isEmpty());
    QVERIFY(desk.infoLines().isEmpty());
    QVERIFY(desk.wait(1000).isEmpty());
    QVERIFY(!desk.entry().pasteWaiting());
    // The snippet stays on the clipboard, and the user learns why nothing came and how to paste it.
    QCOMPARE(desk.infoLines(), QStringList{FocusNotBack});
    QCOMPARE(desk.fp.clipboard.text, QStringLiteral("Snippet 17"));
    // Focus reaching the editor later sends nothing.
    desk.fp.input.foreground = Editor;
    QVERIFY(desk.wait(100).isEmpty());
}

void TestOwnWindowEntry::newEntryDropsAWaitingPaste()
{
    Desk desk;
    desk.focusAfterClose = EntryWindow;
    desk.entry().Start();
    desk.type("1 7");
    QVERIFY(desk.wait(100).isEmpty());
    desk.focusAfterClose = Editor;
    desk.entry().Start();
    QVERIFY(desk.entry().running());
    QVERIFY(desk.windowOpen);
    QVERIFY(!desk.entry().pasteWaiting());
    desk.type("Q");
    QVERIFY(desk.wait(200).isEmpty());
    QVERIFY(desk.infoLines().isEmpty());

    desk.entry().Start();
    desk.type("2 3");
    QCOMPARE(desk.wait(200), PasteKeys);
    QCOMPARE(desk.fp.clipboard.text, QStringLiteral("Snippet 23"));
}

void TestOwnWindowEntry::clipboardOnlySession()
{
    Desk desk(PasteWay::None);
    desk.entry().Start();
    desk.type("1 7");
    // Nothing to wait for: the window closes at once and the line tells the user what to do.
    QVERIFY(!desk.windowOpen);
    QVERIFY(!desk.entry().pasteWaiting());
    QCOMPARE(desk.fp.clipboard.text, QStringLiteral("Snippet 17"));
    QCOMPARE(desk.fp.clipboard.selection, QStringLiteral("Snippet 17"));
    QCOMPARE(desk.infoLines(), QStringList{OnClipboardOnly});
    QVERIFY(desk.wait(200).isEmpty());

    // A cancelled or wrong entry puts nothing there and says nothing about the clipboard.
    desk.entry().Start();
    desk.type("Q");
    desk.entry().Start();
    desk.type("9 9");
    QCOMPARE(desk.infoLines(), QStringList({OnClipboardOnly, wrongInput(99)}));
    QVERIFY(desk.wait(100).isEmpty());
}

void TestOwnWindowEntry::keysOutsideAnEntryDoNothing()
{
    Desk desk;
    desk.type("4 2 E");
    QVERIFY(desk.shown.isEmpty());
    // Nor does a third digit typed while the delivered entry's window is still closing.
    desk.entry().Start();
    desk.type("4 2 3 E");
    QCOMPARE(desk.wait(200), PasteKeys);
    QCOMPARE(desk.fp.clipboard.text, QStringLiteral("Snippet 42"));
    QVERIFY(desk.infoLines().isEmpty());
}

QTEST_MAIN(TestOwnWindowEntry)
#include "test_own_window_entry.moc"
