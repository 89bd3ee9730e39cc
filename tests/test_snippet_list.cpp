#include "common/DisplayText.h"
#include "program/fake/FakeProgram.h"
#include "snippets/SnippetList.h"

#include <QtTest>

namespace {

// 51 characters, one per slot: x occupied, e "empty", w "empty" with further words,
// E "Empty", s " empty", 0 the empty string (occupied).
void fillByPattern(SnippetSet& set, const QString& pattern)
{
    // Slots count from 1 and characters from 0, so slot 1 takes pattern.at(0). The string needs at
    // least SlotCount characters; pattern() below fills it up to that length.
    for (int n = 1; n <= SlotCount; ++n) {
        const QChar kind = pattern.at(n - 1);
        // A character without a branch below keeps this numbered text, so a blank in a pattern
        // occupies its slot just as x does.
        QString text = QStringLiteral("text %1").arg(n);
        if (kind == QLatin1Char('e'))
            text = QStringLiteral("empty");
        else if (kind == QLatin1Char('w'))
            text = QStringLiteral("empty but noted");
        else if (kind == QLatin1Char('E'))
            text = QStringLiteral("Empty");
        else if (kind == QLatin1Char('s'))
            text = QStringLiteral(" empty");
        else if (kind == QLatin1Char('0'))
            text = QString();
        set.setSlot(n, text);
    }
    // With every slot counted as read, a refill has nothing to pad, and the tests that use this
    // helper can expect SnippetsModified to stay false.
    set.LastReadCount = SlotCount;
}

// Fills head up to SlotCount characters with rest: pattern("xx", 'e') gives two occupied slots
// followed by 49 empty ones.
QString pattern(const QString& head, QChar rest)
{
    return head + QString(SlotCount - head.size(), rest);
}

} // namespace

class TestSnippetList : public QObject {
    Q_OBJECT
private slots:
    void refillShowsHeaderAndSlots();
    void refillNumbers_data();
    void refillNumbers();
    void linesKeepTheirText();
    void rebuildRedrawsOnly();
    void selection_data();
    void selection();
    void lineText();
    void longLinesCutForDisplay_data();
    void longLinesCutForDisplay();
    void withoutView();
};

// Only one slot counts as read, so the refill pads slots 2 to 51 with "empty" and marks the set as
// modified. Slot 1 is the last occupied one, giving Move 1, and slot 2 the first empty one, giving
// Paste 2. No line is selected afterwards, which -1 stands for.
void TestSnippetList::refillShowsHeaderAndSlots()
{
    FakeProgram f;
    f.parts.snippets.ActiveFilePath = f.dir.path() + QStringLiteral("/_SnippetFiles/+Default.txt");
    f.parts.snippets.setSlot(1, QStringLiteral("hello"));
    f.parts.snippets.LastReadCount = 1;
    f.parts.list.RefillSnippetList();

    QStringList expected{"+Default.txt:", "#01: hello"};
    for (int n = 2; n <= SlotCount; ++n)
        expected << QStringLiteral("#%1: empty").arg(n, 2, 10, QLatin1Char('0'));
    QCOMPARE(f.list.lines, expected);
    QCOMPARE(f.list.moveField, QStringLiteral("1"));
    QCOMPARE(f.list.pasteField, QStringLiteral("2"));
    QCOMPARE(f.list.selected, -1);
    QVERIFY(f.parts.snippets.SnippetsModified);
}

// Move becomes the highest occupied slot and Paste the lowest empty one. If there is no such slot,
// the number keeps its former value, which is why the rows also give the values from before the
// refill.
void TestSnippetList::refillNumbers_data()
{
    QTest::addColumn<QString>("slotPattern");
    QTest::addColumn<int>("moveBefore");
    QTest::addColumn<int>("pasteBefore");
    QTest::addColumn<int>("move");
    QTest::addColumn<int>("paste");

    QTest::newRow("only slot 1, at start") << pattern("x", 'e') << 51 << 51 << 1 << 2;
    QTest::newRow("all empty keeps Move") << pattern("", 'e') << 7 << 9 << 7 << 1;
    QTest::newRow("none empty keeps Paste") << pattern("", 'x') << 7 << 9 << 51 << 9;
    // Slots 2 and 5 are occupied: the last of them gives Move 5, and slot 1, the first empty one,
    // gives Paste 1 although it lies before both.
    QTest::newRow("gaps") << pattern("exeexe", 'e') << 51 << 51 << 5 << 1;
    QTest::newRow("empty with words is empty") << pattern("xxwx", 'x') << 1 << 1 << 51 << 3;
    QTest::newRow("Empty, blank-led and blank texts are occupied")
        << pattern("E s0e", 'e') << 1 << 51 << 4 << 5;
    // Cutting the pattern to 50 characters leaves the last place for x, so the string still has
    // one character per slot.
    QTest::newRow("only slot 51 occupied") << pattern("", 'e').left(50) + "x" << 3 << 3 << 51 << 1;
}

void TestSnippetList::refillNumbers()
{
    QFETCH(QString, slotPattern);
    QFETCH(int, moveBefore);
    QFETCH(int, pasteBefore);
    QFETCH(int, move);
    QFETCH(int, paste);

    FakeProgram f;
    fillByPattern(f.parts.snippets, slotPattern);
    f.parts.list.MoveNumber = moveBefore;
    f.parts.list.PasteNumber = pasteBefore;
    f.parts.list.RefillSnippetList();
    // The fields hold text and parts.list holds integers; a refill has to leave both with the same
    // numbers.
    QCOMPARE(f.list.moveField, QString::number(move));
    QCOMPARE(f.list.pasteField, QString::number(paste));
    QCOMPARE(f.parts.list.MoveNumber, move);
    QCOMPARE(f.parts.list.PasteNumber, paste);
    QVERIFY(!f.parts.snippets.SnippetsModified);
}

// Line breaks, tabs, date marks and characters outside the basic plane go into the list line
// unchanged. An empty string is shown as the bare prefix and not as "empty", since it counts as an
// occupied slot.
void TestSnippetList::linesKeepTheirText()
{
    FakeProgram f;
    fillByPattern(f.parts.snippets, pattern("", 'x'));
    const QString text = QStringLiteral("a\r\nb\tc\rd\n @@d.m.yy@@ \U0001F600");
    f.parts.snippets.setSlot(3, text);
    f.parts.snippets.setSlot(4, QString());
    f.parts.list.RefillSnippetList();
    QCOMPARE(f.list.lines.at(3), QStringLiteral("#03: ") + text);
    QCOMPARE(f.list.lines.at(4), QStringLiteral("#04: "));
    QCOMPARE(f.list.lines.size(), 52);
}

// The refill sets Move 2 and Paste 3. Everything changed after it shows what a rebuild takes over,
// the file name and slot texts, and what it leaves alone, the typed fields and both numbers.
void TestSnippetList::rebuildRedrawsOnly()
{
    FakeProgram f;
    f.parts.snippets.ActiveFilePath = f.dir.path() + QStringLiteral("/_SnippetFiles/a.txt");
    fillByPattern(f.parts.snippets, pattern("xx", 'e'));
    f.parts.list.RefillSnippetList();
    f.list.moveField = QStringLiteral("33");
    f.list.pasteField = QStringLiteral("typed");
    f.list.selected = 4;

    // Only the name changes while the path still ends in a.txt, so the header line shows that a
    // rebuild takes its text from ActiveFileName.
    f.parts.snippets.ActiveFileName = QStringLiteral("renamed.txt");
    f.parts.snippets.setSlot(2, QStringLiteral("new two"));
    f.parts.snippets.setSlot(9, QStringLiteral("nine"));
    f.parts.snippets.LastReadCount = 3; // a refill would pad; a redraw does not
    f.parts.list.RebuildSnippetList();

    QCOMPARE(f.list.lines.at(0), QStringLiteral("renamed.txt:"));
    QCOMPARE(f.list.lines.at(2), QStringLiteral("#02: new two"));
    QCOMPARE(f.list.lines.at(9), QStringLiteral("#09: nine"));
    QCOMPARE(f.list.selected, -1);
    QCOMPARE(f.list.moveField, QStringLiteral("33"));
    QCOMPARE(f.list.pasteField, QStringLiteral("typed"));
    // With slot 9 now occupied a refill would move this to 9; the 2 proves that a rebuild does not
    // count again.
    QCOMPARE(f.parts.list.MoveNumber, 2);
    QCOMPARE(f.parts.list.PasteNumber, 3);
    QVERIFY(!f.parts.snippets.SnippetsModified);
}

void TestSnippetList::selection_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("move");
    QTest::addColumn<QString>("paste");
    // Slots 1..10 occupied, 11.. empty, 20 "empty" with words; fields start at "5" and "6".
    QTest::newRow("empty slot 12") << 12 << "5"
                                   << "12";
    QTest::newRow("occupied slot 7") << 7 << "7"
                                     << "6";
    QTest::newRow("header line") << 0 << "0"
                                 << "6";
    QTest::newRow("empty with words") << 20 << "5"
                                      << "20";
    QTest::newRow("slot 51") << 51 << "5"
                             << "51";
    QTest::newRow("no line") << -1 << "5"
                             << "6";
}

// Selecting a line writes its number into one field: Paste for an empty slot, Move for an occupied
// slot or the header, and neither for -1. The integers in parts.list stay at 5 and 6, so the
// fields and the numbers may differ after a selection.
void TestSnippetList::selection()
{
    QFETCH(int, line);
    QFETCH(QString, move);
    QFETCH(QString, paste);

    FakeProgram f;
    fillByPattern(f.parts.snippets, pattern("xxxxxxxxxxeeeeeeeeew", 'e'));
    f.list.moveField = QStringLiteral("5");
    f.list.pasteField = QStringLiteral("6");
    f.parts.list.MoveNumber = 5;
    f.parts.list.PasteNumber = 6;
    f.parts.list.SnippetListSelectionChanged(line);
    QCOMPARE(f.list.moveField, move);
    QCOMPARE(f.list.pasteField, paste);
    QCOMPARE(f.parts.list.MoveNumber, 5);
    QCOMPARE(f.parts.list.PasteNumber, 6);
}

// SelectedLine asks for whatever line the view has selected. Without a selection, and for -1, the
// answer is the header line.
void TestSnippetList::lineText()
{
    FakeProgram f;
    f.parts.snippets.ActiveFilePath = f.dir.path() + QStringLiteral("/_SnippetFiles/+Default.txt");
    fillByPattern(f.parts.snippets, pattern("x", 'e'));
    f.parts.snippets.setSlot(3, QStringLiteral("line\r\nbreak"));
    f.parts.list.RefillSnippetList();

    QCOMPARE(f.parts.list.SnippetListLineText(SelectedLine), QStringLiteral("+Default.txt:"));
    QCOMPARE(f.parts.list.SnippetListLineText(-1), QStringLiteral("+Default.txt:"));
    QCOMPARE(f.parts.list.SnippetListLineText(3), QStringLiteral("#03: line\r\nbreak"));
    f.list.selected = 3;
    QCOMPARE(f.parts.list.SnippetListLineText(SelectedLine), QStringLiteral("#03: line\r\nbreak"));
    f.list.selected = 51;
    QCOMPARE(f.parts.list.SnippetListLineText(SelectedLine), QStringLiteral("#51: empty"));
}

void TestSnippetList::longLinesCutForDisplay_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown"); // the list line as drawn

    // The slot's share of a line: what is left after the five-character prefix "#07: ".
    const qsizetype room = DisplayLength - 5;
    const QString fits(room, QLatin1Char('x'));
    const QChar ellipsis(0x2026);
    const QString smile = QStringLiteral("\U0001F600");
    // The limit counts the prefix too. A text of exactly room characters stays whole; one more,
    // and room - 1 characters plus the ellipsis fill the same DisplayLength.
    QTest::newRow("fits exactly") << fits << "#07: " + fits;
    QTest::newRow("one too many") << fits + "y" << "#07: " + fits.left(room - 1) + ellipsis;
    QTest::newRow("huge") << QString(3 << 20, QLatin1Char('z'))
                          << "#07: " + QString(room - 1, QLatin1Char('z')) + ellipsis;
    // A character outside the basic plane is never cut in half.
    QTest::newRow("pair at the cut") << fits.left(room - 2) + smile + "tail"
                                     << "#07: " + fits.left(room - 2) + ellipsis;
}

// Shortening affects only the drawn line. The next line must still be slot 8, and the line text
// asked for by number or selection has to come from the slot, or a long snippet would be pasted
// truncated.
void TestSnippetList::longLinesCutForDisplay()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);

    FakeProgram f;
    f.parts.snippets.ActiveFilePath = f.dir.path() + QStringLiteral("/_SnippetFiles/+Default.txt");
    fillByPattern(f.parts.snippets, pattern("x", 'e'));
    f.parts.snippets.setSlot(7, text);
    f.parts.list.RefillSnippetList();

    QCOMPARE(f.list.lines.at(7), shown);
    QCOMPARE(f.list.lines.at(8), QStringLiteral("#08: empty"));
    // What " Sel >>" and the double-click take is the whole line.
    f.list.selected = 7;
    QCOMPARE(f.parts.list.SnippetListLineText(SelectedLine), "#07: " + text);
}

// The list has to work with no view attached: refill, rebuild and selection change must not need
// one, and the numbers are still worked out, here Move 2 and Paste 3. With no view there is no
// selected line, so SelectedLine gives the header.
void TestSnippetList::withoutView()
{
    FakeProgram f;
    f.parts.list.attach(nullptr);
    f.parts.snippets.ActiveFilePath = f.dir.path() + QStringLiteral("/_SnippetFiles/b.txt");
    f.parts.snippets.setSlot(1, QStringLiteral("one"));
    f.parts.snippets.setSlot(2, QStringLiteral("two"));
    f.parts.snippets.LastReadCount = 2;
    f.parts.list.RefillSnippetList();
    f.parts.list.RebuildSnippetList();
    f.parts.list.SnippetListSelectionChanged(4);

    QCOMPARE(f.parts.list.MoveNumber, 2);
    QCOMPARE(f.parts.list.PasteNumber, 3);
    QCOMPARE(f.parts.list.SnippetListLineText(SelectedLine), QStringLiteral("b.txt:"));
    QCOMPARE(f.parts.list.SnippetListLineText(2), QStringLiteral("#02: two"));
    QCOMPARE(f.parts.list.SnippetListLineText(51), QStringLiteral("#51: empty"));
    // The fake view was detached before the first refill, so nothing may have been drawn into it.
    QVERIFY(f.list.lines.isEmpty());
}

// Runs on a QCoreApplication, so no display is needed. The .moc include has to stay because the
// Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestSnippetList)
#include "test_snippet_list.moc"
