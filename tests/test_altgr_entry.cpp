#include "delivery/AltGrEntry.h"

#include "window/TickEngine.h"

#include "platform/VirtualKeys.h"
#include "program/fake/FakeProgram.h"

#include <QtTest>

#include <memory>

namespace {

constexpr WindowId MainWindow = 1;
constexpr WindowId Editor = 7;
constexpr quint64 StartTick = 100;

const QString Recognized = QStringLiteral("AltGr button pressing recognized: 2024-03-05 14.07.09");
const QString EditorGone = QStringLiteral("The snippet was not pasted: the editor window is gone.");
const QString EditorNotInFront =
    QStringLiteral("The snippet was not pasted: the editor window did not come to the front.");
const QStringList PasteKeys = {QStringLiteral("paste keys")};
const QStringList TakeTheFocus = {QStringLiteral("activate 1"), QStringLiteral("click 10,600")};

// The key behind a name in a key script: G AltGr, C Ctrl, A Alt, S Shift, X any other key (a
// letter), K the keypad's 4, a digit its key on the main keyboard.
int scriptKey(const QString& name)
{
    if (name == "G")
        return vk::AltGr;
    if (name == "C")
        return vk::Control;
    if (name == "A")
        return vk::Menu;
    if (name == "S")
        return vk::Shift;
    if (name == "K")
        return vk::Numpad0 + 4;
    if (name.size() == 1 && name[0].isDigit())
        return vk::Digit0 + name[0].digitValue();
    return vk::OtherKey;
}

// The program's window at x 0..299 with its information list near the bottom; an editor in
// front of it, further right; every slot with its own text; something already on the clipboard.
struct Desk {
    Desk()
    {
        ProgramParts& p = fp.parts;
        p.settings.AltGrOption = true;
        p.dialog.mainWindow = MainWindow;
        p.dialog.mainRect = ScreenRect{0, 0, 300, 800};
        p.dialog.infoListRect = ScreenRect{10, 600, 290, 780};
        for (int n = 1; n <= SlotCount; ++n)
            p.snippets.setSlot(n, QStringLiteral("Snippet %1").arg(n));
        fp.input.ownWindow = MainWindow;
        fp.input.foreground = Editor;
        fp.input.addWindow(Editor);
        fp.clipboard.text = QStringLiteral("old clipboard");
    }

    ProgramParts& parts() { return fp.parts; }
    FakeInputPlatform& input() { return fp.input; }
    quint64 now() const { return wholeTick ? StartTick + fp.parts.tick.TickCount() : m_now; }

    // One tick's AltGr steps, or the whole tick; answers the platform calls made during it.
    // The window manager's answers come from the event loop: settle() lets them in.
    QStringList tick()
    {
        const int before = int(fp.input.calls.size());
        if (wholeTick)
            fp.parts.tick.RunTick();
        else
            fp.parts.altGrEntry.RunAltGrSteps(++m_now, EntryWindow{MainWindow, QPoint(10, 600)});
        return fp.input.calls.mid(before);
    }
    // Runs what is due on the event loop (a granted activation and what follows it); answers the
    // platform calls made meanwhile.
    QStringList settle()
    {
        const int before = int(fp.input.calls.size());
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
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
    // Types a key script between two ticks: "G+ 7+ 7- G-" is AltGr held while 7 is typed;
    // "4r" is an auto-repeat of a held 4.
    void type(const QString& script)
    {
        for (const QString& step : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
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
    QStringList altGr() { return typeAndTick(QStringLiteral("G+ G-")); }
    QStringList digit(int d) { return typeAndTick(QStringLiteral("%1+ %1-").arg(d)); }

    FakeProgram fp;
    bool wholeTick = false;

private:
    quint64 m_now = StartTick;
};

} // namespace

class TestAltGrEntry : public QObject {
    Q_OBJECT
private slots:
    void altGrTakesTheFocusAndClicksTheInfoList();
    void modifierTap_data();
    void modifierTap();
    void tapSpanningATickStartsOnRelease();
    void longHeldAltGrStartsOneEntry();
    void typingAroundATapCountsOnlyAfterIt();
    void digitsAsTyped_data();
    void digitsAsTyped();
    void fortyTwoPastedIntoTheEditor();
    void pasteWaitsForTheEditorToComeForward();
    void oneDigitKeepsTheDeadline();
    void clipboardBoxDuringTheDeliveryPastesOnce();
    void entryStartedWhileABoxIsOpenSurvivesIt();
    void fiftyOnePastedUnexpanded();
    void zeroDeliversTheSelectedLine();
    void noDigitReturnsTheFocusOnly();
    void rejectedNumberPastesTheOldClipboard();
    void programAlreadyInFront();
    void editorUnknownOrGone_data();
    void editorUnknownOrGone();
    void editorRefusingActivationGetsNoPaste();
    void editorClosedWhileThePasteWaits();
    void delayFromTheSettings();
    void nextEntryAfterDelivery();
    void textsFollowTheLanguage();
    void optionOffTheTickIgnoresAltGr();
    void keysTypedWhileOffStartNothing();
    void wholeTickRunsTheEntry();
    void optionOffMidEntryGivesTheFocusBack();
    void optionOffDropsAWaitingPaste();
    void optionOffWithoutEntryDoesNothing();
    void optionOnUnavailableSaysSo_data();
    void optionOnUnavailableSaysSo();
    void optionOnAvailableAddsNoLine();
    void unavailablePlatformStepsDoNothing();
};

void TestAltGrEntry::altGrTakesTheFocusAndClicksTheInfoList()
{
    Desk desk;
    QCOMPARE(desk.altGr(), TakeTheFocus);
    QCOMPARE(desk.parts().reporter.info.lines(), QStringList{Recognized});
    QCOMPARE(desk.fp.clipboard.text, QStringLiteral("old clipboard"));
}

void TestAltGrEntry::modifierTap_data()
{
    QTest::addColumn<QString>("script"); // typed between two ticks
    QTest::addColumn<bool>("starts");
    QTest::newRow("AltGr tapped") << "G+ G-" << true;
    QTest::newRow("Ctrl and Alt tapped together") << "C+ A+ A- C-" << true;
    QTest::newRow("Ctrl and Alt, released in press order") << "A+ C+ A- C-" << true;
    QTest::newRow("AltGr's own auto-repeat") << "G+ Gr Gr Gr G-" << true;
    QTest::newRow("a letter released under AltGr") << "X+ G+ X- G-" << true;
    QTest::newRow("Ctrl alone") << "C+ C-" << false;
    QTest::newRow("Alt alone") << "A+ A-" << false;
    QTest::newRow("Ctrl, then Alt") << "C+ C- A+ A-" << false;
    QTest::newRow("AltGr+Q") << "G+ X+ X- G-" << false;
    QTest::newRow("AltGr+7") << "G+ 7+ 7- G-" << false;
    QTest::newRow("AltGr+keypad 4") << "G+ K+ K- G-" << false;
    QTest::newRow("Ctrl+Alt+T") << "C+ A+ X+ X- A- C-" << false;
    QTest::newRow("Ctrl+Alt+T, Alt let go first") << "C+ A+ X+ A- X- C-" << false;
    QTest::newRow("AltGr+Shift") << "G+ S+ S- G-" << false;
    QTest::newRow("a held letter repeating under AltGr") << "X+ G+ Xr G- X-" << false;
    QTest::newRow("AltGr still down") << "G+" << false;
    QTest::newRow("release of an AltGr held since before") << "G-" << false;
}

void TestAltGrEntry::modifierTap()
{
    QFETCH(QString, script);
    QFETCH(bool, starts);
    Desk desk;
    const QStringList calls = desk.typeAndTick(script);
    QCOMPARE(calls, starts ? TakeTheFocus : QStringList{});
    QCOMPARE(desk.parts().reporter.info.lines(), starts ? QStringList{Recognized} : QStringList{});
    // Nothing is taken from the user's typing: a digit typed next goes nowhere.
    if (!starts) {
        desk.digit(4);
        desk.digit(2);
        QVERIFY(desk.tickUntil(StartTick + 250).isEmpty());
        QCOMPARE(desk.fp.clipboard.text, QStringLiteral("old clipboard"));
    }
}

void TestAltGrEntry::tapSpanningATickStartsOnRelease()
{
    Desk desk;
    QVERIFY(desk.typeAndTick("G+").isEmpty());
    QVERIFY(desk.tick().isEmpty());
    QCOMPARE(desk.typeAndTick("G-"), TakeTheFocus);
}

void TestAltGrEntry::longHeldAltGrStartsOneEntry()
{
    Desk desk;
    desk.type("G+");
    desk.tickUntil(StartTick + 20);
    desk.type("Gr Gr Gr");
    QVERIFY(desk.tickUntil(StartTick + 40).isEmpty());
    QCOMPARE(desk.typeAndTick("G-"), TakeTheFocus);
    QVERIFY(desk.tickUntil(StartTick + 60).isEmpty());
    QCOMPARE(desk.parts().reporter.info.lines(), QStringList{Recognized});
}

void TestAltGrEntry::typingAroundATapCountsOnlyAfterIt()
{
    Desk desk;
    // "12", the tap, then "4" and "2", all between two ticks: the digits before the tap are
    // ordinary typing, the two after it are the number.
    QCOMPARE(desk.typeAndTick("1+ 1- 2+ 2- G+ G- 4+ 4- 2+ 2-"), TakeTheFocus);
    // The window manager is still bringing our window forward and taking the click on it: the
    // editor is asked back only on the next tick, or it would lose that race and stay behind.
    QCOMPARE(desk.fp.clipboard.text, QStringLiteral("old clipboard"));
    QCOMPARE(desk.tick(), QStringList{"activate 7"});
    QCOMPARE(desk.fp.clipboard.text, QStringLiteral("Snippet 42"));
    QCOMPARE(desk.settle(), PasteKeys);
}

void TestAltGrEntry::digitsAsTyped_data()
{
    QTest::addColumn<QString>("script"); // typed after the entry started, before the next tick
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<bool>("atOnce"); // delivered on that tick, not after the entry delay

    QTest::newRow("two digits between two ticks") << "4+ 4- 2+ 2-"
                                                  << "Snippet 42" << true;
    QTest::newRow("in the order typed, not by value") << "3+ 3- 1+ 1-"
                                                      << "Snippet 31" << true;
    QTest::newRow("overlapping presses") << "1+ 5+ 1- 5-"
                                         << "Snippet 15" << true;
    QTest::newRow("a third digit changes nothing") << "1+ 1- 2+ 2- 3+ 3-"
                                                   << "Snippet 12" << true;
    QTest::newRow("one quick tap") << "7+ 7-"
                                   << "Snippet 7" << false;
    QTest::newRow("one digit, still down") << "7+"
                                           << "Snippet 7" << false;
    QTest::newRow("auto-repeat adds no digit") << "4+ 4r 4r 4r 4-"
                                               << "Snippet 4" << false;
    QTest::newRow("keypad digits never count") << "K+ K- 4+ 4- K+ K-"
                                               << "Snippet 4" << false;
    QTest::newRow("letters in between do not count") << "X+ X- 2+ 2- X+ X- 3+ 3-"
                                                     << "Snippet 23" << true;
}

void TestAltGrEntry::digitsAsTyped()
{
    QFETCH(QString, script);
    QFETCH(QString, clipboard);
    QFETCH(bool, atOnce);
    Desk desk;
    desk.altGr();
    const QStringList calls = desk.typeAndTick(script);
    const quint64 t1 = desk.now();
    if (atOnce) {
        QCOMPARE(calls, QStringList{"activate 7"});
        QCOMPARE(desk.fp.clipboard.text, clipboard);
        QCOMPARE(desk.settle(), PasteKeys);
        return;
    }
    QVERIFY(calls.isEmpty());
    desk.type("7- 4-"); // whatever is still down goes up
    QVERIFY(desk.tickUntil(t1 + 98).isEmpty());
    QCOMPARE(desk.fp.clipboard.text, QStringLiteral("old clipboard"));
    QCOMPARE(desk.tick(), QStringList{"activate 7"});
    QCOMPARE(desk.fp.clipboard.text, clipboard);
    QCOMPARE(desk.settle(), PasteKeys);
}

void TestAltGrEntry::fortyTwoPastedIntoTheEditor()
{
    Desk desk;
    desk.parts().snippets.setSlot(42, QStringLiteral("Invoice of @@d.m.yyyy@@"));
    desk.altGr();
    desk.tick();
    QVERIFY(desk.digit(4).isEmpty());
    QCOMPARE(desk.fp.clipboard.text, QStringLiteral("old clipboard"));

    // The second digit completes the number: delivered at once, the focus handed back through
    // the window manager (no click anywhere), pasted as soon as the editor is in front again.
    QCOMPARE(desk.digit(2), QStringList{"activate 7"});
    QCOMPARE(desk.fp.clipboard.text, QStringLiteral("Invoice of 05.03.2024"));
    QCOMPARE(desk.fp.clipboard.selection, QStringLiteral("Invoice of 05.03.2024"));
    QCOMPARE(desk.settle(), PasteKeys);
    QVERIFY(desk.tickUntil(desk.now() + 200).isEmpty());
    QCOMPARE(desk.parts().reporter.info.lines(), QStringList{Recognized});
    QVERIFY(desk.fp.boxes.boxes().isEmpty());
}

void TestAltGrEntry::pasteWaitsForTheEditorToComeForward()
{
    Desk desk;
    desk.altGr();
    desk.input().holdActivations = true; // the window manager takes its time
    QCOMPARE(desk.typeAndTick("4+ 4- 2+ 2-"), QStringList{"activate 7"});
    QVERIFY(desk.parts().altGrEntry.AltGrPastePending());
    QVERIFY(desk.settle().isEmpty());
    QVERIFY(desk.tickUntil(desk.now() + 3).isEmpty());

    // Pasted the moment the editor is in front, whether or not a tick comes.
    const int before = int(desk.input().calls.size());
    desk.input().finishActivations();
    QCOMPARE(desk.input().calls.mid(before), PasteKeys);
    QVERIFY(!desk.parts().altGrEntry.AltGrPastePending());
    QVERIFY(desk.tickUntil(desk.now() + 10).isEmpty());
    QVERIFY(desk.settle().isEmpty());
    QCOMPARE(desk.parts().reporter.info.lines(), QStringList{Recognized});
}

void TestAltGrEntry::oneDigitKeepsTheDeadline()
{
    Desk desk;
    desk.altGr();
    const quint64 t0 = desk.now();
    desk.tickUntil(t0 + 40);
    desk.digit(1); // the deadline moves to 99 ticks after the first digit
    const quint64 t1 = desk.now();
    QVERIFY(desk.tickUntil(t1 + 98).isEmpty());
    QCOMPARE(desk.tick(), QStringList{"activate 7"});
    QCOMPARE(desk.fp.clipboard.text, QStringLiteral("Snippet 1"));
    QCOMPARE(desk.settle(), PasteKeys);
}

void TestAltGrEntry::clipboardBoxDuringTheDeliveryPastesOnce()
{
    Desk desk;
    desk.fp.clipboard.refuseOpen = true;
    // The box runs its own event loop: the next ticks come while it is open.
    desk.fp.boxes.whileOpen = [&desk] {
        desk.tick();
        desk.tick();
    };
    desk.altGr();
    QCOMPARE(desk.typeAndTick("1+ 1- 1+ 1-"), QStringList{"activate 7"});
    QCOMPARE(desk.fp.boxes.texts(), QStringList{"Cannot open the clipboard"});
    desk.fp.boxes.whileOpen = nullptr;
    // The editor pastes whatever the clipboard holds, once.
    QCOMPARE(desk.settle(), PasteKeys);
    QVERIFY(desk.tickUntil(desk.now() + 5).isEmpty());
    QVERIFY(desk.settle().isEmpty());
}

void TestAltGrEntry::entryStartedWhileABoxIsOpenSurvivesIt()
{
    Desk desk;
    desk.fp.clipboard.refuseOpen = true;
    // While the box about the first entry is open, the user starts the next one and types 25.
    desk.fp.boxes.whileOpen = [&desk] {
        desk.fp.boxes.whileOpen = nullptr;
        desk.fp.clipboard.refuseOpen = false;
        desk.altGr();
        desk.digit(2);
        desk.digit(5);
    };
    desk.altGr();
    desk.typeAndTick("1+ 1- 1+ 1-");
    QCOMPARE(desk.fp.boxes.texts(), QStringList{"Cannot open the clipboard"});
    // The first entry delivered nothing more; the second one delivered what was typed for it.
    QCOMPARE(desk.fp.clipboard.text, QStringLiteral("Snippet 25"));
    QCOMPARE(desk.fp.clipboard.puts, 1);
    QCOMPARE(desk.parts().altGrEntry.entry().phase, EntryPhase::None);
    QCOMPARE(desk.settle(), PasteKeys);
    QVERIFY(desk.tickUntil(desk.now() + 120).isEmpty());
    QCOMPARE(desk.fp.clipboard.puts, 1);
}

void TestAltGrEntry::fiftyOnePastedUnexpanded()
{
    Desk desk;
    desk.parts().snippets.setSlot(51, QStringLiteral("Invoice of @@d.m.yyyy@@"));
    desk.altGr();
    desk.digit(5);
    QCOMPARE(desk.digit(1), QStringList{"activate 7"});
    QCOMPARE(desk.fp.clipboard.text, QStringLiteral("Invoice of @@d.m.yyyy@@"));
    QCOMPARE(desk.fp.clipboard.selection, QStringLiteral("Invoice of @@d.m.yyyy@@"));
    QCOMPARE(desk.settle(), PasteKeys);
}

void TestAltGrEntry::zeroDeliversTheSelectedLine()
{
    Desk desk;
    desk.parts().snippets.setSlot(2, QStringLiteral("Due @@d.m.yyyy@@"));
    desk.fp.list.lines = {QStringLiteral("Default:"), QStringLiteral("#01: Snippet 1"),
                          QStringLiteral("#02: Due @@d.m.yyyy@@")};
    desk.fp.list.selected = 2;
    desk.altGr();
    desk.digit(0);
    const quint64 t1 = desk.now();
    QCOMPARE(desk.tickUntil(t1 + 99), QStringList{"activate 7"});
    QCOMPARE(desk.fp.clipboard.text, QStringLiteral("Due 05.03.2024"));
    QCOMPARE(desk.fp.clipboard.selection, QStringLiteral("Due 05.03.2024"));
    QCOMPARE(desk.settle(), PasteKeys);
}

void TestAltGrEntry::noDigitReturnsTheFocusOnly()
{
    Desk desk;
    desk.altGr();
    const quint64 t0 = desk.now();
    QVERIFY(desk.tickUntil(t0 + 98).isEmpty());
    QCOMPARE(desk.tick(), QStringList{"activate 7"});
    QVERIFY(desk.tickUntil(t0 + 150).isEmpty());
    QCOMPARE(desk.fp.clipboard.text, QStringLiteral("old clipboard"));
    QCOMPARE(desk.fp.clipboard.puts, 0);
    QCOMPARE(desk.parts().reporter.info.lines(), QStringList{Recognized});
}

void TestAltGrEntry::rejectedNumberPastesTheOldClipboard()
{
    Desk desk;
    desk.altGr();
    desk.digit(9);
    QCOMPARE(desk.digit(9), QStringList{"activate 7"});
    QCOMPARE(desk.parts().reporter.info.lines(),
             QStringList({Recognized, "Wrong keyboard input. Only numbers from 1 to 51 are allowed. "
                                      "The input number was : 99"}));
    QCOMPARE(desk.fp.clipboard.puts, 0);
    QCOMPARE(desk.settle(), PasteKeys);
    QCOMPARE(desk.fp.clipboard.text, QStringLiteral("old clipboard"));
}

void TestAltGrEntry::programAlreadyInFront()
{
    Desk desk;
    desk.input().foreground = MainWindow;
    QCOMPARE(desk.altGr(), QStringList{"activate 1"});
    desk.digit(3);
    QVERIFY(desk.digit(3).isEmpty());
    QVERIFY(desk.tickUntil(desk.now() + 150).isEmpty());
    QCOMPARE(desk.fp.clipboard.text, QStringLiteral("Snippet 33"));
    QVERIFY(desk.parts().reporter.info.lines().isEmpty());
}

void TestAltGrEntry::editorUnknownOrGone_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QStringList>("startCalls");
    QTest::newRow("closed before the deadline") << "closed" << TakeTheFocus;
    QTest::newRow("nothing in front") << "no foreground" << TakeTheFocus;
}

void TestAltGrEntry::editorUnknownOrGone()
{
    QFETCH(QString, how);
    QFETCH(QStringList, startCalls);

    Desk desk;
    if (how == "no foreground")
        desk.input().foreground = 0;
    QCOMPARE(desk.altGr(), startCalls);
    desk.digit(4);
    if (how == "closed")
        desk.input().closeWindow(Editor);
    // The activation goes back to what was in front; no paste, and the user learns why.
    QCOMPARE(desk.digit(2), how == "closed" ? QStringList{"activate 7"} : QStringList{});
    QVERIFY(desk.settle().isEmpty());
    QVERIFY(desk.tickUntil(desk.now() + 50).isEmpty());
    QCOMPARE(desk.fp.clipboard.text, QStringLiteral("Snippet 42"));
    QCOMPARE(desk.parts().reporter.info.lines(), QStringList({Recognized, EditorGone}));
    QVERIFY(desk.fp.boxes.boxes().isEmpty());
}

void TestAltGrEntry::editorRefusingActivationGetsNoPaste()
{
    Desk desk;
    desk.altGr();
    desk.input().activationRefused = true;
    desk.input().foreground = MainWindow;
    QCOMPARE(desk.typeAndTick("4+ 4- 2+ 2-"), QStringList{"activate 7"});
    // Shift+Insert would go to our own window: it is never sent. The wait ends after its time.
    QVERIFY(desk.tickUntil(desk.now() + 2).isEmpty());
    QVERIFY(desk.parts().altGrEntry.AltGrPastePending());
    QTRY_COMPARE(desk.parts().reporter.info.lines(), QStringList({Recognized, EditorNotInFront}));
    QVERIFY(!desk.parts().altGrEntry.AltGrPastePending());
    QVERIFY(!desk.input().calls.contains("paste keys"));
    QCOMPARE(desk.fp.clipboard.text, QStringLiteral("Snippet 42"));
}

void TestAltGrEntry::editorClosedWhileThePasteWaits()
{
    Desk desk;
    desk.altGr();
    desk.input().activationRefused = true;
    desk.input().foreground = MainWindow;
    desk.typeAndTick("4+ 4- 2+ 2-");
    desk.input().closeWindow(Editor);
    QVERIFY(desk.settle().isEmpty());
    QCOMPARE(desk.parts().reporter.info.lines(), QStringList({Recognized, EditorGone}));
    QVERIFY(!desk.parts().altGrEntry.AltGrPastePending());
}

void TestAltGrEntry::delayFromTheSettings()
{
    Desk desk;
    desk.parts().settings.AltGrDelayTicks = 4; // "AltGrDelay = 2"
    desk.altGr();
    const quint64 t0 = desk.now();
    QVERIFY(desk.tickUntil(t0 + 3).isEmpty());
    QCOMPARE(desk.tick(), QStringList{"activate 7"});

    QCOMPARE(desk.altGr(), TakeTheFocus);
    desk.digit(8);
    const quint64 t1 = desk.now();
    QVERIFY(desk.tickUntil(t1 + 3).isEmpty());
    QCOMPARE(desk.tick(), QStringList{"activate 7"});
    QCOMPARE(desk.fp.clipboard.text, QStringLiteral("Snippet 8"));
    QCOMPARE(desk.settle(), PasteKeys);
}

void TestAltGrEntry::nextEntryAfterDelivery()
{
    Desk desk;
    desk.altGr();
    desk.digit(6);
    desk.tickUntil(desk.now() + 100);
    QCOMPARE(desk.fp.clipboard.text, QStringLiteral("Snippet 6"));

    QCOMPARE(desk.altGr(), TakeTheFocus);
    desk.digit(1);
    QCOMPARE(desk.digit(9), QStringList{"activate 7"});
    QCOMPARE(desk.fp.clipboard.text, QStringLiteral("Snippet 19"));
    QCOMPARE(desk.parts().reporter.info.lines(), QStringList({Recognized, Recognized}));
}

void TestAltGrEntry::textsFollowTheLanguage()
{
    Desk desk;
    desk.parts().texts.ToggleLanguage();
    desk.altGr();
    desk.input().activationRefused = true;
    desk.input().foreground = MainWindow;
    desk.typeAndTick("2+ 2- 5+ 5-");
    desk.input().expireActivations();
    QCOMPARE(desk.parts().reporter.info.lines(),
             QStringList({QStringLiteral("Drücken des AltGr Buttons erkannt: 2024-03-05 14.07.09"),
                          QStringLiteral("Der Textausschnitt wurde nicht eingefügt: das Editor Fenster kam "
                                         "nicht nach vorne.")}));
    QVERIFY(desk.fp.boxes.boxes().isEmpty());
}

void TestAltGrEntry::optionOffTheTickIgnoresAltGr()
{
    Desk desk;
    desk.wholeTick = true;
    desk.parts().settings.AltGrOption = false;
    desk.altGr();
    desk.digit(4);
    desk.digit(2);
    QVERIFY(desk.tickUntil(StartTick + 250).isEmpty());
    QVERIFY(desk.input().calls.isEmpty());
    QVERIFY(desk.parts().reporter.info.lines().isEmpty());
    QCOMPARE(desk.fp.clipboard.text, QStringLiteral("old clipboard"));
}

void TestAltGrEntry::keysTypedWhileOffStartNothing()
{
    Desk desk;
    desk.wholeTick = true;
    desk.parts().settings.AltGrOption = false;
    desk.type("G+ G- 4+ 4- 2+ 2-");
    desk.tick();
    desk.parts().settings.AltGrOption = true;
    desk.parts().altGrEntry.AltGrOptionChanged(true);
    QVERIFY(desk.tickUntil(StartTick + 250).isEmpty());
    QCOMPARE(desk.fp.clipboard.text, QStringLiteral("old clipboard"));
    QCOMPARE(desk.altGr(), TakeTheFocus);
}

void TestAltGrEntry::wholeTickRunsTheEntry()
{
    Desk desk;
    desk.wholeTick = true;
    QCOMPARE(desk.altGr(), TakeTheFocus);
    desk.digit(4);
    QCOMPARE(desk.digit(2), QStringList{"activate 7"});
    QCOMPARE(desk.fp.clipboard.text, QStringLiteral("Snippet 42"));
    QCOMPARE(desk.settle(), PasteKeys);
}

void TestAltGrEntry::optionOffMidEntryGivesTheFocusBack()
{
    Desk desk;
    desk.altGr();
    desk.digit(4);
    const quint64 t1 = desk.now();
    desk.tick();

    const int before = int(desk.input().calls.size());
    desk.parts().settings.AltGrOption = false;
    desk.parts().altGrEntry.AltGrOptionChanged(false);
    QCOMPARE(desk.input().calls.mid(before), QStringList{"activate 7"});

    // On again before the old deadline: the entry is gone, no digit completes it, nothing is
    // delivered or pasted, and the focus is not given back a second time.
    desk.parts().settings.AltGrOption = true;
    desk.parts().altGrEntry.AltGrOptionChanged(true);
    desk.input().foreground = Editor;
    desk.digit(2);
    QVERIFY(desk.tickUntil(t1 + 150).isEmpty());
    QCOMPARE(desk.fp.clipboard.text, QStringLiteral("old clipboard"));
    QCOMPARE(desk.parts().reporter.info.lines(), QStringList{Recognized});

    // AltGr is watched again.
    QCOMPARE(desk.altGr(), TakeTheFocus);
}

void TestAltGrEntry::optionOffDropsAWaitingPaste()
{
    Desk desk;
    desk.altGr();
    desk.input().holdActivations = true;
    desk.input().foreground = MainWindow;
    desk.typeAndTick("4+ 4- 2+ 2-");
    desk.parts().settings.AltGrOption = false;
    desk.parts().altGrEntry.AltGrOptionChanged(false);
    desk.parts().settings.AltGrOption = true;
    desk.parts().altGrEntry.AltGrOptionChanged(true);
    desk.input().finishActivations();
    QVERIFY(!desk.input().calls.contains("paste keys"));
    QVERIFY(desk.tickUntil(desk.now() + 10).isEmpty());
    QCOMPARE(desk.parts().reporter.info.lines(), QStringList{Recognized});
}

void TestAltGrEntry::optionOffWithoutEntryDoesNothing()
{
    Desk desk;
    desk.input().foreground = MainWindow;
    desk.altGr(); // an entry without a taken focus
    const int before = int(desk.input().calls.size());
    desk.parts().altGrEntry.AltGrOptionChanged(false);
    desk.parts().altGrEntry.AltGrOptionChanged(false);
    QCOMPARE(desk.input().calls.mid(before), QStringList{});
    desk.digit(5);
    desk.tickUntil(desk.now() + 120);
    QCOMPARE(desk.fp.clipboard.text, QStringLiteral("old clipboard"));
}

void TestAltGrEntry::optionOnUnavailableSaysSo_data()
{
    QTest::addColumn<int>("why");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<bool>("german");
    QTest::addColumn<QString>("line");
    QTest::newRow("no X display") << int(Unavailability::NoX11Display) << "" << false
                                  << "Global keys cannot be read in this session (no X display): AltGr entry is "
                                     "not available.";
    QTest::newRow("display cannot be opened")
        << int(Unavailability::DisplayCannotBeOpened) << ":9" << false
        << "Global keys cannot be read in this session (the X display :9 cannot be opened): AltGr entry is not "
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
    desk.input().isAvailable = false;
    desk.input().reason = {Unavailability(why), detail};
    desk.parts().altGrEntry.AltGrOptionChanged(true);
    QCOMPARE(desk.parts().reporter.info.lines(), QStringList{line});
    QVERIFY(desk.input().calls.isEmpty());
}

void TestAltGrEntry::optionOnAvailableAddsNoLine()
{
    Desk desk;
    desk.parts().altGrEntry.AltGrOptionChanged(true);
    QVERIFY(desk.parts().reporter.info.lines().isEmpty());
    QVERIFY(desk.input().calls.isEmpty());
}

void TestAltGrEntry::unavailablePlatformStepsDoNothing()
{
    Desk desk;
    desk.input().isAvailable = false;
    desk.type("G+ G- 4+ 4- 2+ 2-");
    QVERIFY(desk.tickUntil(StartTick + 250).isEmpty());
    QVERIFY(desk.parts().reporter.info.lines().isEmpty());
    QCOMPARE(desk.fp.clipboard.text, QStringLiteral("old clipboard"));
    QVERIFY(desk.fp.boxes.boxes().isEmpty());
}

QTEST_GUILESS_MAIN(TestAltGrEntry)
#include "test_altgr_entry.moc"
