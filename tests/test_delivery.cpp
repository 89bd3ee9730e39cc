/*
 * Runs snippet texts through the delivery calls and checks what reaches a fake clipboard. A
 * typical test builds its own FakeProgram, fills it with fillSet, changes a slot, the selection or
 * the language, makes one delivery and then compares the clipboard's text, its put counter or the
 * information lines. The text "old" stands in the clipboard before the delivery, so a row that
 * expects "old" expects that nothing was written. The tables in the _data methods feed the test of
 * the same name row by row, and a fresh FakeProgram per row keeps the counters at zero.
 */
#include "window/ButtonMap.h"
#include "delivery/Delivery.h"
#include "program/fake/FakeProgram.h"
#include "support/CopiedLines.h"
#include "snippets/SnippetList.h"
#include "support/NumberedSet.h"

#include <QtTest>

// Qt Test calls the private slots by itself and runs a test once per row when a slot with the same
// name plus _data exists. A test renamed without its _data partner loses its rows, and QFETCH then
// finds no data.
class TestDelivery : public QObject {
    Q_OBJECT
private slots:
    void arrowButtonDeliversItsSlot_data();
    void arrowButtonDeliversItsSlot();
    void emptySlotDeliversNothing_data();
    void emptySlotDeliversNothing();
    void emptySlotLineInGerman();
    void slotKeepsItsPlaceholder_data();
    void slotKeepsItsPlaceholder();
    void selectButton_data();
    void selectButton();
    void headerLineIsExpandedToo();
    void selectWithoutListViewDeliversHeader();
    void doubleClickAlwaysExpands_data();
    void doubleClickAlwaysExpands();
    void doubleClickHitTest_data();
    void doubleClickHitTest();
    void enteredNumber_data();
    void enteredNumber();
    void wrongInputLineInGerman();
    void wrongInputLineDroppedWhileInfoListStopped();
    void onlyTheAltGrRoadOffersThePrimarySelection();
};

void TestDelivery::arrowButtonDeliversItsSlot_data()
{
    QTest::addColumn<int>("controlId");
    QTest::addColumn<int>("slot");
    // The arrow ids run from 1026 to 1076 with a gap at 1043, the information list. Before the gap
    // the slot is the id minus 1025 (1042 gives 17), after it the id minus 1026 (1044 gives 18,
    // 1076 gives 50).
    QTest::newRow("1026 first left") << 1026 << 1;
    QTest::newRow("1042 last before the info list") << 1042 << 17;
    QTest::newRow("1044 after the info list") << 1044 << 18;
    QTest::newRow("1051 last left") << 1051 << 25;
    QTest::newRow("1052 first right") << 1052 << 26;
    QTest::newRow("1076 last right") << 1076 << 50;
    // An id that is no arrow gives slot 0. 1025 and 1077 stand directly outside the range, so an
    // off-by-one in either bound shows here.
    QTest::newRow("1043 is the info list") << 1043 << 0;
    QTest::newRow("1025 a number button") << 1025 << 0;
    QTest::newRow("1077 a number button") << 1077 << 0;
}

void TestDelivery::arrowButtonDeliversItsSlot()
{
    QFETCH(int, controlId);
    QFETCH(int, slot);
    // The mapping is checked before the delivery. A wrong slot number ends the test here and is
    // not mistaken for a delivery error.
    QCOMPARE(ArrowButtonSlot(controlId), slot);

    FakeProgram fp;
    fillSet(fp);
    // For the rows with slot 0 this also checks that DeliverSlot(0) leaves the clipboard alone.
    fp.parts.delivery.DeliverSlot(ArrowButtonSlot(controlId));
    QCOMPARE(fp.clipboard.text, slot == 0 ? QStringLiteral("old") : expanded(slot));
    // The counter tells one write from two writes of the same text, which the comparison above
    // cannot.
    QCOMPARE(fp.clipboard.puts, slot == 0 ? 0 : 1);
}

void TestDelivery::emptySlotDeliversNothing_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("text"); // the empty slot's text
    QTest::newRow("arrow button") << 9 << "arrow"
                                  << "empty";
    // A text that merely begins with the word "empty" counts as an empty slot too.
    QTest::newRow("arrow, empty with words") << 9 << "arrow"
                                             << "empty for now";
    QTest::newRow("Sel >>") << 12 << "select"
                            << "empty";
    QTest::newRow("Sel >> on line 51") << 51 << "select"
                                       << "empty";
    QTest::newRow("double-click") << 12 << "double-click"
                                  << "empty";
    QTest::newRow("one digit") << 7 << "one digit"
                               << "empty";
    QTest::newRow("two digits") << 42 << "two digits"
                                << "empty";
    QTest::newRow("51 unexpanded (AltGr)") << 51 << "51 unexpanded"
                                           << "empty";
    // A single digit 0 stands for the selected line, so the slot number 30 comes from the
    // selection and not from the digits.
    QTest::newRow("0: the selected line") << 30 << "zero"
                                          << "empty";
}

void TestDelivery::emptySlotDeliversNothing()
{
    QFETCH(int, slot);
    QFETCH(QString, way);
    QFETCH(QString, text);
    FakeProgram fp;
    fillSet(fp);
    fp.parts.snippets.setSlot(slot, text);
    fp.parts.list.RebuildSnippetList();
    // Selected for every way, so that the ways that go by the selection reach the same slot as
    // those that are given a number. It is set after the rebuild, so that it stands when the
    // delivery is made.
    fp.list.selected = slot;
    // Starts as true so that a way name matching no branch below fails the QVERIFY instead of
    // passing without a delivery call.
    bool delivered = true;
    // The two-digit way splits the slot into tens and units: 42 becomes 4 and 2. The one-digit way
    // passes the slot itself as first digit, so its row must stay below 10.
    if (way == QLatin1String("arrow"))
        delivered = fp.parts.delivery.DeliverSlot(slot);
    else if (way == QLatin1String("select"))
        delivered = fp.parts.delivery.DeliverSelectedLine();
    else if (way == QLatin1String("double-click")) {
        fp.parts.delivery.DeliverDoubleClickedLine();
        // The double-click's result is not looked at here. The clipboard and information checks
        // below decide for this way.
        delivered = false;
    } else if (way == QLatin1String("one digit"))
        delivered = fp.parts.delivery.DeliverEnteredNumber(EntryPhase::AwaitSecondDigit, slot, 0, false);
    else if (way == QLatin1String("two digits"))
        delivered =
            fp.parts.delivery.DeliverEnteredNumber(EntryPhase::TwoDigits, slot / 10, slot % 10, false);
    else if (way == QLatin1String("51 unexpanded"))
        delivered = fp.parts.delivery.DeliverEnteredNumber(EntryPhase::TwoDigits, 5, 1, true,
                                                           ClipboardTarget::ClipboardAndSelection, true);
    else if (way == QLatin1String("zero"))
        delivered = fp.parts.delivery.DeliverEnteredNumber(EntryPhase::AwaitSecondDigit, 0, 0, false);
    QVERIFY(!delivered);
    QCOMPARE(fp.clipboard.text, QStringLiteral("old"));
    QCOMPARE(fp.clipboard.puts, 0);
    // The whole list is compared, so exactly one line may appear. The number is padded to two
    // digits with a zero: slot 7 reads "07", slot 51 stays "51".
    QCOMPARE(fp.parts.reporter.info.lines(),
             QStringList{QStringLiteral("Snippet %1 is empty: nothing was handed over.")
                             .arg(slot, 2, 10, QLatin1Char('0'))});
    // The slot next to it still delivers.
    QVERIFY(fp.parts.delivery.DeliverSlot(slot == 51 ? 50 : slot + 1));
    // The counter was still 0, so 1 means the neighbour went out once. Slot 51 is the last one and
    // therefore takes 50 as its neighbour.
    QCOMPARE(fp.clipboard.puts, 1);
}

void TestDelivery::emptySlotLineInGerman()
{
    FakeProgram fp;
    fillSet(fp);
    // One toggle leads from English, the language at the start, to German.
    fp.parts.texts.ToggleLanguage();
    fp.parts.snippets.setSlot(3, QStringLiteral("empty"));
    QVERIFY(!fp.parts.delivery.DeliverSlot(3));
    QCOMPARE(fp.parts.reporter.info.lines(),
             QStringList{QStringLiteral("Textausschnitt 03 ist leer: es wurde nichts übergeben.")});
}

void TestDelivery::slotKeepsItsPlaceholder_data()
{
    QTest::addColumn<QString>("slotText");
    QTest::addColumn<QString>("delivered");
    // The numeric form pads day and month to two digits, while the named forms below write the day
    // as "5." or "5th".
    QTest::newRow("numeric") << QStringLiteral("Invoice of @@d.m.yyyy@@")
                             << QStringLiteral("Invoice of 05.03.2024");
    // The German month name comes from the placeholder's own wording, as the program's language is
    // not switched in this test. The line break must come through unchanged.
    QTest::newRow("German named, two lines") << QStringLiteral("Berlin, @@d.monat.yyyy@@\r\nDear Sir,")
                                             << QStringLiteral("Berlin, 5. März 2024\r\nDear Sir,");
    QTest::newRow("English named, both copies") << QStringLiteral("@@month d, yyyy@@ / @@month d, yyyy@@")
                                                << QStringLiteral("March 5th, 2024 / March 5th, 2024");
    // A lone @@ without a closing partner is ordinary text and stays.
    QTest::newRow("no placeholder") << QStringLiteral("Price 5@@ each") << QStringLiteral("Price 5@@ each");
}

void TestDelivery::slotKeepsItsPlaceholder()
{
    QFETCH(QString, slotText);
    QFETCH(QString, delivered);
    FakeProgram fp;
    // The clock is held at 5 March 2024, the date which the expected texts in the table are built
    // on.
    fp.clock.set(QDateTime(QDate(2024, 3, 5), QTime(9, 30)));
    fp.parts.snippets.setSlot(50, slotText);
    fp.parts.delivery.DeliverSlot(50);
    QCOMPARE(fp.clipboard.text, delivered);
    // Expansion works on the delivered text and not on the slot. If the slot were overwritten, a
    // later delivery would repeat the old date.
    QCOMPARE(fp.parts.snippets.slot(50), slotText);
    // Neither filling the slot through setSlot nor delivering it marks the set as modified.
    QVERIFY(!fp.parts.snippets.SnippetsModified);
}

void TestDelivery::selectButton_data()
{
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("delivered");
    QTest::newRow("header line") << 0 << QStringLiteral("+Default.txt:");
    QTest::newRow("nothing selected") << -1 << QStringLiteral("+Default.txt:");
    QTest::newRow("line 1") << 1 << expanded(1);
    QTest::newRow("line 12") << 12 << expanded(12);
    QTest::newRow("line 50") << 50 << expanded(50);
    // The select button hands slot 51 over as it is stored, placeholder included. A double-click
    // on the same line expands it, see doubleClickAlwaysExpands.
    QTest::newRow("line 51 unexpanded") << 51 << unexpanded(51);
}

void TestDelivery::selectButton()
{
    QFETCH(int, selected);
    QFETCH(QString, delivered);
    FakeProgram fp;
    fillSet(fp);
    fp.list.selected = selected;
    fp.parts.delivery.DeliverSelectedLine();
    QCOMPARE(fp.clipboard.text, delivered);
    QCOMPARE(fp.clipboard.puts, 1);
}

void TestDelivery::headerLineIsExpandedToo()
{
    FakeProgram fp;
    fillSet(fp);
    fp.parts.snippets.ActiveFileName = QStringLiteral("Letters @@d.m.yyyy@@.txt");
    // The header line takes its text from the active file name, so the list is rebuilt after the
    // name changes and before the delivery.
    fp.parts.list.RebuildSnippetList();
    fp.parts.delivery.DeliverSelectedLine();
    QCOMPARE(fp.clipboard.text, QStringLiteral("Letters 05.03.2024.txt:"));
}

void TestDelivery::selectWithoutListViewDeliversHeader()
{
    FakeProgram fp;
    fillSet(fp);
    // From here on there is no list view to ask for a selection. Both calls must treat that like
    // an empty selection and deliver the header.
    fp.parts.list.attach(nullptr);
    fp.parts.delivery.DeliverSelectedLine();
    QCOMPARE(fp.clipboard.text, QStringLiteral("+Default.txt:"));
    fp.parts.delivery.DeliverDoubleClickedLine();
    QCOMPARE(fp.clipboard.text, QStringLiteral("+Default.txt:"));
    // Both deliveries give the same text, so only the counter shows that the double-click wrote as
    // well.
    QCOMPARE(fp.clipboard.puts, 2);
}

void TestDelivery::doubleClickAlwaysExpands_data()
{
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("delivered");
    QTest::newRow("nothing selected") << -1 << QStringLiteral("+Default.txt:");
    QTest::newRow("line 7") << 7 << expanded(7);
    QTest::newRow("line 51 expanded") << 51 << expanded(51);
}

void TestDelivery::doubleClickAlwaysExpands()
{
    QFETCH(int, selected);
    QFETCH(QString, delivered);
    FakeProgram fp;
    fillSet(fp);
    fp.list.selected = selected;
    fp.parts.delivery.DeliverDoubleClickedLine();
    QCOMPARE(fp.clipboard.text, delivered);
}

void TestDelivery::doubleClickHitTest_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<bool>("hit");
    // The list's kept rectangle: left 100, top 200, right 300, bottom 500.
    QTest::newRow("inside") << QPoint(150, 300) << true;
    // The edges belong to the rectangle on all four sides: x from 100 to 300 and y from 200 to 500
    // are hits.
    QTest::newRow("left edge") << QPoint(100, 300) << true;
    QTest::newRow("right edge") << QPoint(300, 300) << true;
    QTest::newRow("top edge") << QPoint(150, 200) << true;
    QTest::newRow("bottom edge") << QPoint(150, 500) << true;
    QTest::newRow("top-left corner") << QPoint(100, 200) << true;
    QTest::newRow("bottom-right corner") << QPoint(300, 500) << true;
    // The misses lie one pixel beyond an edge, which pins down the inclusive bounds from the
    // outside.
    QTest::newRow("left of it") << QPoint(99, 300) << false;
    QTest::newRow("right of it") << QPoint(301, 300) << false;
    QTest::newRow("above it") << QPoint(150, 199) << false;
    QTest::newRow("below it") << QPoint(150, 501) << false;
    QTest::newRow("diagonally out") << QPoint(301, 501) << false;
}

void TestDelivery::doubleClickHitTest()
{
    QFETCH(QPoint, point);
    QFETCH(bool, hit);
    FakeProgram fp;
    // The test works on the kept rectangle alone, so no window and no filled set are needed.
    fp.parts.dialog.snippetListRect = ScreenRect{100, 200, 300, 500};
    QCOMPARE(DoubleClickHitsSnippetList(fp.parts.dialog, point), hit);
}

void TestDelivery::enteredNumber_data()
{
    QTest::addColumn<int>("phase");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::addColumn<bool>("slot51Unexpanded");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("info");
    // The entered number is appended directly to this text, hence the blank at its end.
    const QString wrong = QStringLiteral("Wrong keyboard input. Only numbers from 1 to 51 are allowed. "
                                         "The input number was : ");
    // The phase column is cast to EntryPhase in the test. By the rows, 2 is an entry of one digit
    // and 3 one of two digits.
    QTest::newRow("no entry") << 0 << 0 << 0 << false << QStringLiteral("old") << QString();
    QTest::newRow("no digit yet") << 1 << 0 << 0 << false << QStringLiteral("old") << QString();
    // The expected 12 is the line that enteredNumber selects before the call.
    QTest::newRow("one digit 0: selected line") << 2 << 0 << 0 << false << expanded(12) << QString();
    QTest::newRow("one digit 7") << 2 << 7 << 0 << false << expanded(7) << QString();
    // In the one-digit phase the second value is not read: 9 and 4 deliver slot 9, not 94.
    QTest::newRow("one digit 9, second ignored") << 2 << 9 << 4 << false << expanded(9) << QString();
    QTest::newRow("01") << 3 << 0 << 1 << false << expanded(1) << QString();
    // The unexpanded flag is set here without effect, since it concerns slot 51. Slot 42 is
    // expanded all the same.
    QTest::newRow("42") << 3 << 4 << 2 << true << expanded(42) << QString();
    QTest::newRow("50") << 3 << 5 << 0 << false << expanded(50) << QString();
    QTest::newRow("51 expanded") << 3 << 5 << 1 << false << expanded(51) << QString();
    QTest::newRow("51 unexpanded") << 3 << 5 << 1 << true << unexpanded(51) << QString();
    // Two zeros are a wrong number, whereas a single 0 means the selected line. The value is
    // reported as a number, so it reads "0" and not "00".
    QTest::newRow("00") << 3 << 0 << 0 << false << QStringLiteral("old") << wrong + QStringLiteral("0");
    QTest::newRow("52") << 3 << 5 << 2 << false << QStringLiteral("old") << wrong + QStringLiteral("52");
    QTest::newRow("73") << 3 << 7 << 3 << true << QStringLiteral("old") << wrong + QStringLiteral("73");
    QTest::newRow("99") << 3 << 9 << 9 << false << QStringLiteral("old") << wrong + QStringLiteral("99");
}

void TestDelivery::enteredNumber()
{
    QFETCH(int, phase);
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(bool, slot51Unexpanded);
    QFETCH(QString, clipboard);
    QFETCH(QString, info);
    FakeProgram fp;
    fillSet(fp);
    fp.list.selected = 12;
    fp.parts.delivery.DeliverEnteredNumber(EntryPhase(phase), first, second, slot51Unexpanded);
    QCOMPARE(fp.clipboard.text, clipboard);
    // Lines about a copy are sorted out first, so that what remains is the error line or nothing.
    // The next check counts the copy lines: one for a delivery, none for a refused number.
    QCOMPARE(otherThanCopied(fp.parts.reporter.info.lines()), info.isEmpty() ? QStringList() : QStringList{info});
    QCOMPARE(copiedLines(fp.parts.reporter.info.lines()), clipboard == QLatin1String("old") ? 0 : 1);
}

void TestDelivery::wrongInputLineInGerman()
{
    FakeProgram fp;
    fillSet(fp);
    fp.parts.texts.ToggleLanguage();
    // 6 and 0 make 60, the number the German line must end with.
    fp.parts.delivery.DeliverEnteredNumber(EntryPhase::TwoDigits, 6, 0, false);
    QCOMPARE(fp.parts.reporter.info.lines(),
             QStringList{QStringLiteral("Falsche Tastatureingabe. Es sind nur Zahlen von 1 bis 51 erlaubt. "
                                        "Die eingegebene Zahl war: 60")});
    QCOMPARE(fp.clipboard.text, QStringLiteral("old"));
}

void TestDelivery::wrongInputLineDroppedWhileInfoListStopped()
{
    FakeProgram fp;
    fillSet(fp);
    fp.parts.reporter.info.InfoListStopped = true;
    fp.parts.delivery.DeliverEnteredNumber(EntryPhase::TwoDigits, 8, 8, false);
    // A stopped information list swallows the error line, yet the refused number still leaves the
    // clipboard untouched.
    QVERIFY(fp.parts.reporter.info.lines().isEmpty());
    QCOMPARE(fp.clipboard.text, QStringLiteral("old"));
    QCOMPARE(fp.clipboard.puts, 0);
}

void TestDelivery::onlyTheAltGrRoadOffersThePrimarySelection()
{
    FakeProgram fp;
    fillSet(fp);
    fp.list.selected = 12;
    fp.parts.delivery.DeliverSlot(3);
    fp.parts.delivery.DeliverSelectedLine();
    fp.parts.delivery.DeliverEnteredNumber(EntryPhase::TwoDigits, 4, 2, false);
    QCOMPARE(fp.clipboard.text, expanded(42));
    // Three deliveries without a target argument have filled the clipboard and left the primary
    // selection empty. That selection is the separate text which X11 and Wayland desktops paste
    // with the middle mouse button.
    QCOMPARE(fp.clipboard.selection, QString());

    fp.parts.delivery.DeliverEnteredNumber(EntryPhase::TwoDigits, 1, 7, true, ClipboardTarget::ClipboardAndSelection);
    QCOMPARE(fp.clipboard.text, expanded(17));
    QCOMPARE(fp.clipboard.selection, expanded(17));
    fp.parts.delivery.DeliverEnteredNumber(EntryPhase::AwaitSecondDigit, 0, 0, true,
                         ClipboardTarget::ClipboardAndSelection);
    QCOMPARE(fp.clipboard.selection, expanded(12));
}

// This main creates a QCoreApplication without a GUI, so a test that needs widgets cannot live in
// this file.
QTEST_GUILESS_MAIN(TestDelivery)
#include "test_delivery.moc"
