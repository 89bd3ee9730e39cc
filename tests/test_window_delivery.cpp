// Copying snippets from inside the window: buttons, the list double-click, Ctrl+number, the
// lamp, and editing through the buttons, under the offscreen platform with the fakes.
#include "app/CColoredLabel.h"
#include "common/DisplayText.h"
#include "support/StartedDialog.h"

#include <QScrollBar>
#include <QWindow>

namespace {

// Slot n holds "text n" except where a test says otherwise.
void fillDefault(FakeProgram& f, const QStringList& extra = {})
{
    // The list is indexed from 0, so slot n is texts[n - 1].
    QStringList texts;
    for (int n = 1; n <= 51; ++n)
        texts << QStringLiteral("text %1").arg(n);
    // The extras come as pairs of slot number and text: {"18", "Invoice"} replaces texts[17]. A
    // last entry without a partner is ignored. The number has to be 1 to 51, as it is used as an
    // index unchecked.
    for (int i = 0; i + 1 < extra.size(); i += 2)
        texts[extra.at(i).toInt() - 1] = extra.at(i + 1);
    // The folder has to exist before the set is written into it; mkpath is content if it already
    // does.
    QDir(f.dir.path()).mkpath(QStringLiteral("_SnippetFiles"));
    writeSet(f.dir.path() + QStringLiteral("/_SnippetFiles/+Default.txt"), texts);
}

// Calls the timer handler directly, so a delay is counted in calls and does not depend on the
// clock.
void ticks(CQuillboxDlg& dialog, int count)
{
    for (int i = 0; i < count; ++i)
        dialog.OnTimer();
}

// A real pointer sends a click before the double-click; the offscreen platform does not.
void doubleClick(QWidget* widget, QPoint at)
{
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(widget, Qt::LeftButton, Qt::NoModifier, at);
}

// The middle of the line's part in view (a line is wider than the list: it scrolls sideways).
QPoint centreOfLine(QListWidget* list, int line)
{
    // The result is in viewport coordinates, as the mouse functions need. The line has to be
    // scrolled into view first, or the intersection is empty and its centre is no point on the
    // line.
    return list->visualItemRect(list->item(line)).intersected(list->viewport()->rect()).center();
}

} // namespace

// Each test starts a dialog of its own on fakes. The fake clipboard keeps the last text and counts
// the writes in puts; the count shows a second delivery of the same text, which the text alone
// would hide. Row n of the snippet list is slot n.
class TestWindowDelivery : public QObject {
    Q_OBJECT
private slots:
    void arrowButtonsCopyTheirSlotNumberButtonsNothing();
    void selectButtonAndDoubleClickDifferOnLine51();
    void doubleClickWorksFromTheFirstTickOnTheListOnly();
    void doubleClickThroughTheWindowDeliversOnceAndNeverFromScrollBars();
    void ctrlAndDigitsTypedIntoTheWindowDeliver();
    void systemKeysAndKeypadInsertLeaveTheEntryAlone_data();
    void systemKeysAndKeypadInsertLeaveTheEntryAlone();
    void ctrlCInAFieldDeliversNothing();
    void clipboardRefusalShowsItsMessageOncePerAttempt();
    void lampFollowsTheActiveWindow();
    void editingButtonsChangeTheSetAndASavedSetClosesUnasked();
    void longSnippetIsCutForDisplayAndDeliveredWhole();
};

void TestWindowDelivery::arrowButtonsCopyTheirSlotNumberButtonsNothing()
{
    Started s([](FakeProgram& f) { fillDefault(f, {"18", "Invoice of @@d.m.yyyy@@"}); });
    s.dialog->button(1026)->click();
    QCOMPARE(s.fake.clipboard.text, QStringLiteral("text 1"));
    s.dialog->button(1044)->click();
    // The date pattern is filled in on delivery, with day and month padded to two digits although
    // the pattern has one letter for each.
    QCOMPARE(s.fake.clipboard.text, QStringLiteral("Invoice of 05.03.2024"));
    // Only the delivered copy gets the date; the slot keeps the pattern, so a later delivery can
    // work it out afresh.
    QCOMPARE(s.parts().snippets.slot(18), QStringLiteral("Invoice of @@d.m.yyyy@@"));
    s.dialog->button(1076)->click();
    QCOMPARE(s.fake.clipboard.text, QStringLiteral("text 50"));
    // Compares the count of writes, so any write by the numbered button would show, whatever its
    // text.
    const int puts = s.fake.clipboard.puts;
    s.dialog->button(1002)->click(); // the numbered button "21"
    QCOMPARE(s.fake.clipboard.puts, puts);
}

void TestWindowDelivery::selectButtonAndDoubleClickDifferOnLine51()
{
    Started s([](FakeProgram& f) { fillDefault(f, {"51", "due @@d.m.yyyy@@"}); });
    ticks(*s.dialog, 1); // the hook comes with the first tick
    s.list()->setCurrentRow(51);
    s.dialog->button(ctl::Select)->click();
    QCOMPARE(s.fake.clipboard.text, QStringLiteral("due @@d.m.yyyy@@"));

    s.list()->scrollToItem(s.list()->item(51));
    doubleClick(s.list()->viewport(), centreOfLine(s.list(), 51));
    QCOMPARE(s.fake.clipboard.text, QStringLiteral("due 05.03.2024"));

    // With no line selected, the button copies the name of the set's file and a colon.
    s.list()->clearSelection();
    s.dialog->button(ctl::Select)->click();
    QCOMPARE(s.fake.clipboard.text, QStringLiteral("+Default.txt:"));
}

void TestWindowDelivery::doubleClickWorksFromTheFirstTickOnTheListOnly()
{
    Started s([](FakeProgram& f) { fillDefault(f); });
    // Scrolling comes first, because it changes where the line lies and the point is worked out
    // from that.
    s.list()->scrollToItem(s.list()->item(12));
    const QPoint line12 = centreOfLine(s.list(), 12);

    doubleClick(s.list()->viewport(), line12);
    QCOMPARE(s.fake.clipboard.puts, 0); // no hook before the first tick

    ticks(*s.dialog, 1);
    doubleClick(s.list()->viewport(), line12);
    QCOMPARE(s.fake.clipboard.text, QStringLiteral("text 12"));
    QCOMPARE(s.fake.clipboard.puts, 1); // once, though the event passes several widgets

    auto* info = qobject_cast<QListWidget*>(s.dialog->control(ctl::InfoList));
    // The other list and the scroll bar get the same double-click, and the count stays at 1: only
    // the snippet list's own lines deliver.
    doubleClick(info->viewport(), QPoint(5, 5));
    doubleClick(s.list()->verticalScrollBar(), QPoint(3, 30));
    QCOMPARE(s.fake.clipboard.puts, 1);
}

void TestWindowDelivery::doubleClickThroughTheWindowDeliversOnceAndNeverFromScrollBars()
{
    Started s([](FakeProgram& f) { fillDefault(f); });
    ticks(*s.dialog, 1);
    QWindow* window = s.dialog->windowHandle();
    // As a real pointer does: the window gets the clicks and hands them to the widget below.
    const auto doubleClickAt = [&](QWidget* widget, QPoint at) {
        // The window expects positions measured from its own corner, so the widget's point is
        // converted first.
        const QPoint inWindow = widget->mapTo(s.dialog.get(), at);
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, inWindow);
        QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, inWindow);
    };

    s.list()->scrollToItem(s.list()->item(12));
    doubleClickAt(s.list()->viewport(), centreOfLine(s.list(), 12));
    QCOMPARE(s.fake.clipboard.text, QStringLiteral("text 12"));
    QCOMPARE(s.fake.clipboard.puts, 1);

    QScrollBar* vertical = s.list()->verticalScrollBar();
    QScrollBar* horizontal = s.list()->horizontalScrollBar();
    // The scroll bars belong to the list widget but lie outside its viewport, so a hit on them is
    // no hit on a line.
    doubleClickAt(vertical, QPoint(vertical->width() / 2, vertical->height() / 2));
    doubleClickAt(vertical, QPoint(vertical->width() / 2, 2)); // its arrow
    doubleClickAt(horizontal, QPoint(horizontal->width() / 2, horizontal->height() / 2));
    QCOMPARE(s.fake.clipboard.puts, 1);
}

void TestWindowDelivery::ctrlAndDigitsTypedIntoTheWindowDeliver()
{
    Started s([](FakeProgram& f) { fillDefault(f); });
    // Into the list: Ctrl, 7; delivered 50 ticks after the digit, not before.
    QTest::keyClick(s.list(), Qt::Key_Control);
    // A single digit cannot be delivered at once, since a second may follow, as in 42 below.
    QTest::keyClick(s.list(), Qt::Key_7);
    // 49 ticks and then 1 more pin the delay to exactly 50.
    ticks(*s.dialog, 49);
    QCOMPARE(s.fake.clipboard.puts, 0);
    ticks(*s.dialog, 1);
    QCOMPARE(s.fake.clipboard.text, QStringLiteral("text 7"));

    // Into the Move field, which takes the digits itself: Ctrl 4 2 still counts once each.
    QLineEdit* move = s.field(ctl::MoveField);
    // The field handles the digits as input as well. If the entry saw each key twice, it would
    // collect other digits than 4 and 2.
    move->setFocus();
    QTest::keyClick(move, Qt::Key_Control);
    QTest::keyClick(move, Qt::Key_4);
    QTest::keyClick(move, Qt::Key_2);
    ticks(*s.dialog, 50);
    QCOMPARE(s.fake.clipboard.text, QStringLiteral("text 42"));

    // Keypad digits are no digits here.
    QTest::keyClick(s.list(), Qt::Key_Control);
    QTest::keyClick(s.list(), Qt::Key_4, Qt::KeypadModifier);
    // 60 ticks are more than the delay, so a counted keypad 4 would have replaced the text with
    // "text 4" by now.
    ticks(*s.dialog, 60);
    QCOMPARE(s.fake.clipboard.text, QStringLiteral("text 42"));
}

void TestWindowDelivery::systemKeysAndKeypadInsertLeaveTheEntryAlone_data()
{
    // Key and modifiers travel as plain int and are cast back to the Qt types in the test.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    // Without NumLock the keypad's 0 arrives as Insert with the keypad modifier, and only that
    // modifier tells it from the Insert key.
    QTest::newRow("keypad Insert, NumLock off") << int(Qt::Key_Insert) << int(Qt::KeypadModifier);
    QTest::newRow("Insert") << int(Qt::Key_Insert) << int(Qt::NoModifier);
    QTest::newRow("Alt") << int(Qt::Key_Alt) << int(Qt::AltModifier);
    // A digit, but held with Alt: counting it would put a 5 between the 1 and the 2.
    QTest::newRow("Alt+5") << int(Qt::Key_5) << int(Qt::AltModifier);
    QTest::newRow("F10") << int(Qt::Key_F10) << int(Qt::NoModifier);
}

void TestWindowDelivery::systemKeysAndKeypadInsertLeaveTheEntryAlone()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    Started s([](FakeProgram& f) { fillDefault(f); });
    // Ctrl, 1, the key, 2: slot 12.
    QTest::keyClick(s.list(), Qt::Key_Control);
    QTest::keyClick(s.list(), Qt::Key_1);
    QTest::keyPress(s.list(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QTest::keyRelease(s.list(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QTest::keyClick(s.list(), Qt::Key_2);
    ticks(*s.dialog, 50);
    // Slot 12 comes out only if the 1 is still waiting when the 2 arrives. A key that cleared the
    // entry would lose the 1.
    QCOMPARE(s.fake.clipboard.text, QStringLiteral("text 12"));
}

void TestWindowDelivery::ctrlCInAFieldDeliversNothing()
{
    Started s([](FakeProgram& f) { fillDefault(f); });
    QLineEdit* paste = s.field(ctl::PasteField);
    paste->setFocus();
    // Ctrl alone could begin an entry; the C after it must not leave one that delivers later.
    QTest::keyClick(paste, Qt::Key_Control);
    QTest::keyClick(paste, Qt::Key_C, Qt::ControlModifier);
    // Waits past the 50 ticks after which an entry would be delivered.
    ticks(*s.dialog, 60);
    QCOMPARE(s.fake.clipboard.puts, 0);
}

void TestWindowDelivery::clipboardRefusalShowsItsMessageOncePerAttempt()
{
    Started s([](FakeProgram& f) { fillDefault(f); });
    s.fake.clipboard.text = QStringLiteral("held by another program");
    // From here the fake refuses to be opened, and each click is an attempt with a message of its
    // own.
    s.fake.clipboard.unavailable = true;
    s.dialog->button(1027)->click();
    s.dialog->button(1027)->click();
    QCOMPARE(s.fake.boxes.texts(), QStringList({"Cannot open the clipboard", "Cannot open the clipboard"}));
    // A refused attempt leaves the other program's text in place.
    QCOMPARE(s.fake.clipboard.text, QStringLiteral("held by another program"));
}

void TestWindowDelivery::lampFollowsTheActiveWindow()
{
    Started s;
    // A second window is needed to take the activation away from the dialog.
    QWidget other;
    other.show();
    QApplication::setActiveWindow(s.dialog.get());
    // Activation may arrive through the event loop, so this waits for it instead of checking once.
    QTRY_VERIFY(s.dialog->isActiveWindow());
    // The lamp follows one tick late: after a change the first tick still shows the old colour and
    // the second the new one. Here that is system background, then green; further down it is
    // green, then grey.
    ticks(*s.dialog, 1);
    QVERIFY(s.dialog->lamp()->usesSystemBackground());
    ticks(*s.dialog, 1);
    QCOMPARE(s.dialog->lamp()->currentBackground(), QColor(0, 255, 0));
    QApplication::setActiveWindow(&other);
    QTRY_VERIFY(!s.dialog->isActiveWindow());
    ticks(*s.dialog, 1);
    QCOMPARE(s.dialog->lamp()->currentBackground(), QColor(0, 255, 0));
    ticks(*s.dialog, 1);
    QCOMPARE(s.dialog->lamp()->currentBackground(), QColor(229, 229, 229));
}

void TestWindowDelivery::editingButtonsChangeTheSetAndASavedSetClosesUnasked()
{
    Started s([](FakeProgram& f) { fillDefault(f, {"3", "empty"}); });
    ProgramParts& p = s.parts();
    QVERIFY(!p.snippets.SnippetsModified);
    // Up moves slot 5 to 4. The list line, the tool tip and the Move field all have to follow, so
    // that a second Up would go on with the same snippet.
    s.field(ctl::MoveField)->setText(QStringLiteral("5"));
    s.dialog->button(ctl::Up)->click();
    QCOMPARE(s.dialog->lineText(4), QStringLiteral("#04: text 5"));
    QCOMPARE(s.dialog->toolTipText(NumberButtonId(4)), QStringLiteral("text 5"));
    QCOMPARE(s.field(ctl::MoveField)->text(), QStringLiteral("4"));

    s.fake.clipboard.text = QStringLiteral("from the clipboard");
    s.dialog->button(ctl::Insert)->click(); // the first empty slot is 3
    QCOMPARE(s.dialog->lineText(3), QStringLiteral("#03: from the clipboard"));

    s.dialog->button(ctl::Save)->click();
    // Reads the file back from disk, where the lines end in CR LF.
    const TextFileRead saved = readUnicodeTextFile(p.snippets.ActiveFilePath);
    QVERIFY(saved.text.contains(QStringLiteral("#03: from the clipboard\r\n#04: text 5\r\n")));
    // Saved: nothing is left to ask about at the close.
    QVERIFY(!p.snippets.SnippetsModified);
    QVERIFY(s.dialog->close());
    QVERIFY(s.fake.boxes.texts().isEmpty());

    // A change after the save is asked about again.
    Started again([](FakeProgram& f) { fillDefault(f, {"3", "empty"}); });
    // The same steps as before, but with one more move after the save, which marks the set as
    // modified again.
    again.field(ctl::MoveField)->setText(QStringLiteral("5"));
    again.dialog->button(ctl::Up)->click();
    again.dialog->button(ctl::Save)->click();
    again.dialog->button(ctl::Down)->click();
    // The answer has to be waiting before close is called, because the question comes up during
    // that call. No lets the window close without saving.
    again.fake.boxes.scriptAnswers({BoxAnswer::No});
    QVERIFY(again.dialog->close());
    QCOMPARE(again.fake.boxes.texts(),
             QStringList({"+Default.txt was modified. Would you like to save the changes?"}));
}

void TestWindowDelivery::longSnippetIsCutForDisplayAndDeliveredWhole()
{
    // 16 characters and 200000 times 10, so 2000016 in all, far beyond what a line can show.
    const QString big = QStringLiteral("Zeile 1\nZeile 2 ") + QStringLiteral("abcdefghij").repeated(200000);
    Started s([&big](FakeProgram& f) { fillDefault(f, {"7", big}); });

    // The list line and the tip show as much as a wide screen holds, ending in "…".
    const QString line = s.dialog->snippetListDisplayText(7);
    // The limit covers the whole line, with the "#07: " in front and the "…" at the end.
    QCOMPARE(line.size(), DisplayLength);
    // The list shows the line feed as one symbol character, while the tip below spells it out as a
    // word.
    QVERIFY(line.startsWith(QStringLiteral("#07: Zeile 1") + QChar(0x240A) + QStringLiteral("Zeile 2 abc")));
    QVERIFY(line.endsWith(QChar(0x2026)));
    const QString tip = s.dialog->toolTipText(NumberButtonId(7));
    QCOMPARE(tip.size(), DisplayLength);
    QVERIFY(tip.startsWith(QStringLiteral("Zeile 1<LineFeed>Zeile 2 abc")));
    QVERIFY(tip.endsWith(QChar(0x2026)));
    // The list scrolls sideways far enough to bring all of the shown line into view.
    const QListWidget* list = s.list();
    // The scroll bar's maximum plus the visible width is the furthest point that scrolling can
    // reach.
    QVERIFY(list->horizontalScrollBar()->maximum() + list->viewport()->width() >
            list->fontMetrics().horizontalAdvance(line));

    // Delivery takes the whole text: the arrow button, " Sel >>" and the double-click.
    s.dialog->button(ArrowButtonId(7))->click();
    // A plain comparison, so that a failure does not try to print two million characters.
    QVERIFY(s.fake.clipboard.text == big);
    // Cleared before each further way of delivery, or the next check could pass on the text left
    // by the last one.
    s.fake.clipboard.text.clear();
    s.list()->setCurrentRow(7);
    s.dialog->button(ctl::Select)->click();
    QVERIFY(s.fake.clipboard.text == big);
    s.fake.clipboard.text.clear();
    ticks(*s.dialog, 1); // the hook comes with the first tick
    doubleClick(s.list()->viewport(), centreOfLine(s.list(), 7));
    QVERIFY(s.fake.clipboard.text == big);
}

// Real widgets are shown and clicked, so this needs the full application object.
QTEST_MAIN(TestWindowDelivery)
#include "test_window_delivery.moc"
