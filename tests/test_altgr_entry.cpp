/*
 * Tries the entry of a snippet number after an AltGr tap, from the tap to the paste into the
 * editor in front, against a fake program and a fake input platform. A test types a key script
 * into the platform, lets the entry act on it either at once or on a tick, and compares the
 * platform calls recorded meanwhile, the clipboard and the information lines. Time is counted in
 * ticks that the test runs itself, so deadlines are exact and nothing waits for a real clock. Keys
 * typed into the platform have no effect until keysArrived() or a tick looks at them.
 */
#include "delivery/AltGrEntry.h"

#include "window/TickEngine.h"

#include "platform/VirtualKeys.h"
#include "program/fake/FakeProgram.h"
#include "support/CopiedLines.h"

#include <QtTest>

#include <memory>

namespace {

constexpr WindowId MainWindow = 1;
constexpr WindowId Editor = 7;
// The tick number at which a Desk starts. Expected times are given relative to it or to now().
constexpr quint64 StartTick = 100;

// The time is the fake clock's, so two entries in one test give this same line twice.
const QString Recognized = QStringLiteral("AltGr button pressing recognized: 2024-03-05 14.07.09");
const QString KeyboardHeldElsewhere = QStringLiteral(
    "No entry started: another program holds the keyboard (an open menu, say). Close it, then tap again.");
const QString FocusMoved = QStringLiteral("The snippet was not pasted: another window has the focus now.");
// The platform's record of a call, not of its success: a refused grab is listed too.
const QStringList Grab = {QStringLiteral("grab keyboard")};
// The order matters: while the keyboard is still grabbed, the paste keys would not reach the
// editor.
const QStringList ReleaseAndPaste = {QStringLiteral("release keyboard"), QStringLiteral("paste keys")};
const QStringList Release = {QStringLiteral("release keyboard")};

// The key behind a name in a key script: G AltGr, C Ctrl, A Alt, S Shift, E Enter, Q Escape, X any
// other key (a letter), K the keypad's 4, a digit its key on the main keyboard.
int scriptKey(const QString& name)
{
    if (name == "G")
        return vk::AltGr;
    if (name == "C")
        return vk::Control;
    if (name == "A")
        return vk::Alt;
    if (name == "S")
        return vk::Shift;
    if (name == "E")
        return vk::Return;
    if (name == "Q")
        return vk::Escape;
    if (name == "K")
        return vk::Numpad0 + 4;
    // Just a single digit names a main-row key: "7" becomes vk::Digit0 + 7. The keypad has its own
    // name, K, because the entry treats its digits as ordinary keys.
    if (name.size() == 1 && name[0].isDigit())
        return vk::Digit0 + name[0].digitValue();
    // Every name not listed above ends here, so X and Y in a script are the same key to the
    // platform, shown as 0xff when it is replayed.
    return vk::OtherKey;
}

// The program's window at x 0..299 with its information list near the bottom; an editor in
// front of it, further right; every slot with its own text; something already on the clipboard.
struct Desk {
    // m_now is declared last, but its initializer has run before this body starts, so the tick
    // made at the end is number StartTick.
    Desk()
    {
        ProgramParts& p = fp.parts;
        p.settings.AltGrOption = true;
        p.dialog.mainWindow = MainWindow;
        // A text of its own for each slot makes the clipboard tell which number was understood: 42
        // leaves "Snippet 42".
        for (int n = 1; n <= SlotCount; ++n)
            p.snippets.setSlot(n, QStringLiteral("Snippet %1").arg(n));
        fp.input.ownWindow = MainWindow;
        fp.input.foreground = Editor;
        fp.input.addWindow(Editor);
        // Tests that expect no delivery check that this text is still there.
        fp.clipboard.text = QStringLiteral("old clipboard");
        p.altGrEntry.RunAltGrSteps(m_now, MainWindow); // the tick before the test begins
    }

    ProgramParts& parts() { return fp.parts; }
    FakeInputPlatform& input() { return fp.input; }
    // Two counts exist: m_now for the AltGr steps alone, and the engine's own, which starts at 0,
    // for whole ticks. After three whole ticks the answer is 103. wholeTick has to be set before
    // the first tick() of a test, or the two counts drift apart.
    quint64 now() const { return wholeTick ? StartTick + fp.parts.tick.TickCount() : m_now; }

    // One tick's AltGr steps, or the whole tick; answers the platform calls made during it.
    // The window manager's answers come from the event loop: settle() lets them in.
    QStringList tick()
    {
        // The list of calls grows over the whole test; remembering its length first lets the part
        // from there on be answered.
        const int before = int(fp.input.calls.size());
        if (wholeTick)
            fp.parts.tick.RunTick();
        else
            fp.parts.altGrEntry.RunAltGrSteps(++m_now, MainWindow);
        return fp.input.calls.mid(before);
    }
    // Runs what is due on the event loop (a granted activation and what follows it); answers the
    // platform calls made meanwhile.
    QStringList settle()
    {
        const int before = int(fp.input.calls.size());
        QCoreApplication::processEvents();
        // A second pass, for what the first one has put on the event loop.
        QCoreApplication::processEvents();
        return fp.input.calls.mid(before);
    }
    // Ticks up to and including tick t; answers the calls made on the way.
    QStringList tickUntil(quint64 t)
    {
        QStringList calls;
        // Tests the time before each tick: from 100, tickUntil(120) runs twenty ticks, and a time
        // already reached runs none. The calls of all the ticks are joined, so an empty answer
        // means that none of them did anything.
        while (now() < t)
            calls += tick();
        return calls;
    }
    // Types a key script: "G+ 7+ 7- G-" is AltGr held while 7 is typed; "4r" is an auto-repeat
    // of a held 4; "B" a pointer button.
    void type(const QString& script)
    {
        // Puts the keys into the platform without letting the entry act on them; typeNow() and
        // typeAndTick() do that afterwards.
        for (const QString& step : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            // A pointer button has no press or release sign, so it is taken out before the step is
            // split into name and sign.
            if (step == "B") {
                fp.input.click();
                continue;
            }
            // "G+" splits into the name "G" and the sign '+'. A sign other than '+' or '-' counts
            // as an auto-repeat.
            const int key = scriptKey(step.chopped(1));
            switch (step.back().toLatin1()) {
            case '+':
                fp.input.press(key);
                break;
            case '-':
                fp.input.release(key);
                break;
            default:
                fp.input.repeat(key);
                break;
            }
        }
    }
    // The script typed, then one tick.
    QStringList typeAndTick(const QString& script)
    {
        type(script);
        return tick();
    }
    // The script typed and acted on as it arrives, between two ticks.
    QStringList typeNow(const QString& script)
    {
        const int before = int(fp.input.calls.size());
        type(script);
        // Hands the keys over without a tick, so now() stays as it is and a deadline can be
        // counted exactly from a digit typed this way.
        fp.input.keysArrived();
        return fp.input.calls.mid(before);
    }
    // Both press and release are needed, as the entry starts on the release.
    QStringList altGr() { return typeNow(QStringLiteral("G+ G-")); }
    // The argument fills both places: 4 gives "4+ 4-". It must be 0 to 9, since scriptKey() takes
    // a longer name for an ordinary key.
    QStringList digit(int d) { return typeNow(QStringLiteral("%1+ %1-").arg(d)); }

    FakeProgram fp;
    // False runs the AltGr steps directly, whatever the option says. True goes through the
    // TickEngine, for tests in which the tick itself decides whether the steps run or the lamp
    // matters.
    bool wholeTick = false;

private:
    quint64 m_now = StartTick;
};

} // namespace

// Qt Test runs each private slot as a test; a slot ending in _data supplies the rows for the one
// named without the ending, which then runs once per row. Every test builds a Desk of its own, so
// the ticks begin at StartTick again and an entry left waiting at the end of one test does not
// reach the next.
class TestAltGrEntry : public QObject {
    Q_OBJECT
private slots:
    void tapTakesTheKeyboardAndLeavesTheFocus();
    void modifierTap_data();
    void modifierTap();
    void tapSpanningATickStartsOnRelease();
    void longHeldAltGrStartsOneEntry();
    void typingAroundATapCountsOnlyAfterIt();
    void digitsAsTyped_data();
    void digitsAsTyped();
    void keysBetweenTicksAreActedOnAtOnce();
    void fortyTwoPastedIntoTheEditor();
    void userClipboardComesBackOnceFetched_data();
    void userClipboardComesBackOnceFetched();
    void caretGoesBackToTheCursorMark_data();
    void caretGoesBackToTheCursorMark();
    void caretKeysOnlyAfterAPaste();
    void enterDeliversOneDigit();
    void endedWithoutAPaste_data();
    void endedWithoutAPaste();
    void otherKeysArePassedOn_data();
    void otherKeysArePassedOn();
    void keysStillDownHoldTheKeyboardUntilTheyAreUp();
    void editorLosingTheFocusEndsTheEntry();
    void focusMovedBeforeThePaste();
    void rejectedNumbersPasteNothing_data();
    void rejectedNumbersPasteNothing();
    void fiftyOnePastedUnexpanded();
    void zeroDeliversTheSelectedLine();
    void oneDigitKeepsTheDeadline();
    void delayFromTheSettings();
    void nextEntryAfterDelivery();
    void refusedClipboardPastesNothing();
    void entryStartedWhileABoxIsOpenSurvivesIt();
    void programAlreadyInFront();
    void keyboardHeldElsewhereStartsNoEntry();
    void textsFollowTheLanguage();
    void entryOnRequest();
    void lampShowsTheEntry();
    void optionOffTheTickIgnoresAltGr();
    void keysTypedWhileOffStartNothing();
    void wholeTickRunsTheEntry();
    void optionOffMidEntryGivesTheKeyboardBack();
    void optionOnUnavailableSaysSo_data();
    void optionOnUnavailableSaysSo();
    void optionOnAvailableAddsNoLine();
    void unavailablePlatformStepsDoNothing();
};

void TestAltGrEntry::tapTakesTheKeyboardAndLeavesTheFocus()
{
    Desk desk;
    // Nothing is clicked, no window is asked to the front: the editor keeps the focus.
    QCOMPARE(desk.altGr(), Grab);
    QVERIFY(desk.input().grabbed);
    // The paste goes to the window in front, so a tap that moved the focus would lose its target.
    QCOMPARE(desk.input().foreground, Editor);
    QCOMPARE(otherThanCopied(desk.parts().reporter.info.lines()), QStringList{Recognized});
    QCOMPARE(desk.fp.clipboard.text, QStringLiteral("old clipboard"));
    QVERIFY(desk.parts().altGrEntry.entryRunning());
}

// The rule behind the rows: AltGr, or Ctrl and Alt down at the same time, must be pressed and let
// go with no other key pressed or repeating and no pointer button in between. The order in which
// Ctrl and Alt come up does not matter.
void TestAltGrEntry::modifierTap_data()
{
    QTest::addColumn<QString>("script"); // typed between two ticks
    QTest::addColumn<bool>("starts");
    QTest::newRow("AltGr tapped") << "G+ G-" << true;
    QTest::newRow("Ctrl and Alt tapped together") << "C+ A+ A- C-" << true;
    QTest::newRow("Ctrl and Alt, released in press order") << "A+ C+ A- C-" << true;
    QTest::newRow("AltGr's own auto-repeat") << "G+ Gr Gr Gr G-" << true;
    // The letter went down before AltGr, so its release alone does not make this a shortcut. Its
    // auto-repeat would, as a later row shows.
    QTest::newRow("a letter released under AltGr") << "X+ G+ X- G-" << true;
    QTest::newRow("Ctrl alone") << "C+ C-" << false;
    QTest::newRow("Alt alone") << "A+ A-" << false;
    QTest::newRow("Ctrl, then Alt") << "C+ C- A+ A-" << false;
    QTest::newRow("AltGr+Q") << "G+ X+ X- G-" << false;
    QTest::newRow("AltGr+7") << "G+ 7+ 7- G-" << false;
    QTest::newRow("AltGr+keypad 4") << "G+ K+ K- G-" << false;
    QTest::newRow("Ctrl+Alt+T") << "C+ A+ X+ X- A- C-" << false;
    // X went down while both modifiers were held, which spoils the tap even though Alt comes up
    // before the letter does.
    QTest::newRow("Ctrl+Alt+T, Alt let go first") << "C+ A+ X+ A- X- C-" << false;
    QTest::newRow("AltGr+Shift") << "G+ S+ S- G-" << false;
    QTest::newRow("a held letter repeating under AltGr") << "X+ G+ Xr G- X-" << false;
    QTest::newRow("AltGr still down") << "G+" << false;
    // Without a press that was seen, a release is no tap.
    QTest::newRow("release of an AltGr held since before") << "G-" << false;
    QTest::newRow("Ctrl+Alt+click") << "C+ A+ B A- C-" << false;
    // The wheel reaches the program as pointer button presses, so the script uses B for it.
    QTest::newRow("AltGr held while the wheel turns") << "G+ B B B G-" << false;
}

void TestAltGrEntry::modifierTap()
{
    QFETCH(QString, script);
    QFETCH(bool, starts);
    Desk desk;
    QCOMPARE(desk.typeNow(script), starts ? Grab : QStringList{});
    QCOMPARE(otherThanCopied(desk.parts().reporter.info.lines()), starts ? QStringList{Recognized} : QStringList{});
    // Nothing is taken from the user's typing: digits typed next are the editor's.
    if (!starts) {
        QVERIFY(desk.typeNow("1+ 1- 2+ 2-").isEmpty());
        // 250 ticks is far beyond the 99-tick deadline, so an entry started by mistake would have
        // run out and given the keyboard back within this time.
        QVERIFY(desk.tickUntil(StartTick + 250).isEmpty());
        QCOMPARE(desk.fp.clipboard.text, QStringLiteral("old clipboard"));
    }
}

// The press is remembered from tick to tick. AltGr goes down in one tick, a second one passes with
// nothing typed, and the release seen in the third starts the entry.
void TestAltGrEntry::tapSpanningATickStartsOnRelease()
{
    Desk desk;
    QVERIFY(desk.typeAndTick("G+").isEmpty());
    QVERIFY(desk.tick().isEmpty());
    QCOMPARE(desk.typeAndTick("G-"), Grab);
}

void TestAltGrEntry::longHeldAltGrStartsOneEntry()
{
    Desk desk;
    desk.type("G+");
    desk.tickUntil(StartTick + 20);
    desk.type("Gr Gr Gr");
    QVERIFY(desk.tickUntil(StartTick + 40).isEmpty());
    QCOMPARE(desk.typeAndTick("G-"), Grab);
    // These ticks stay well below the 99-tick deadline, so the silence means that no second entry
    // has begun, not that the first one has run out.
    QVERIFY(desk.tickUntil(StartTick + 60).isEmpty());
    QCOMPARE(otherThanCopied(desk.parts().reporter.info.lines()), QStringList{Recognized});
}

void TestAltGrEntry::typingAroundATapCountsOnlyAfterIt()
{
    Desk desk;
    // "12", the tap, then "4" and "2", all at once: the digits before the tap are ordinary
    // typing, the two after it are the number.
    QCOMPARE(desk.typeNow("1+ 1- 2+ 2- G+ G- 4+ 4- 2+ 2-"), Grab + ReleaseAndPaste);
    // Had the digits before the tap counted, this would be "Snippet 12".
    QCOMPARE(desk.fp.clipboard.text, QStringLiteral("Snippet 42"));
    QVERIFY(desk.tickUntil(StartTick + 150).isEmpty());
}

// A second digit completes the number at once, the first being the tens: 3 then 1 is 31. A single
// digit has to wait for the deadline, because another may follow. Digits count when they go down,
// so a key still held is already part of the number.
void TestAltGrEntry::digitsAsTyped_data()
{
    QTest::addColumn<QString>("script"); // typed after the entry started
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<bool>("atOnce"); // delivered as typed, not after the entry delay

    QTest::newRow("two digits") << "4+ 4- 2+ 2-"
                                << "Snippet 42" << true;
    QTest::newRow("in the order typed, not by value") << "3+ 3- 1+ 1-"
                                                      << "Snippet 31" << true;
    // The 5 goes down before the 1 comes up; counted by their presses the digits are 1, 5.
    QTest::newRow("overlapping presses") << "1+ 5+ 1- 5-"
                                         << "Snippet 15" << true;
    // Shift alone must not end the entry, because an AZERTY keyboard needs it for the digits of
    // the main row.
    QTest::newRow("Shift for the digits (AZERTY)") << "S+ 2+ 2- 3+ 3- S-"
                                                   << "Snippet 23" << true;
    QTest::newRow("one quick tap") << "7+ 7-"
                                   << "Snippet 7" << false;
    QTest::newRow("one digit, still down") << "7+"
                                           << "Snippet 7" << false;
    // If a repeat counted as a digit, the first one would make 44 and deliver the wrong slot at
    // once.
    QTest::newRow("auto-repeat adds no digit") << "4+ 4r 4r 4r 4-"
                                               << "Snippet 4" << false;
}

void TestAltGrEntry::digitsAsTyped()
{
    QFETCH(QString, script);
    QFETCH(QString, clipboard);
    QFETCH(bool, atOnce);
    Desk desk;
    desk.altGr();
    const QStringList calls = desk.typeNow(script);
    if (atOnce) {
        QCOMPARE(calls, ReleaseAndPaste);
        QCOMPARE(desk.fp.clipboard.text, clipboard);
        // The primary selection gets the snippet as well, so a paste from either finds the same
        // text.
        QCOMPARE(desk.fp.clipboard.selection, clipboard);
        QVERIFY(!desk.input().grabbed);
        return;
    }
    QVERIFY(calls.isEmpty());
    const quint64 t1 = desk.now();
    // With the digit typed at tick 100, ticks 101 to 198 stay quiet and tick 199 pastes.
    QVERIFY(desk.tickUntil(t1 + 98).isEmpty());
    QCOMPARE(desk.fp.clipboard.text, QStringLiteral("old clipboard"));
    QCOMPARE(desk.tick(), ReleaseAndPaste);
    QCOMPARE(desk.fp.clipboard.text, clipboard);
}

void TestAltGrEntry::keysBetweenTicksAreActedOnAtOnce()
{
    Desk desk;
    // The same keys, only looked at on the next tick, count the same.
    QCOMPARE(desk.typeAndTick("G+ G- 4+ 4- 2+ 2-"), Grab + ReleaseAndPaste);
    QCOMPARE(desk.fp.clipboard.text, QStringLiteral("Snippet 42"));
}

void TestAltGrEntry::fortyTwoPastedIntoTheEditor()
{
    Desk desk;
    // The slot is given a date mark to show that a number entry expands placeholders: on the fake
    // clock's day, 5 March 2024, "@@d.m.yyyy@@" becomes "05.03.2024".
    desk.parts().snippets.setSlot(42, QStringLiteral("Invoice of @@d.m.yyyy@@"));
    desk.altGr();
    desk.tick();
    QVERIFY(desk.digit(4).isEmpty());
    QCOMPARE(desk.fp.clipboard.text, QStringLiteral("old clipboard"));
    QCOMPARE(desk.digit(2), ReleaseAndPaste);
    QCOMPARE(desk.fp.clipboard.text, QStringLiteral("Invoice of 05.03.2024"));
    QCOMPARE(desk.fp.clipboard.selection, QStringLiteral("Invoice of 05.03.2024"));
    // Runs past the deadline the first digit had set, so a leftover one would show up as a second
    // paste.
    QVERIFY(desk.tickUntil(desk.now() + 200).isEmpty());
    QVERIFY(desk.settle().isEmpty());
    QCOMPARE(otherThanCopied(desk.parts().reporter.info.lines()), QStringList{Recognized});
    QCOMPARE(copiedLines(desk.parts().reporter.info.lines()), 1); // the gesture paste is a copy too
    QVERIFY(desk.fp.boxes.boxes().isEmpty());
}

// With the setting on, the user's own clipboard and selection come back, but not before the editor
// has fetched the snippet; put back earlier, the old text would be what gets pasted. If the editor
// does not fetch it, the snippet stays so that the user can paste it by hand.
void TestAltGrEntry::userClipboardComesBackOnceFetched_data()
{
    QTest::addColumn<bool>("setting");
    QTest::addColumn<bool>("fetched");
    QTest::addColumn<QString>("clipboardAfter");
    QTest::addColumn<QString>("selectionAfter");
    QTest::newRow("off: the snippet stays") << false << true << "Snippet 42"
                                            << "Snippet 42";
    QTest::newRow("on, fetched: the user's text is back") << true << true << "old clipboard"
                                                          << "old selection";
    QTest::newRow("on, never fetched: the snippet stays for Ctrl+V") << true << false << "Snippet 42"
                                                                     << "Snippet 42";
}

void TestAltGrEntry::userClipboardComesBackOnceFetched()
{
    QFETCH(bool, setting);
    QFETCH(bool, fetched);
    QFETCH(QString, clipboardAfter);
    QFETCH(QString, selectionAfter);
    Desk desk;
    desk.parts().settings.RestoreClipboard = setting;
    // A text different from the clipboard's, so that mixing up the two when they are put back
    // would show.
    desk.fp.clipboard.selection = QStringLiteral("old selection");
    desk.altGr();
    desk.digit(4);
    // The wait is for the editor's own request, set up before the paste keys go.
    const QStringList wait = setting ? QStringList{QStringLiteral("wait for fetch by 7")} : QStringList{};
    QCOMPARE(desk.digit(2), wait + ReleaseAndPaste);
    QCOMPARE(desk.fp.clipboard.text, QStringLiteral("Snippet 42"));
    QCOMPARE(desk.fp.clipboard.selection, QStringLiteral("Snippet 42"));
    // Plays the answer to the wait: true when the editor took the text, false when it did not.
    // With the setting off no wait was set up, and the answer changes nothing.
    desk.input().selectionFetched(fetched);
    QCOMPARE(desk.fp.clipboard.text, clipboardAfter);
    QCOMPARE(desk.fp.clipboard.selection, selectionAfter);
}

// The caret moves left by the number of characters that follow the mark in the expanded text. For
// ",\tBest" that is the comma, the tab and four letters, so 6. No caret keys are sent when nothing
// follows the mark or when a line break does.
void TestAltGrEntry::caretGoesBackToTheCursorMark_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("snippet");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QStringList>("calls");
    const QStringList none = ReleaseAndPaste;
    QTest::newRow("within the line") << 42 << "Dear @@cursor@@,\tBest" << "Dear ,\tBest"
                                     << ReleaseAndPaste + QStringList{"caret left 6"};
    QTest::newRow("a line follows") << 42 << "Dear @@cursor@@,\r\nBest" << "Dear ,\r\nBest" << none;
    QTest::newRow("at the end") << 42 << "Dear @@cursor@@" << "Dear " << none;
    // Counted after the expansion: ")", a blank and the 13 characters of "old clipboard" make 15.
    QTest::newRow("the clipboard's text follows")
        << 42 << "(@@cursor@@) @@clipboard@@" << "() old clipboard"
        << ReleaseAndPaste + QStringList{"caret left 15"};
    // The blank and "14:07" make 6, although the mark as written is longer.
    QTest::newRow("the time follows") << 42 << "@@cursor@@ @@HH:mm@@" << " 14:07"
                                      << ReleaseAndPaste + QStringList{"caret left 6"};
    // Slot 51 is pasted as written, so its mark stays in the text as plain characters and moves no
    // caret.
    QTest::newRow("slot 51 as written") << 51 << "a@@cursor@@b" << "a@@cursor@@b" << none;
}

void TestAltGrEntry::caretGoesBackToTheCursorMark()
{
    QFETCH(int, slot);
    QFETCH(QString, snippet);
    QFETCH(QString, pasted);
    QFETCH(QStringList, calls);
    Desk desk;
    desk.parts().snippets.setSlot(slot, snippet);
    desk.altGr();
    // Splits the two-digit slot into the keys to type: 42 gives 4 and then 2.
    desk.digit(slot / 10);
    // The Left presses follow the paste keys, with nothing between.
    QCOMPARE(desk.digit(slot % 10), calls);
    QCOMPARE(desk.fp.clipboard.text, pasted);
    // A few more ticks and the event loop, in case further caret keys were sent late.
    QVERIFY(desk.tickUntil(desk.now() + 20).isEmpty());
    QVERIFY(desk.settle().isEmpty());
}

// Three entries in a row, each of which could wrongly send the caret keys belonging to slot 42:
// one delivered without a paste, one rejected, and one that pastes a snippet without a mark.
void TestAltGrEntry::caretKeysOnlyAfterAPaste()
{
    Desk desk;
    desk.parts().snippets.setSlot(42, QStringLiteral("a@@cursor@@b"));
    desk.parts().snippets.setSlot(43, QStringLiteral("c@@cursor@@d"));
    // The editor lost the focus: no paste, so no caret keys either.
    desk.altGr();
    desk.digit(4);
    // No window is in front any more. The snippet still goes to the clipboard with its mark
    // removed, "ab", but nothing is pasted.
    desk.input().foreground = 0;
    QCOMPARE(desk.digit(2), Release);
    QCOMPARE(desk.fp.clipboard.text, QStringLiteral("ab"));
    // The next entry's rejected number pastes nothing and moves nothing.
    desk.input().foreground = Editor;
    desk.tick();
    desk.altGr();
    desk.digit(9);
    QCOMPARE(desk.digit(9), Release);
    // The caret keys of one snippet are not sent again with the next one's paste.
    desk.tick();
    desk.altGr();
    desk.digit(1);
    QCOMPARE(desk.digit(7), ReleaseAndPaste);
    QCOMPARE(desk.fp.clipboard.text, QStringLiteral("Snippet 17"));
    // Searches the calls of the whole test, not just those of the last step.
    QCOMPARE(desk.input().calls.filter(QStringLiteral("caret")), QStringList{});
}

void TestAltGrEntry::enterDeliversOneDigit()
{
    Desk desk;
    desk.altGr();
    desk.digit(7);
    // Enter ends the wait for a second digit. The entry uses the key up: it is not passed on to
    // the editor, where it would add a line break after the snippet.
    QCOMPARE(desk.typeNow("E+ E-"), ReleaseAndPaste);
    QCOMPARE(desk.fp.clipboard.text, QStringLiteral("Snippet 7"));
    // The deadline set by the digit must be gone, or slot 7 would be pasted a second time.
    QVERIFY(desk.tickUntil(desk.now() + 150).isEmpty());
}

// Escape and any pointer button, the wheel's included, drop the entry. A digit typed before is
// dropped with it and is not passed on to the editor, unlike in the case of an ordinary key.
void TestAltGrEntry::endedWithoutAPaste_data()
{
    QTest::addColumn<QString>("script"); // typed after the tap
    QTest::newRow("Escape") << "Q+ Q-";
    QTest::newRow("one digit, then Escape") << "4+ 4- Q+ Q-";
    QTest::newRow("a click") << "B";
    QTest::newRow("one digit, then the wheel") << "4+ 4- B";
}

void TestAltGrEntry::endedWithoutAPaste()
{
    QFETCH(QString, script);
    Desk desk;
    desk.altGr();
    QCOMPARE(desk.typeNow(script), Release);
    QVERIFY(desk.tickUntil(desk.now() + 150).isEmpty());
    QCOMPARE(desk.fp.clipboard.text, QStringLiteral("old clipboard"));
    // Counts the writes, so that a snippet put there and replaced again would show as well.
    QCOMPARE(desk.fp.clipboard.puts, 0);
    QCOMPARE(otherThanCopied(desk.parts().reporter.info.lines()), QStringList{Recognized});
    // The next tap starts a new entry.
    QCOMPARE(desk.altGr(), Grab);
}

// A key that cannot belong to a number ends the entry, and what was typed since the tap goes on to
// the editor in its order, digits included, as it was meant for the editor. Enter without a digit
// and the keypad's digits count as such keys.
void TestAltGrEntry::otherKeysArePassedOn_data()
{
    // Keys the fake names by their virtual key: 0xff a letter, 0x0d Enter, 0x64 the keypad's 4.
    QTest::addColumn<QString>("script"); // typed after the tap
    QTest::addColumn<QStringList>("replayed");
    QTest::newRow("a letter") << "X+ X-" << QStringList{"replay 0xff down", "replay 0xff up"};
    // The letter has ended the entry, so the digits after it are part of the user's word and must
    // not be taken for slot 12. Main-row digits show as 0x30 plus the digit, so 1 is 0x31.
    QTest::newRow("a stray tap, then a word with digits")
        << "X+ X- 1+ 1- 2+ 2-" << QStringList{"replay 0xff down", "replay 0xff up",   "replay 0x31 down",
                                              "replay 0x31 up",   "replay 0x32 down", "replay 0x32 up"};
    QTest::newRow("a digit, then a letter")
        << "1+ 1- X+ X-"
        << QStringList{"replay 0x31 down", "replay 0x31 up", "replay 0xff down", "replay 0xff up"};
    // Presses and releases keep their overlap: the 5 comes up after the letter went down, and is
    // replayed that way.
    QTest::newRow("a digit still down as a letter comes")
        << "5+ X+ 5- X-"
        << QStringList{"replay 0x35 down", "replay 0xff down", "replay 0x35 up", "replay 0xff up"};
    // Shift is held back with the rest and replayed around the letter, which therefore arrives as
    // a capital.
    QTest::newRow("a digit, then Shift and a letter")
        << "5+ 5- S+ X+ X- S-" << QStringList{"replay 0x35 down", "replay 0x35 up", "replay 0x10 down",
                                              "replay 0xff down", "replay 0xff up", "replay 0x10 up"};
    QTest::newRow("Enter without a digit") << "E+ E-" << QStringList{"replay 0x0d down", "replay 0x0d up"};
    QTest::newRow("a keypad digit") << "K+ K-" << QStringList{"replay 0x64 down", "replay 0x64 up"};
    // Repeats are left out: the letter is typed once, however often the held key repeated.
    QTest::newRow("a letter with its repeats")
        << "X+ Xr Xr X-" << QStringList{"replay 0xff down", "replay 0xff up"};
}

void TestAltGrEntry::otherKeysArePassedOn()
{
    QFETCH(QString, script);
    QFETCH(QStringList, replayed);
    Desk desk;
    desk.altGr();
    // The keyboard is given back first, so the keys reach the editor, as typed.
    QCOMPARE(desk.typeNow(script), Release + replayed);
    QCOMPARE(desk.fp.clipboard.text, QStringLiteral("old clipboard"));
    QVERIFY(!desk.parts().altGrEntry.entryRunning());
    // What comes next is the editor's own typing.
    QVERIFY(desk.typeNow("4+ 4- 2+ 2-").isEmpty());
    QVERIFY(desk.tickUntil(desk.now() + 150).isEmpty());
    QCOMPARE(desk.fp.clipboard.text, QStringLiteral("old clipboard"));
}

void TestAltGrEntry::keysStillDownHoldTheKeyboardUntilTheyAreUp()
{
    Desk desk;
    desk.altGr();
    // Shift and a letter, both still down: sent on now, they would count as held, not typed.
    QVERIFY(desk.typeNow("S+ X+").isEmpty());
    // The entry is over but the grab lasts: keys typed in this state still come to the program,
    // which has to pass them on later.
    QVERIFY(desk.input().grabbed);
    QVERIFY(!desk.parts().altGrEntry.entryRunning());
    // X comes up while Shift is still down, so the wait goes on and the next letter joins the
    // queue. Shift's release is the last one; after it the keyboard is released and all six events
    // follow in the order typed.
    QCOMPARE(desk.typeNow("X- Y+ Y- S-"),
             Release + QStringList({"replay 0x10 down", "replay 0xff down", "replay 0xff up",
                                    "replay 0xff down", "replay 0xff up", "replay 0x10 up"}));
    // Keys typed right after the last key passed on came up, looked at in one go: theirs too.
    desk.altGr();
    QVERIFY(desk.typeNow("S+ X+").isEmpty());
    // Here every key is up after "S-", yet the last letter is already in the same batch. It has to
    // be passed on too, or it would be lost between the grab and the editor.
    QCOMPARE(desk.typeNow("X- S- Y+ Y-"),
             Release + QStringList({"replay 0x10 down", "replay 0xff down", "replay 0xff up",
                                    "replay 0x10 up", "replay 0xff down", "replay 0xff up"}));
    QVERIFY(!desk.input().grabbed);
    // A key held for long lets the keyboard go after a moment, typed once: its release may never
    // reach the editor, and a press without one would repeat there for good.
    desk.altGr();
    QVERIFY(desk.typeNow("X+").isEmpty());
    // Two ticks are enough to end the wait. The release that is replayed is made up, as the key is
    // still down.
    QCOMPARE(desk.tickUntil(desk.now() + 2), Release + QStringList({"replay 0xff down", "replay 0xff up"}));
    QVERIFY(!desk.input().grabbed);
    // The real release comes later and must not be passed on a second time.
    QVERIFY(desk.typeNow("X-").isEmpty());
}

void TestAltGrEntry::editorLosingTheFocusEndsTheEntry()
{
    Desk desk;
    desk.altGr();
    desk.digit(4);
    desk.input().addWindow(9);
    // The tick compares the window in front with the one the entry was started over, and ends the
    // entry when they differ.
    desk.input().foreground = 9; // the user went to another window
    QCOMPARE(desk.tick(), Release);
    // The 4 is forgotten: this 2 does not complete 42.
    QVERIFY(desk.typeNow("2+ 2-").isEmpty());
    QVERIFY(desk.tickUntil(desk.now() + 150).isEmpty());
    QCOMPARE(desk.fp.clipboard.text, QStringLiteral("old clipboard"));
}

// Differs from the test above in that no tick runs between the change of window and the second
// digit. The check made right before the paste therefore has to catch it, and the user is told why
// nothing appeared.
void TestAltGrEntry::focusMovedBeforeThePaste()
{
    Desk desk;
    desk.altGr();
    desk.digit(4);
    desk.input().addWindow(9);
    desk.input().foreground = 9;
    // The number completes before the tick notices: delivered, but pasted nowhere.
    QCOMPARE(desk.digit(2), Release);
    QCOMPARE(desk.fp.clipboard.text, QStringLiteral("Snippet 42"));
    QCOMPARE(otherThanCopied(desk.parts().reporter.info.lines()), QStringList({Recognized, FocusMoved}));
}

// Slots run from 1 to 51, and 0 stands for the line selected in the list. With no line selected, 0
// is rejected like 52 or 99.
void TestAltGrEntry::rejectedNumbersPasteNothing_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("number");
    QTest::newRow("99") << "9+ 9- 9+ 9-"
                        << "99";
    QTest::newRow("52") << "5+ 5- 2+ 2-"
                        << "52";
    // Two zeros make the number 0, which is how the message shows it.
    QTest::newRow("00") << "0+ 0- 0+ 0-"
                        << "0";
    QTest::newRow("0 without a selected line, on Enter") << "0+ 0- E+ E-"
                                                         << "0";
}

void TestAltGrEntry::rejectedNumbersPasteNothing()
{
    QFETCH(QString, script);
    QFETCH(QString, number);
    Desk desk;
    desk.altGr();
    QCOMPARE(desk.typeNow(script), Release);
    QCOMPARE(otherThanCopied(desk.parts().reporter.info.lines()),
             QStringList({Recognized, "Wrong keyboard input. Only numbers from 1 to 51 are allowed. "
                                      "The input number was : " +
                                          number}));
    // Nothing was written to the clipboard, so a wrong number does not cost the user what was
    // copied before.
    QCOMPARE(desk.fp.clipboard.puts, 0);
    QCOMPARE(desk.fp.clipboard.text, QStringLiteral("old clipboard"));
    QVERIFY(desk.tickUntil(desk.now() + 150).isEmpty());
}

// The same text that slot 42 delivers as "Invoice of 05.03.2024" leaves slot 51 with its mark
// untouched, both on the clipboard and in the selection.
void TestAltGrEntry::fiftyOnePastedUnexpanded()
{
    Desk desk;
    desk.parts().snippets.setSlot(51, QStringLiteral("Invoice of @@d.m.yyyy@@"));
    desk.altGr();
    desk.digit(5);
    QCOMPARE(desk.digit(1), ReleaseAndPaste);
    QCOMPARE(desk.fp.clipboard.text, QStringLiteral("Invoice of @@d.m.yyyy@@"));
    QCOMPARE(desk.fp.clipboard.selection, QStringLiteral("Invoice of @@d.m.yyyy@@"));
}

void TestAltGrEntry::zeroDeliversTheSelectedLine()
{
    Desk desk;
    desk.parts().snippets.setSlot(2, QStringLiteral("Due @@d.m.yyyy@@"));
    // The list has a heading line in row 0, so row 2 is the line of slot 2.
    desk.fp.list.lines = {QStringLiteral("Default:"), QStringLiteral("#01: Snippet 1"),
                          QStringLiteral("#02: Due @@d.m.yyyy@@")};
    desk.fp.list.selected = 2;
    desk.altGr();
    desk.digit(0);
    const quint64 t1 = desk.now();
    // A single 0 waits like any other single digit, as a second one may follow; the paste comes on
    // the 99th tick.
    QCOMPARE(desk.tickUntil(t1 + 99), ReleaseAndPaste);
    // The slot's own text, expanded, and not the list's line: "#02: " is missing.
    QCOMPARE(desk.fp.clipboard.text, QStringLiteral("Due 05.03.2024"));
    QCOMPARE(desk.fp.clipboard.selection, QStringLiteral("Due 05.03.2024"));
}

void TestAltGrEntry::oneDigitKeepsTheDeadline()
{
    Desk desk;
    desk.altGr();
    const quint64 t0 = desk.now();
    desk.tickUntil(t0 + 40);
    desk.digit(1); // the deadline moves to 99 ticks after the first digit
    const quint64 t1 = desk.now();
    // The digit comes at tick 140, so ticks up to 238 stay quiet and 239 pastes. Counted from the
    // tap at tick 100, the 99 ticks would have been over at 199.
    QVERIFY(desk.tickUntil(t1 + 98).isEmpty());
    QCOMPARE(desk.tick(), ReleaseAndPaste);
    QCOMPARE(desk.fp.clipboard.text, QStringLiteral("Snippet 1"));
}

void TestAltGrEntry::delayFromTheSettings()
{
    Desk desk;
    // The setting is in seconds and a tick lasts 500 ms, so 2 seconds are 4 ticks.
    desk.parts().settings.AltGrDelayTicks = 4; // "AltGrDelay = 2"
    desk.altGr();
    const quint64 t0 = desk.now();
    // Started at tick 100, the entry is quiet through 103 and ends at 104. The second one, with
    // its digit typed at 104, pastes at 108.
    QVERIFY(desk.tickUntil(t0 + 3).isEmpty());
    QCOMPARE(desk.tick(), Release); // no digit: nothing delivered

    QCOMPARE(desk.altGr(), Grab);
    desk.digit(8);
    const quint64 t1 = desk.now();
    QVERIFY(desk.tickUntil(t1 + 3).isEmpty());
    QCOMPARE(desk.tick(), ReleaseAndPaste);
    QCOMPARE(desk.fp.clipboard.text, QStringLiteral("Snippet 8"));
}

void TestAltGrEntry::nextEntryAfterDelivery()
{
    Desk desk;
    desk.altGr();
    desk.digit(6);
    // One tick more than the 99 a single digit waits, so the first entry is over by then.
    desk.tickUntil(desk.now() + 100);
    QCOMPARE(desk.fp.clipboard.text, QStringLiteral("Snippet 6"));

    QCOMPARE(desk.altGr(), Grab);
    desk.digit(1);
    // The 6 of the first entry must not count here: with it, the 1 would already complete 61,
    // which is rejected.
    QCOMPARE(desk.digit(9), ReleaseAndPaste);
    QCOMPARE(desk.fp.clipboard.text, QStringLiteral("Snippet 19"));
    QCOMPARE(otherThanCopied(desk.parts().reporter.info.lines()), QStringList({Recognized, Recognized}));
}

void TestAltGrEntry::refusedClipboardPastesNothing()
{
    Desk desk;
    desk.fp.clipboard.unavailable = true;
    desk.altGr();
    // The editor would paste whatever the clipboard held before: nothing is pasted.
    QCOMPARE(desk.typeNow("1+ 1- 1+ 1-"), Release);
    QCOMPARE(desk.fp.boxes.texts(), QStringList{"Cannot open the clipboard"});
    QCOMPARE(desk.fp.clipboard.text, QStringLiteral("old clipboard"));
}

// The second entry runs inside the delivery of the first: 11 completes, the clipboard refuses, the
// box opens, and 25 is typed and pasted before the call about 11 returns. What the first entry
// does after its box must therefore leave the newer entry's state alone.
void TestAltGrEntry::entryStartedWhileABoxIsOpenSurvivesIt()
{
    Desk desk;
    desk.fp.clipboard.unavailable = true;
    // While the box about the first entry is open, the user starts the next one and types 25.
    desk.fp.boxes.whileOpen = [&desk] {
        desk.fp.boxes.whileOpen = nullptr;
        // The clipboard works again, so the second entry can deliver while the first one is still
        // reporting its failure.
        desk.fp.clipboard.unavailable = false;
        desk.altGr();
        desk.digit(2);
        desk.digit(5);
    };
    desk.altGr();
    desk.typeNow("1+ 1- 1+ 1-");
    QCOMPARE(desk.fp.boxes.texts(), QStringList{"Cannot open the clipboard"});
    // The first entry delivered nothing more; the second one delivered and pasted its own number.
    QCOMPARE(desk.fp.clipboard.text, QStringLiteral("Snippet 25"));
    // One write and one paste in all, both for 25: the first entry did not try again after its box
    // was closed.
    QCOMPARE(desk.fp.clipboard.puts, 1);
    QCOMPARE(desk.input().calls.count("paste keys"), 1);
    QVERIFY(!desk.parts().altGrEntry.entryRunning());
    QVERIFY(!desk.input().grabbed);
    QVERIFY(desk.tickUntil(desk.now() + 120).isEmpty());
    QCOMPARE(desk.fp.clipboard.puts, 1);
}

void TestAltGrEntry::programAlreadyInFront()
{
    Desk desk;
    desk.input().foreground = MainWindow;
    // The digits are typed into our own window: nothing to take, nothing to paste.
    QVERIFY(desk.altGr().isEmpty());
    desk.digit(3);
    QVERIFY(desk.digit(3).isEmpty());
    QVERIFY(desk.tickUntil(desk.now() + 150).isEmpty());
    QCOMPARE(desk.fp.clipboard.text, QStringLiteral("Snippet 33"));
    QVERIFY(otherThanCopied(desk.parts().reporter.info.lines()).isEmpty());
}

void TestAltGrEntry::keyboardHeldElsewhereStartsNoEntry()
{
    Desk desk;
    desk.input().grabRefused = true; // an open menu holds the keyboard
    // The keys stay the menu's: no focus is taken, nothing is pasted, one line says why.
    QCOMPARE(desk.altGr(), Grab);
    QVERIFY(!desk.parts().altGrEntry.entryRunning());
    QVERIFY(desk.typeNow("4+ 4- 2+ 2-").isEmpty());
    // A start on request meets the same refusal and gives the same line, hence two of them at the
    // end.
    desk.parts().altGrEntry.StartEntryNow();
    QVERIFY(!desk.parts().altGrEntry.entryRunning());
    QVERIFY(desk.tickUntil(desk.now() + 150).isEmpty());
    // No activation was asked for either, which would have shown up on the event loop.
    QCOMPARE(desk.settle(), QStringList{});
    QCOMPARE(desk.input().foreground, Editor);
    QCOMPARE(desk.fp.clipboard.text, QStringLiteral("old clipboard"));
    QCOMPARE(otherThanCopied(desk.parts().reporter.info.lines()), QStringList({KeyboardHeldElsewhere, KeyboardHeldElsewhere}));
    // Closed: the next tap takes the keyboard again.
    desk.input().grabRefused = false;
    QCOMPARE(desk.altGr(), Grab);
}

void TestAltGrEntry::textsFollowTheLanguage()
{
    Desk desk;
    desk.parts().texts.ToggleLanguage();
    desk.altGr();
    // Puts another window in front than at the tap, so that the line about the missing paste
    // appears and both texts are checked in one test.
    desk.input().foreground = MainWindow;
    desk.typeNow("2+ 2- 5+ 5-");
    QCOMPARE(otherThanCopied(desk.parts().reporter.info.lines()),
             QStringList({QStringLiteral("Drücken des AltGr Buttons erkannt: 2024-03-05 14.07.09"),
                          QStringLiteral("Der Textausschnitt wurde nicht eingefügt: ein anderes Fenster hat "
                                         "jetzt den Fokus.")}));
    QVERIFY(desk.fp.boxes.boxes().isEmpty());
}

void TestAltGrEntry::entryOnRequest()
{
    Desk desk;
    desk.parts().settings.AltGrOption = false; // the request needs no watching for taps
    desk.parts().altGrEntry.StartEntryNow();
    // Compares all the calls since the start of the test, so the second request below must not add
    // one.
    QCOMPARE(desk.input().calls, Grab);
    desk.parts().altGrEntry.StartEntryNow(); // one entry at a time
    QCOMPARE(desk.input().calls, Grab);
    desk.digit(1);
    QCOMPARE(desk.digit(7), ReleaseAndPaste);
    QCOMPARE(desk.fp.clipboard.text, QStringLiteral("Snippet 17"));
    // Taps still start nothing with the option off.
    QVERIFY(desk.altGr().isEmpty());
}

void TestAltGrEntry::lampShowsTheEntry()
{
    Desk desk;
    desk.wholeTick = true;
    // Gets the work of the first tick out of the way before the entry starts.
    desk.tickUntil(StartTick + 3);
    desk.altGr();
    // No tick has run since the tap: starting the entry paints the lamp itself.
    QCOMPARE(desk.fp.dialog.lamp, (Rgb{255, 191, 0}));
    desk.tickUntil(desk.now() + 3); // the ticks leave it as it is
    QCOMPARE(desk.fp.dialog.lamp, (Rgb{255, 191, 0}));
    desk.typeNow("Q+ Q-");
    // Again without a tick: the end of the entry repaints the lamp at once.
    QCOMPARE(desk.fp.dialog.lamp, (Rgb{229, 229, 229})); // back to what the window's state shows
}

void TestAltGrEntry::optionOffTheTickIgnoresAltGr()
{
    Desk desk;
    desk.wholeTick = true;
    desk.parts().settings.AltGrOption = false;
    desk.altGr();
    // The digits are typed as if the tap had counted, to show that no number is being collected
    // behind the switched-off option.
    desk.digit(4);
    desk.digit(2);
    QVERIFY(desk.tickUntil(StartTick + 250).isEmpty());
    QVERIFY(desk.input().calls.isEmpty());
    QVERIFY(otherThanCopied(desk.parts().reporter.info.lines()).isEmpty());
    QCOMPARE(desk.fp.clipboard.text, QStringLiteral("old clipboard"));
}

// Keys typed while the option was off must not be found and acted on once it is on. If they were,
// this script would deliver slot 42 as soon as the first tick after the switch looked at them.
void TestAltGrEntry::keysTypedWhileOffStartNothing()
{
    Desk desk;
    desk.wholeTick = true;
    desk.parts().settings.AltGrOption = false;
    desk.type("G+ G- 4+ 4- 2+ 2-");
    desk.tick();
    desk.parts().settings.AltGrOption = true;
    // The program's state is changed first and the entry is told afterwards, as in the other tests
    // of the switch.
    desk.parts().altGrEntry.AltGrOptionChanged(true);
    QVERIFY(desk.tickUntil(StartTick + 250).isEmpty());
    QCOMPARE(desk.fp.clipboard.text, QStringLiteral("old clipboard"));
    QCOMPARE(desk.altGr(), Grab);
}

// Runs the tap and the digits through the complete tick, one batch each, to show that the engine
// gives the entry its turn and that the entry lasts from one tick to the next.
void TestAltGrEntry::wholeTickRunsTheEntry()
{
    Desk desk;
    desk.wholeTick = true;
    QCOMPARE(desk.typeAndTick("G+ G-"), Grab);
    desk.typeAndTick("4+ 4-");
    QCOMPARE(desk.typeAndTick("2+ 2-"), ReleaseAndPaste);
    QCOMPARE(desk.fp.clipboard.text, QStringLiteral("Snippet 42"));
}

void TestAltGrEntry::optionOffMidEntryGivesTheKeyboardBack()
{
    Desk desk;
    desk.altGr();
    desk.digit(4);
    const quint64 t1 = desk.now();

    const int before = int(desk.input().calls.size());
    desk.parts().settings.AltGrOption = false;
    desk.parts().altGrEntry.AltGrOptionChanged(false);
    // Read without a tick in between: switching off has to release the keyboard itself, since
    // later ticks may leave the entry out.
    QCOMPARE(desk.input().calls.mid(before), Release);
    QVERIFY(!desk.input().grabbed);

    // On again before the old deadline: the entry is gone, no digit completes it.
    desk.parts().settings.AltGrOption = true;
    desk.parts().altGrEntry.AltGrOptionChanged(true);
    // Had the 4 survived the switch, this 2 would complete 42.
    QVERIFY(desk.digit(2).isEmpty());
    QVERIFY(desk.tickUntil(t1 + 150).isEmpty());
    QCOMPARE(desk.fp.clipboard.text, QStringLiteral("old clipboard"));
    QCOMPARE(desk.altGr(), Grab);
}

// Each reason has a sentence of its own, with the detail, a display name or a platform name, put
// into it. The reason travels as an int and is cast back in the test. Without a known reason, the
// general sentence is used.
void TestAltGrEntry::optionOnUnavailableSaysSo_data()
{
    QTest::addColumn<int>("why");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<bool>("german");
    QTest::addColumn<QString>("line");
    QTest::newRow("no X display")
        << int(Unavailability::NoX11Display) << "" << false
        << "Global keys cannot be read in this session (no X display): AltGr entry is "
           "not available.";
    QTest::newRow("display cannot be opened") << int(Unavailability::DisplayCannotBeOpened) << ":9" << false
                                              << "Global keys cannot be read in this session (the X display "
                                                 ":9 cannot be opened): AltGr entry is not "
                                                 "available.";
    QTest::newRow("not X11, in German")
        << int(Unavailability::NotX11) << "wayland" << true
        << "Die AltGr Eingabe ist in dieser Sitzung nicht verfügbar: außerhalb von X11 können globale Tasten "
           "nicht gelesen werden (Anzeigesystem: wayland).";
    QTest::newRow("no reason known") << int(Unavailability::Unknown) << "" << false
                                     << "AltGr entry is not available in this session: global keys cannot be "
                                        "read.";
}

void TestAltGrEntry::optionOnUnavailableSaysSo()
{
    QFETCH(int, why);
    QFETCH(QString, detail);
    QFETCH(bool, german);
    QFETCH(QString, line);
    Desk desk;
    if (german)
        desk.parts().texts.ToggleLanguage();
    // Set after the Desk was built, so the tick made there still ran with the platform available.
    desk.input().isAvailable = false;
    desk.input().reason = {Unavailability(why), detail};
    desk.parts().altGrEntry.AltGrOptionChanged(true);
    QCOMPARE(otherThanCopied(desk.parts().reporter.info.lines()), QStringList{line});
    QVERIFY(desk.input().calls.isEmpty());
}

// The counterpart to the test above: switching on says something when AltGr cannot work, and is
// silent when it can.
void TestAltGrEntry::optionOnAvailableAddsNoLine()
{
    Desk desk;
    desk.parts().altGrEntry.AltGrOptionChanged(true);
    QVERIFY(otherThanCopied(desk.parts().reporter.info.lines()).isEmpty());
    QVERIFY(desk.input().calls.isEmpty());
}

// With global keys unreadable the ticks do nothing and add no line. The explanation comes with the
// switching of the option, so it is not repeated on each tick.
void TestAltGrEntry::unavailablePlatformStepsDoNothing()
{
    Desk desk;
    desk.input().isAvailable = false;
    desk.type("G+ G- 4+ 4- 2+ 2-");
    QVERIFY(desk.tickUntil(StartTick + 250).isEmpty());
    QVERIFY(otherThanCopied(desk.parts().reporter.info.lines()).isEmpty());
    QCOMPARE(desk.fp.clipboard.text, QStringLiteral("old clipboard"));
    QVERIFY(desk.fp.boxes.boxes().isEmpty());
}

// Creates a QCoreApplication, which processEvents() in settle() needs, without a window system, so
// the test also runs where there is no display.
QTEST_GUILESS_MAIN(TestAltGrEntry)
#include "test_altgr_entry.moc"
