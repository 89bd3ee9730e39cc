/*
 * Drives the tick engine by hand against a FakeProgram, so time is a count of RunTick calls and no
 * real timer, window or clipboard is needed. The ticks are checked for the lamp colour, the
 * message and hook of the first tick, the deadline of a number typed after Ctrl, the button under
 * the pointer, and the AltGr steps. Keys enter between ticks through WindowEntryKeyDown, which can
 * deliver a snippet itself or leave that to a later tick. Results are read back from the fake
 * dialog, clipboard, boxes and info lines.
 */
#include "window/Hover.h"
#include "window/TickEngine.h"
#include "platform/VirtualKeys.h"
#include "program/fake/FakeProgram.h"
#include "support/CopiedLines.h"
#include "snippets/SnippetList.h"
#include "support/NumberedSet.h"

#include <QtTest>

namespace {

// The lamp's two resting colours: green with the dialog in front, grey with it behind. A waiting
// number entry covers either one with amber.
constexpr Rgb Green{0, 255, 0};
constexpr Rgb Grey{229, 229, 229};

void runTicks(FakeProgram& fp, int count)
{
    for (int i = 0; i < count; ++i)
        fp.parts.tick.RunTick();
}

// Key names of the test tables: "Ctrl", "Ins", "Enter", "Num4" (keypad), "0".."9" and "A".."Z".
int keyCode(const QString& name)
{
    // The long names must be tested before the last line, which looks at the first character only
    // and would turn "Ctrl" into the key C.
    if (name == QLatin1String("Ctrl"))
        return vk::Control;
    if (name == QLatin1String("Ins"))
        return vk::Insert;
    if (name == QLatin1String("Enter"))
        return vk::Return;
    // The keypad has its own codes: "Num4" gives Numpad0 + 4, which differs from the "4" of the
    // digit row.
    if (name.startsWith(QLatin1String("Num")))
        return vk::Numpad0 + name.mid(3).toInt();
    return name.at(0).unicode(); // digit row and letters share their character codes
}

// No tick passes between the keys of one call, so they all fall on the same tick. The return value
// is dropped here; onlyTheEntrysEnterIsUsedUp() checks it. Skipping empty parts matters, as
// keyCode() needs at least one character.
void typeKeys(FakeProgram& fp, const QString& keys)
{
    for (const QString& name : keys.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        fp.parts.tick.WindowEntryKeyDown(keyCode(name));
}

// Button numbers index the array directly, without subtracting 1. The rectangles must have been
// set by LayOutButtonGrid first.
QPoint centreOf(const FakeProgram& fp, int button)
{
    const ScreenRect& r = fp.parts.dialog.buttons[size_t(button)].rect;
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

} // namespace

// Each test builds its own FakeProgram, whose tick count starts at 0, so the tick numbers named in
// the tests count from there.
class TestTickEngine : public QObject {
    Q_OBJECT
private slots:
    void lampFollowsTwoTicks_data();
    void lampFollowsTwoTicks();
    void lampWithoutWindowStaysUnpainted();
    void firstTickMessage_data();
    void firstTickMessage();
    void hookInstalledOnceAfterTheBox();
    void nestedTickDuringTheBoxInstallsNothing();
    void firstTickWithoutWindow();
    void windowEntry_data();
    void windowEntry();
    void deliveryExactlyFiftyTicksAfterFirstDigit();
    void secondDigitDeliversAtOnce();
    void onlyTheEntrysEnterIsUsedUp();
    void lampShowsTheWaitingEntry();
    void heldCtrlPushesTheDeadline();
    void entryWithoutDigitEndsSilently();
    void entryStartedDuringClipboardBoxSurvives();
    void hoverTracksButtonUnderPointer();
    void hoverClearedOnBareDialog();
    void hoverMargin_data();
    void hoverMargin();
    void hoverOutsideRestoresAllAndStops();
    void hoverNotTrackedWithoutWindow();
    void altGrStepsRunOnlyWithOption();
    void windowEntryDelayFromTheSettings();
};

void TestTickEngine::lampFollowsTwoTicks_data()
{
    // One letter per tick: F in front, B behind. Paints: G green, g grey, . nothing.
    QTest::addColumn<QString>("front");
    // Holds one character for each letter of "front", so the position shows on which tick a paint
    // happened.
    QTest::addColumn<QString>("paints");
    // The lamp starts out as "behind", so staying behind paints nothing, not even grey.
    QTest::newRow("never in front") << "BBBB"
                                    << "....";
    // A change is painted only on the second tick in a row that sees it. In "FBFF" the B starts
    // the count again, so green comes on tick 4, not on tick 2 or 3.
    QTest::newRow("one tick in front") << "FBBB"
                                       << "....";
    QTest::newRow("second tick in front") << "FF"
                                          << ".G";
    QTest::newRow("stays in front") << "FFFFF"
                                    << ".G...";
    QTest::newRow("in front with blips") << "FBFBFB"
                                         << "......";
    QTest::newRow("blip behind changes nothing") << "FFBFF"
                                                 << ".G...";
    QTest::newRow("second tick behind") << "FFBB"
                                        << ".G.g";
    QTest::newRow("back and forth") << "FFBBFF"
                                    << ".G.g.G";
    QTest::newRow("blip then in front") << "FBFF"
                                        << "...G";
}

void TestTickEngine::lampFollowsTwoTicks()
{
    QFETCH(QString, front);
    QFETCH(QString, paints);
    FakeProgram fp;
    QString seen;
    for (const QChar c : front) {
        fp.dialog.active = c == QLatin1Char('F');
        // Comparing the paint counter tells no paint from one paint of the same colour. More than
        // one paint in a tick gives "!", and an unexpected colour "?", so either one fails the
        // comparison.
        const int before = fp.dialog.lampPaints;
        fp.parts.tick.RunTick();
        if (fp.dialog.lampPaints == before)
            seen += QLatin1Char('.');
        else if (fp.dialog.lampPaints == before + 1)
            seen += fp.dialog.lamp == Green  ? QLatin1Char('G')
                    : fp.dialog.lamp == Grey ? QLatin1Char('g')
                                             : QLatin1Char('?');
        else
            seen += QLatin1Char('!');
    }
    QCOMPARE(seen, paints);
}

void TestTickEngine::lampWithoutWindowStaysUnpainted()
{
    FakeProgram fp;
    fp.dialog.active = true;
    // A null view stands for a dialog without a window. The ticks go on, but those five do not
    // count towards the two ticks in front that the lamp needs.
    fp.parts.dialog.view = nullptr;
    runTicks(fp, 5);
    fp.parts.dialog.view = &fp.dialog;
    fp.parts.tick.RunTick();
    QCOMPARE(fp.dialog.lampPaints, 0); // first tick in front
    fp.parts.tick.RunTick();
    QCOMPARE(fp.dialog.lamp, Green);
    // Ticks without a window are counted as well: 5 + 1 + 1 = 7.
    QCOMPARE(fp.parts.tick.TickCount(), quint64(7));
}

void TestTickEngine::firstTickMessage_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("german");
    QTest::addColumn<QString>("message");
    const QString x = QStringLiteral(
        "The saved x start position of the Quillbox window was not plausible and was corrected.");
    const QString y = QStringLiteral(
        "The saved y start position of the Quillbox window was not plausible and was corrected.");
    // The message names the axis only, so two codes share each text. The codes are not in the same
    // order for both axes: 1 is too small and 2 too large for x, but 3 is too large and 4 negative
    // for y.
    QTest::newRow("0 no message") << 0 << false << QString();
    QTest::newRow("1 x too small") << 1 << false << x;
    QTest::newRow("2 x too large") << 2 << false << x;
    QTest::newRow("3 y too large") << 3 << false << y;
    QTest::newRow("4 y negative") << 4 << false << y;
    QTest::newRow("4 in German") << 4 << true
                                 << QStringLiteral(
                                        "Die gepeicherte y Startposition des Quillbox Fensters war "
                                        "nicht plausibel und wurde korrigiert.");
}

void TestTickEngine::firstTickMessage()
{
    QFETCH(int, code);
    QFETCH(bool, german);
    QFETCH(QString, message);
    FakeProgram fp;
    // The language must be switched before the first tick, because the message is shown during
    // that tick.
    if (german)
        fp.parts.texts.ToggleLanguage();
    fp.parts.dialog.startPositionCode = code;
    fp.parts.tick.RunTick();
    QCOMPARE(fp.boxes.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    if (!message.isEmpty())
        QCOMPARE(fp.boxes.boxes().first().buttons, BoxButtons::Ok);
    // The hook is installed on the first tick whether or not there was a message.
    QVERIFY(fp.dialog.hookInstalled);
    runTicks(fp, 3);
    // Further ticks must not repeat the message.
    QCOMPARE(fp.boxes.boxes().size(), message.isEmpty() ? 0 : 1);
    // The message is a plain notice and must not raise the error box counter.
    QCOMPARE(fp.parts.reporter.ErrorBoxCount(), 0);
}

void TestTickEngine::hookInstalledOnceAfterTheBox()
{
    FakeProgram fp;
    fp.parts.dialog.startPositionCode = 1;
    // Starts as true so that the test also fails if the box never opens and the callback never
    // runs.
    bool installedWhileOpen = true;
    fp.boxes.whileOpen = [&] { installedWhileOpen = fp.dialog.hookInstalled; };
    fp.parts.tick.RunTick();
    QVERIFY(!installedWhileOpen);
    QVERIFY(fp.dialog.hookInstalled);
    runTicks(fp, 10);
    // Eleven ticks have run by now, and only the first one installed the hook.
    QCOMPARE(fp.dialog.hookInstalls, 1);
}

void TestTickEngine::nestedTickDuringTheBoxInstallsNothing()
{
    FakeProgram fp;
    fp.parts.dialog.startPositionCode = 3;
    // Starts at -1, a value no counter gives, so a callback that never ran cannot pass for "no
    // installs".
    int nestedInstalls = -1;
    fp.boxes.whileOpen = [&] {
        runTicks(fp, 2); // the box's own message loop keeps the timer running
        nestedInstalls = fp.dialog.hookInstalls;
    };
    fp.parts.tick.RunTick();
    QCOMPARE(nestedInstalls, 0);
    // The outer tick installs the hook once its box has closed. The two ticks inside the box
    // neither did this for it nor opened a second box.
    QCOMPARE(fp.dialog.hookInstalls, 1);
    QCOMPARE(fp.boxes.boxes().size(), 1);
    // The nested ticks count like others: one outer and two inner make 3.
    QCOMPARE(fp.parts.tick.TickCount(), quint64(3));
}

void TestTickEngine::firstTickWithoutWindow()
{
    FakeProgram fp;
    // The message does not need a window, but the hook does, so only the box is expected.
    fp.parts.dialog.view = nullptr;
    fp.parts.dialog.startPositionCode = 2;
    fp.parts.tick.RunTick();
    QCOMPARE(fp.boxes.boxes().size(), 1);
    QVERIFY(!fp.dialog.hookInstalled);
}

void TestTickEngine::windowEntry_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<bool>("atOnce"); // delivered with the last key, else on the deadline (tick 50)
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("info");
    const QString wrong = QStringLiteral("Wrong keyboard input. Only numbers from 1 to 51 are allowed. "
                                         "The input number was : ");
    const QString old = QStringLiteral("old");
    // A single digit has to wait, because a second one may follow. It is delivered only when the
    // deadline passes.
    QTest::newRow("Ctrl 7") << "Ctrl 7" << false << expanded(7) << QString();
    // A lone 0 stands for the selected list line, which windowEntry() sets to 12.
    QTest::newRow("Ctrl 0: selected line") << "Ctrl 0" << false << expanded(12) << QString();
    QTest::newRow("Ctrl 7 Enter") << "Ctrl 7 Enter" << true << expanded(7) << QString();
    QTest::newRow("Ctrl 0 Enter: selected line") << "Ctrl 0 Enter" << true << expanded(12) << QString();
    // Without a digit, Enter has nothing to deliver and ends the entry, so the 7 after it is an
    // ordinary key.
    QTest::newRow("Ctrl Enter 7: Enter ends the entry") << "Ctrl Enter 7" << false << old << QString();
    // A second digit completes the number, so 5 and 1 give 51 at once. This is also the largest
    // number allowed.
    QTest::newRow("Ctrl 5 1 expanded") << "Ctrl 5 1" << true << expanded(51) << QString();
    QTest::newRow("Ctrl 4 2") << "Ctrl 4 2" << true << expanded(42) << QString();
    // The range is checked once the number is complete. A wrong number leaves the clipboard alone
    // and is reported in the info list, not in a box.
    QTest::newRow("Ctrl 6 0") << "Ctrl 6 0" << true << old << wrong + QStringLiteral("60");
    // Two zeros make the number 0, reported as "0". Only a single 0 means the selected line.
    QTest::newRow("Ctrl 0 0") << "Ctrl 0 0" << true << old << wrong + QStringLiteral("0");
    QTest::newRow("Ctrl 5 2") << "Ctrl 5 2" << true << old << wrong + QStringLiteral("52");
    QTest::newRow("Ctrl 1 2 3: the 3 is just a key") << "Ctrl 1 2 3" << true << expanded(12) << QString();
    QTest::newRow("Ctrl 4 2 Enter: the Enter is just a key") << "Ctrl 4 2 Enter" << true << expanded(42) << QString();
    // Any key that is not part of an entry drops it, including the digit already typed.
    QTest::newRow("Ctrl 1 A") << "Ctrl 1 A" << false << old << QString();
    // Keypad digits do not count as digits of an entry and end it like a letter.
    QTest::newRow("Ctrl keypad 4") << "Ctrl Num4" << false << old << QString();
    // Insert is passed over: the entry goes on, and 1 and 2 still make 12.
    QTest::newRow("Ctrl 1 Insert 2") << "Ctrl 1 Ins 2" << true << expanded(12) << QString();
    QTest::newRow("Ctrl Insert 3") << "Ctrl Ins 3" << false << expanded(3) << QString();
    QTest::newRow("Ctrl+C") << "Ctrl C" << false << old << QString();
    QTest::newRow("Ctrl alone") << "Ctrl" << false << old << QString();
    QTest::newRow("digits without Ctrl") << "4 2" << false << old << QString();
    QTest::newRow("Enter without Ctrl") << "4 Enter" << false << old << QString();
    // A new Ctrl starts from nothing, so the 3 is lost and does not make 38.
    QTest::newRow("Ctrl 3 Ctrl 8 restarts") << "Ctrl 3 Ctrl 8" << false << expanded(8) << QString();
}

void TestTickEngine::windowEntry()
{
    QFETCH(QString, keys);
    QFETCH(bool, atOnce);
    QFETCH(QString, clipboard);
    QFETCH(QString, info);
    FakeProgram fp;
    fillSet(fp);
    fp.list.selected = 12;
    runTicks(fp, 1);
    typeKeys(fp, keys); // on tick 1: every deadline falls on tick 51

    // The keys came on tick 1, so after 49 more ticks it is tick 50 and nothing may have happened
    // yet. The next tick, 51, is the deadline.
    if (!atOnce) {
        QCOMPARE(fp.clipboard.text, QStringLiteral("old"));
        runTicks(fp, 49);
        QCOMPARE(fp.clipboard.text, QStringLiteral("old"));
        QVERIFY(fp.parts.reporter.info.lines().isEmpty());
        fp.parts.tick.RunTick();
    }
    QCOMPARE(fp.clipboard.text, clipboard);
    // Lines that report a copy are filtered out first, so only a wrong-input message can remain.
    QCOMPARE(otherThanCopied(fp.parts.reporter.info.lines()), info.isEmpty() ? QStringList() : QStringList{info});

    // Every write to the clipboard must leave exactly one line about it in the info list; for a
    // wrong or dropped entry both numbers are 0.
    QCOMPARE(copiedLines(fp.parts.reporter.info.lines()), fp.clipboard.puts);

    const int puts = fp.clipboard.puts;
    const qsizetype lines = fp.parts.reporter.info.lines().size();
    // These 120 ticks cover more than two full delays, enough for a forgotten deadline to show up
    // as a second delivery.
    runTicks(fp, 120);
    QCOMPARE(fp.clipboard.puts, puts);
    QCOMPARE(fp.parts.reporter.info.lines().size(), lines);
    QVERIFY(fp.boxes.boxes().isEmpty());
}

void TestTickEngine::onlyTheEntrysEnterIsUsedUp()
{
    FakeProgram fp;
    fillSet(fp);
    // The return value tells the caller whether the key is used up. True means the window must not
    // act on it as well.
    TickEngine& tick = fp.parts.tick;
    // Enter with no digit waiting keeps its meaning in the window (it ends the dialog there).
    QVERIFY(!tick.WindowEntryKeyDown(vk::Return));
    QVERIFY(!tick.WindowEntryKeyDown(vk::Control));
    // This Enter ends the entry but is not used up, since no digit was waiting. That is why Ctrl
    // has to be pressed again below.
    QVERIFY(!tick.WindowEntryKeyDown(vk::Return));
    QVERIFY(!tick.WindowEntryKeyDown(vk::Control));
    // Ctrl and digits return false even while they build up an entry; only the Enter that delivers
    // returns true.
    QVERIFY(!tick.WindowEntryKeyDown(vk::Digit0 + 4));
    QVERIFY(tick.WindowEntryKeyDown(vk::Return));
    QCOMPARE(fp.clipboard.text, expanded(4));
    // The delivery ended the entry, so a second Enter belongs to the window again.
    QVERIFY(!tick.WindowEntryKeyDown(vk::Return));
}

void TestTickEngine::lampShowsTheWaitingEntry()
{
    FakeProgram fp;
    fillSet(fp);
    constexpr Rgb Amber{255, 191, 0};
    fp.dialog.active = true;
    // Two ticks are needed before the lamp turns green.
    runTicks(fp, 2);
    QCOMPARE(fp.dialog.lamp, Green);

    // The key itself paints the lamp amber; no tick has to pass.
    typeKeys(fp, QStringLiteral("Ctrl"));
    QCOMPARE(fp.dialog.lamp, Amber);
    QCOMPARE(fp.dialog.lampText, QString());
    runTicks(fp, 3); // the ticks keep it
    QCOMPARE(fp.dialog.lamp, Amber);
    typeKeys(fp, QStringLiteral("4"));
    QCOMPARE(fp.dialog.lampText, QStringLiteral("4"));
    typeKeys(fp, QStringLiteral("2"));
    // The second digit delivers and gives the lamp back in the same call. It returns to green
    // because the dialog is in front.
    QCOMPARE(fp.clipboard.text, expanded(42));
    QCOMPARE(fp.dialog.lamp, Green);
    QCOMPARE(fp.dialog.lampText, QString());

    // Behind another window the entry still shows; when it runs out the lamp is grey again.
    fp.dialog.active = false;
    // Two ticks behind turn the resting colour to grey before the next entry begins.
    runTicks(fp, 2);
    typeKeys(fp, QStringLiteral("Ctrl 7"));
    QCOMPARE(fp.dialog.lamp, Amber);
    QCOMPARE(fp.dialog.lampText, QStringLiteral("7"));
    // The 50 ticks are the whole delay of the waiting 7, so the last of them delivers it and takes
    // the amber away.
    runTicks(fp, 50);
    QCOMPARE(fp.clipboard.text, expanded(7));
    QCOMPARE(fp.dialog.lamp, Grey);
    QCOMPARE(fp.dialog.lampText, QString());

    // A key that ends the entry without a number gives the lamp back too.
    typeKeys(fp, QStringLiteral("Ctrl 3 C"));
    QCOMPARE(fp.dialog.lamp, Grey);
    QCOMPARE(fp.dialog.lampText, QString());
}

void TestTickEngine::deliveryExactlyFiftyTicksAfterFirstDigit()
{
    FakeProgram fp;
    fillSet(fp);
    runTicks(fp, 3);
    // Ctrl comes on tick 3, and without a digit its entry would end on tick 53. The digit on tick
    // 33 starts the delay afresh, so the deadline becomes 33 + 50 = 83.
    typeKeys(fp, QStringLiteral("Ctrl"));
    runTicks(fp, 30);
    typeKeys(fp, QStringLiteral("4")); // at tick 33
    runTicks(fp, 49);
    QCOMPARE(fp.clipboard.text, QStringLiteral("old"));
    fp.parts.tick.RunTick(); // tick 83
    QCOMPARE(fp.clipboard.text, expanded(4));
    QCOMPARE(fp.clipboard.puts, 1);
}

void TestTickEngine::secondDigitDeliversAtOnce()
{
    FakeProgram fp;
    fillSet(fp);
    // The 1 comes on tick 0 and would be delivered alone on tick 50. The 9 arrives on tick 40, in
    // time to make it 19.
    typeKeys(fp, QStringLiteral("Ctrl 1"));
    runTicks(fp, 40);
    typeKeys(fp, QStringLiteral("9"));
    QCOMPARE(fp.clipboard.text, expanded(19));
    runTicks(fp, 60); // past the first digit's deadline: nothing more
    QCOMPARE(fp.clipboard.puts, 1);
}

void TestTickEngine::heldCtrlPushesTheDeadline()
{
    FakeProgram fp;
    fillSet(fp);
    // This first Ctrl alone would run out on tick 50. The 7 on tick 60 counts only because the
    // repeat on tick 45 moved the end, and it then sets its own deadline, 60 + 50 = 110.
    typeKeys(fp, QStringLiteral("Ctrl"));
    runTicks(fp, 45);
    typeKeys(fp, QStringLiteral("Ctrl")); // key repeat: the entry now runs to tick 95
    runTicks(fp, 15);
    typeKeys(fp, QStringLiteral("7")); // tick 60, after the first Ctrl's deadline
    runTicks(fp, 49);
    QCOMPARE(fp.clipboard.text, QStringLiteral("old"));
    fp.parts.tick.RunTick(); // tick 110
    QCOMPARE(fp.clipboard.text, expanded(7));
}

void TestTickEngine::entryWithoutDigitEndsSilently()
{
    FakeProgram fp;
    fillSet(fp);
    typeKeys(fp, QStringLiteral("Ctrl"));
    // The entry began on tick 0 and ends on tick 50 itself, so a key typed right after that tick
    // is already too late.
    runTicks(fp, 50);
    typeKeys(fp, QStringLiteral("7")); // too late: the entry has ended
    runTicks(fp, 200);
    QCOMPARE(fp.clipboard.text, QStringLiteral("old"));
    QVERIFY(fp.parts.reporter.info.lines().isEmpty());
    QVERIFY(fp.boxes.boxes().isEmpty());
}

void TestTickEngine::entryStartedDuringClipboardBoxSurvives()
{
    FakeProgram fp;
    fillSet(fp);
    // Makes the delivery of the 7 fail, which opens the error box that the callback below needs.
    fp.clipboard.unavailable = true;
    bool typed = false;
    fp.boxes.whileOpen = [&] {
        // Only the first box may type. Otherwise a further box would start another entry and hide
        // what is tested.
        if (typed)
            return;
        typed = true;
        // The clipboard has to work again before the 8 falls due, or its delivery would fail too.
        fp.clipboard.unavailable = false;
        fp.parts.tick.RunTick(); // the box's own message loop keeps the timer running
        typeKeys(fp, QStringLiteral("Ctrl 8"));
    };
    typeKeys(fp, QStringLiteral("Ctrl 7"));
    // Tick 50 tries to deliver the 7 and opens the box, inside which tick 51 runs and the 8 is
    // typed. When the box closes, the interrupted tick must not clear this newer entry.
    runTicks(fp, 50);
    QCOMPARE(fp.boxes.texts(), QStringList{QStringLiteral("Cannot open the clipboard")});
    // The 7 is lost with the failed attempt; it is not tried again.
    QCOMPARE(fp.clipboard.text, QStringLiteral("old"));
    // The 8 falls due on tick 51 + 50 = 101, which is the last of these ticks.
    runTicks(fp, 50); // the 8 came on tick 51
    QCOMPARE(fp.clipboard.text, expanded(8));
    QCOMPARE(fp.boxes.boxes().size(), 1);
}

void TestTickEngine::hoverTracksButtonUnderPointer()
{
    FakeProgram fp;
    LayOutButtonGrid(fp.parts.dialog);
    fp.parts.dialog.hoveredButton = 23;
    // hoveredButton is the highlighted button and pointerOverButton the one last found under the
    // pointer. Here 0 means none found yet with tracking on, while -2 would mean that tracking is
    // off.
    fp.parts.dialog.pointerOverButton = 0;
    fp.dialog.cursor = centreOf(fp, 23);
    fp.parts.tick.RunTick();
    QCOMPARE(fp.parts.dialog.pointerOverButton, 23);
    QCOMPARE(fp.parts.dialog.hoveredButton, 23);
    QVERIFY(fp.dialog.buttonColours.isEmpty());

    fp.dialog.cursor = centreOf(fp, 108);
    fp.parts.tick.RunTick();
    QCOMPARE(fp.parts.dialog.pointerOverButton, 108);
    // The tick only notes the move from 23 to 108 and repaints neither button.
    QVERIFY(fp.dialog.buttonColours.isEmpty());
}

void TestTickEngine::hoverClearedOnBareDialog()
{
    FakeProgram fp;
    LayOutButtonGrid(fp.parts.dialog);
    fp.parts.dialog.hoveredButton = 7;
    fp.parts.dialog.pointerOverButton = 7;
    // The right and bottom edges still belong to the dialog, so this is a place without a button
    // and not outside. One pixel further, x = 401, is outside, as a later test shows.
    fp.dialog.cursor = QPoint(400, 500); // the window's bottom-right corner, over no button
    fp.parts.tick.RunTick();
    // Only the highlighted button is repainted, in its own standard colour; the others were never
    // changed.
    QCOMPARE(fp.dialog.buttonColours.size(), 1);
    QCOMPARE(fp.dialog.buttonColours.value(7), StandardFaceColour(7));
    QCOMPARE(fp.parts.dialog.hoveredButton, 0);
    // The old number stays, though the pointer has left the button. Any value but -2 keeps the
    // tracking alive, so code reading this field must not take it for the highlight.
    QCOMPARE(fp.parts.dialog.pointerOverButton, 7); // tracking goes on

    fp.dialog.buttonColours.clear();
    fp.parts.tick.RunTick();
    QVERIFY(fp.dialog.buttonColours.isEmpty()); // nothing highlighted any more
}

void TestTickEngine::hoverMargin_data()
{
    // A button still counts as hit up to 4 pixels outside its edge, so small gaps do not make the
    // highlight flicker off.
    QTest::addColumn<int>("offset"); // pixels left of button 12's left edge
    QTest::addColumn<bool>("keeps");
    QTest::newRow("on the edge") << 0 << true;
    QTest::newRow("3 px outside") << 3 << true;
    QTest::newRow("4 px outside") << 4 << true;
    QTest::newRow("5 px outside") << 5 << false;
}

void TestTickEngine::hoverMargin()
{
    QFETCH(int, offset);
    QFETCH(bool, keeps);
    FakeProgram fp;
    LayOutButtonGrid(fp.parts.dialog);
    fp.parts.dialog.hoveredButton = 12;
    // Starts at 0 so that a 12 afterwards can only come from this tick.
    fp.parts.dialog.pointerOverButton = 0;
    const ScreenRect& r = fp.parts.dialog.buttons[12].rect;
    // Five pixels below the top keeps the point well within the button's height, so only the
    // horizontal distance decides.
    fp.dialog.cursor = QPoint(r.left - offset, r.top + 5);
    fp.parts.tick.RunTick();
    if (keeps) {
        QCOMPARE(fp.parts.dialog.pointerOverButton, 12);
        QCOMPARE(fp.parts.dialog.hoveredButton, 12);
        QVERIFY(fp.dialog.buttonColours.isEmpty());
    } else {
        QCOMPARE(fp.parts.dialog.pointerOverButton, 0);
        QCOMPARE(fp.parts.dialog.hoveredButton, 0);
        QCOMPARE(fp.dialog.buttonColours.value(12), StandardFaceColour(12));
    }
}

void TestTickEngine::hoverOutsideRestoresAllAndStops()
{
    FakeProgram fp;
    LayOutButtonGrid(fp.parts.dialog);
    fp.parts.dialog.hoveredButton = 40;
    fp.parts.dialog.pointerOverButton = 40;
    fp.dialog.cursor = QPoint(401, 250);
    fp.parts.tick.RunTick();
    // Leaving the dialog repaints all the buttons, not just the highlighted 40. Buttons are
    // numbered from 1.
    QCOMPARE(fp.dialog.buttonColours.size(), ButtonCount);
    for (int i = 1; i <= ButtonCount; ++i)
        QCOMPARE(fp.dialog.buttonColours.value(i), StandardFaceColour(i));
    QCOMPARE(fp.parts.dialog.hoveredButton, 0);
    QCOMPARE(fp.parts.dialog.pointerOverButton, -2);

    // Tracking stays off, even over a button, until the pointer moves over the dialog again.
    fp.dialog.buttonColours.clear();
    fp.dialog.cursor = centreOf(fp, 5);
    runTicks(fp, 3);
    QCOMPARE(fp.parts.dialog.pointerOverButton, -2);
    QVERIFY(fp.dialog.buttonColours.isEmpty());

    // A mouse move only turns the tracking on again; the next tick finds out which button it is.
    HoverMouseMove(fp.parts.dialog);
    fp.parts.tick.RunTick();
    QCOMPARE(fp.parts.dialog.pointerOverButton, 5);
}

void TestTickEngine::hoverNotTrackedWithoutWindow()
{
    FakeProgram fp;
    LayOutButtonGrid(fp.parts.dialog);
    fp.parts.dialog.pointerOverButton = 0;
    // Tracking is switched on by the 0 above, so the missing window alone has to keep the ticks
    // from looking for a button.
    fp.parts.dialog.view = nullptr;
    runTicks(fp, 3);
    QCOMPARE(fp.parts.dialog.pointerOverButton, 0);
    QVERIFY(fp.dialog.buttonColours.isEmpty());
}

void TestTickEngine::altGrStepsRunOnlyWithOption()
{
    FakeProgram fp;
    fillSet(fp);
    // The program's own window is 5 while the foreground window is 77, so the keys are pressed
    // with another program in front.
    fp.parts.dialog.mainWindow = 5;
    fp.input.ownWindow = 5;
    fp.input.foreground = 77;
    fp.input.addWindow(77);

    // Both keys are up again before the tick runs, so a short tap between two ticks has to be
    // recognised, not just a key that is still held.
    const auto tapCtrlAlt = [&fp] {
        fp.input.press(vk::Control);
        fp.input.press(vk::Alt);
        fp.input.release(vk::Alt);
        fp.input.release(vk::Control);
    };
    tapCtrlAlt();
    fp.parts.tick.RunTick();
    QVERIFY(fp.parts.reporter.info.lines().isEmpty());
    // With the option off, the tick must neither report the tap nor send any input.
    QVERIFY(fp.input.calls.isEmpty());

    fp.parts.settings.AltGrOption = true;
    tapCtrlAlt();
    fp.parts.tick.RunTick();
    // Exactly one line is expected, so the tap made while the option was off is not reported late.
    QCOMPARE(fp.parts.reporter.info.lines(),
             QStringList{QStringLiteral("AltGr button pressing recognized: 2024-03-05 14.07.09")});
}

void TestTickEngine::windowEntryDelayFromTheSettings()
{
    FakeProgram fp;
    fillSet(fp);
    // The delay is counted in ticks, two for each unit of the setting.
    fp.parts.settings.WindowEntryDelayTicks = 6; // "WindowEntryDelay = 3"
    runTicks(fp, 2);
    // Ctrl on tick 2 allows until tick 8. The digit on tick 6 is in time and moves the deadline to
    // 6 + 6 = 12.
    typeKeys(fp, QStringLiteral("Ctrl"));
    runTicks(fp, 4);
    typeKeys(fp, QStringLiteral("2")); // at tick 6
    runTicks(fp, 5);
    QCOMPARE(fp.clipboard.text, QStringLiteral("old"));
    fp.parts.tick.RunTick(); // tick 12
    QCOMPARE(fp.clipboard.text, expanded(2));

    // Without a digit the entry ends after the same delay.
    typeKeys(fp, QStringLiteral("Ctrl"));
    runTicks(fp, 6);
    typeKeys(fp, QStringLiteral("5"));
    runTicks(fp, 20);
    QCOMPARE(fp.clipboard.text, expanded(2));
}

QTEST_GUILESS_MAIN(TestTickEngine)
#include "test_tick_engine.moc"
