/*
 * Runs the program's tool-tip code against a FakeProgram, whose tool-tip view records the tips as
 * a map from control id to text. A test fills the slots, gives the dialog a non-zero mainWindow,
 * calls the refresh, create or rebuild method and then reads the map. Without a window or an
 * attached view the map has to stay empty. Snippet tips come from the slots and fixed tips from
 * the language tables, so the two kinds are changed and checked separately.
 */
#include "program/fake/FakeProgram.h"
#include "window/ToolTips.h"

#include <QtTest>

namespace {

// Every slot gets a text that names it, so a wrong mapping shows.
void fillSlots(ProgramParts& program)
{
    // Slots count from 1, so SlotCount itself is the last one to fill.
    for (int n = 1; n <= SlotCount; ++n)
        program.snippets.setSlot(n, QStringLiteral("snippet %1").arg(n));
}

// The order is that of ToolTipTable: control k here shows text k there. That is why 1112 (k = 10)
// stands before 1111; sorting the list would break the pairing.
const QList<int> FixedControls{1026, 1051, 1052, 1076, 1104, 1105, 1106, 1107,
                               1109, 1110, 1112, 1111, 1113, 1114, 1116};

} // namespace

// QtTest runs each private slot as a test. A slot ending in _data fills the table for its
// namesake, which then runs once per row.
class TestToolTips : public QObject {
    Q_OBJECT
private slots:
    void snippetText_data();
    void snippetText();
    void nothingBeforeTheWindowIsKnown();
    void nothingWithoutAToolTipView();
    void numberedButtonsShowTheirSlots_data();
    void numberedButtonsShowTheirSlots();
    void onlySlotsWithAButton_data();
    void onlySlotsWithAButton();
    void refreshShowsTheCurrentText();
    void firstPaintCreatesAllOfThem();
    void fixedToolTipsFollowTheLanguage();
};

void TestToolTips::snippetText_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QString>("expected");
    // CR and LF are replaced one by one, so a Windows line end gives two words.
    QTest::newRow("two lines") << "Dear Sir,\r\nthanks"
                               << "Dear Sir,<CarriageReturn><LineFeed>thanks";
    QTest::newRow("lone LF") << "a\nb"
                             << "a<LineFeed>b";
    QTest::newRow("lone CR") << "a\rb"
                             << "a<CarriageReturn>b";
    // The words keep the order of the characters; nothing is turned round into a CR LF pair.
    QTest::newRow("LF CR") << "\n\r"
                           << "<LineFeed><CarriageReturn>";
    QTest::newRow("blank lines") << "\r\n\r\n"
                                 << "<CarriageReturn><LineFeed><CarriageReturn><LineFeed>";
    QTest::newRow("empty slot") << "empty"
                                << "empty";
    QTest::newRow("empty text") << ""
                                << "";
    QTest::newRow("tab stays") << "a\tb"
                               << "a\tb";
    QTest::newRow("looks like HTML") << "<b>bold</b>"
                                     << "<b>bold</b>";
    // Words already in the text are not escaped, so the result cannot be turned back into the
    // snippet.
    QTest::newRow("words already there") << "<LineFeed>\n"
                                         << "<LineFeed><LineFeed>";
    QTest::newRow("non-ASCII") << "Grüße\r\n"
                               << "Grüße<CarriageReturn><LineFeed>";
}

void TestToolTips::snippetText()
{
    QFETCH(QString, slot);
    QFETCH(QString, expected);
    QCOMPARE(SnippetToolTipText(slot), expected);
}

void TestToolTips::nothingBeforeTheWindowIsKnown()
{
    FakeProgram fake;
    fillSlots(fake.parts);
    // Zero means that there is no window yet. The slots are filled, so an empty map cannot be put
    // down to missing texts.
    fake.parts.dialog.mainWindow = 0;
    fake.parts.toolTips.RefreshSnippetToolTip(1);
    fake.parts.toolTips.RebuildFixedToolTips();
    fake.parts.toolTips.CreateAllToolTips();
    QVERIFY(fake.toolTips.tips.isEmpty());
}

void TestToolTips::nothingWithoutAToolTipView()
{
    FakeProgram fake;
    fillSlots(fake.parts);
    fake.parts.dialog.mainWindow = 42;
    // The window is known here, which leaves the missing view as the one reason for no tips.
    fake.parts.toolTips.attach(nullptr);
    fake.parts.toolTips.CreateAllToolTips();
    fake.parts.toolTips.RefreshSnippetToolTip(3);
    QVERIFY(fake.toolTips.tips.isEmpty());
}

void TestToolTips::numberedButtonsShowTheirSlots_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<int>("controlId");
    // The ids do not follow the slots evenly, so the rows take the ends of each run: 2 and 20 are
    // slot + 1001, 22 and 25 slot + 1000, 26 and 50 slot + 1051. Slot 21 sits apart at 1002.
    QTest::newRow("1") << 1 << 1001;
    QTest::newRow("2") << 2 << 1003;
    QTest::newRow("20") << 20 << 1021;
    QTest::newRow("21") << 21 << 1002;
    QTest::newRow("22") << 22 << 1022;
    QTest::newRow("25") << 25 << 1025;
    QTest::newRow("26") << 26 << 1077;
    QTest::newRow("50") << 50 << 1101;
}

void TestToolTips::numberedButtonsShowTheirSlots()
{
    QFETCH(int, slot);
    QFETCH(int, controlId);
    FakeProgram fake;
    fillSlots(fake.parts);
    fake.parts.dialog.mainWindow = 42;
    fake.parts.toolTips.RefreshSnippetToolTip(slot);
    // Exactly one tip: a refresh must not touch the other buttons.
    QCOMPARE(fake.toolTips.tips.size(), 1);
    QCOMPARE(fake.toolTips.tips.value(controlId), QStringLiteral("snippet %1").arg(slot));
}

void TestToolTips::onlySlotsWithAButton_data()
{
    QTest::addColumn<int>("slot");
    // Slot 51 can hold a text but has no numbered button, so it is refused just like numbers
    // outside the slots.
    QTest::newRow("overflow slot 51") << 51;
    QTest::newRow("slot 0") << 0;
    QTest::newRow("negative") << -1;
    QTest::newRow("beyond the slots") << 52;
}

void TestToolTips::onlySlotsWithAButton()
{
    QFETCH(int, slot);
    FakeProgram fake;
    fillSlots(fake.parts);
    fake.parts.dialog.mainWindow = 42;
    fake.parts.toolTips.RefreshSnippetToolTip(slot);
    QVERIFY(fake.toolTips.tips.isEmpty());
}

void TestToolTips::refreshShowsTheCurrentText()
{
    FakeProgram fake;
    fillSlots(fake.parts);
    fake.parts.dialog.mainWindow = 42;
    fake.parts.toolTips.CreateAllToolTips();

    fake.parts.snippets.setSlot(5, QStringLiteral("first\r\nsecond"));
    fake.parts.snippets.setSlot(4, QStringLiteral("empty"));
    // Slot 4 is refreshed before 5 although it was set later: each refresh reads its own slot at
    // the time of the call.
    fake.parts.toolTips.RefreshSnippetToolTip(4);
    fake.parts.toolTips.RefreshSnippetToolTip(5);
    QCOMPARE(fake.toolTips.tips.value(1005), QStringLiteral("empty"));
    QCOMPARE(fake.toolTips.tips.value(1006), QStringLiteral("first<CarriageReturn><LineFeed>second"));
    // Slot 6 was not refreshed and keeps the tip from CreateAllToolTips.
    QCOMPARE(fake.toolTips.tips.value(1007), QStringLiteral("snippet 6"));
    // The stored slot keeps its line end.
    QCOMPARE(fake.parts.snippets.slot(5), QStringLiteral("first\r\nsecond"));
}

void TestToolTips::firstPaintCreatesAllOfThem()
{
    FakeProgram fake;
    fillSlots(fake.parts);
    fake.parts.dialog.mainWindow = 42;
    fake.parts.toolTips.CreateAllToolTips();

    // 50 numbered buttons and the 15 fixed controls.
    QCOMPARE(fake.toolTips.tips.size(), 65);
    for (int n = 1; n <= 50; ++n)
        QCOMPARE(fake.toolTips.tips.value(NumberButtonId(n)), QStringLiteral("snippet %1").arg(n));
    for (int k = 0; k < FixedControls.size(); ++k)
        QCOMPARE(fake.toolTips.tips.value(FixedControls.at(k)), EnglishTables().ToolTipTable.at(k));
    // The loop compares with the table itself and would not notice two texts swapped there, so one
    // text is spelled out.
    QCOMPARE(
        fake.toolTips.tips.value(1112),
        QStringLiteral("Sets the application window to top-most layer of Windows Z-Order, i.e. it will not "
                       "be covered by other windows"));
    QVERIFY(!fake.toolTips.tips.contains(1027)); // only the first and last arrow of each column
    QVERIFY(!fake.toolTips.tips.contains(1000));
}

void TestToolTips::fixedToolTipsFollowTheLanguage()
{
    FakeProgram fake;
    fillSlots(fake.parts);
    fake.parts.dialog.mainWindow = 42;
    fake.parts.toolTips.CreateAllToolTips();

    // The language changes first, because the rebuild takes its texts from the language in force.
    fake.parts.texts.ToggleLanguage();
    fake.parts.toolTips.RebuildFixedToolTips();
    QCOMPARE(fake.toolTips.tips.size(), 65);
    for (int k = 0; k < FixedControls.size(); ++k)
        QCOMPARE(fake.toolTips.tips.value(FixedControls.at(k)), GermanTables().ToolTipTable.at(k));
    QCOMPARE(
        fake.toolTips.tips.value(1112),
        QStringLiteral("Setzt das Anwendungsfenster als den Top-most Layer in der Windows Z-Anordnung, d.h. "
                       "es wird nicht mehr von anderen Fenstern verdeckt"));
    // The rebuild leaves the snippet tips as they were.
    QCOMPARE(fake.toolTips.tips.value(1001), QStringLiteral("snippet 1"));

    fake.parts.texts.ToggleLanguage();
    fake.parts.toolTips.RebuildFixedToolTips();
    QCOMPARE(fake.toolTips.tips.value(1114),
             QStringLiteral("Toggles the tool-tip language between English and German"));
}

QTEST_GUILESS_MAIN(TestToolTips)
#include "test_tool_tips.moc"
