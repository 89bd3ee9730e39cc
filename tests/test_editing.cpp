/*
 * Drives the number fields, the four editing buttons and saving on a program with fake views,
 * clipboard and message boxes, then compares what the user and the program would hold afterwards.
 * A case describes its 51 slots as a pattern of one character per slot. Editor loads that pattern,
 * the test sets the fields or the clipboard and calls the button's function, and the expected
 * slots are built a second time from the same pattern with the change made by hand. Every test
 * makes its own Editor, so no slot or remembered number carries over. The order of updates needs
 * two recording views that write to one log, because the usual fakes are compared by their final
 * state.
 */
#include "window/ButtonMap.h"
#include "program/fake/FakeProgram.h"
#include "snippet_test_support.h"
#include "snippets/Editing.h"

#include <QtTest>

#include <cerrno>

namespace {

// 51 characters, one per slot: x occupied ("text n"), e "empty", w "empty" with further
// words, 0 the empty text (occupied).
QString slotPattern(const QString& head, char rest)
{
    // head may be at most SlotCount long, since a pattern needs one character for each slot.
    // "xxexxx" with rest 'e' gets 45 more: slots 1, 2, 4, 5 and 6 are occupied, the others empty.
    return head + QString(SlotCount - head.size(), QLatin1Char(rest));
}

// Any character other than e, w and 0 counts as occupied. An occupied text carries its first slot
// number, so after an exchange "text 6" found in slot 5 shows where it came from.
QStringList textsOf(const QString& pattern)
{
    QStringList texts;
    // Slots count from 1, pattern characters and list entries from 0, hence the n - 1 here and in
    // the tests below.
    for (int n = 1; n <= SlotCount; ++n) {
        const QChar kind = pattern.at(n - 1);
        if (kind == QLatin1Char('e'))
            texts << QStringLiteral("empty");
        else if (kind == QLatin1Char('w'))
            texts << QStringLiteral("empty but noted");
        else if (kind == QLatin1Char('0'))
            texts << QString();
        else
            texts << QStringLiteral("text %1").arg(n);
    }
    return texts;
}

// Reads the slots back in the shape textsOf builds, slot n at index n - 1, so one comparison
// covers all of them and a change to an unrelated slot fails the test too.
QStringList slotTexts(const ProgramParts& program)
{
    QStringList texts;
    for (int n = 1; n <= SlotCount; ++n)
        texts << program.snippets.slot(n);
    return texts;
}

// The list as the user should see it, built without the program's own line code.
QStringList expectedLines(const QStringList& texts)
{
    QStringList lines{QStringLiteral("+Default.txt:")};
    // The number is padded to two digits: slot 7 with "text 7" becomes "#07: text 7".
    for (int n = 1; n <= SlotCount; ++n)
        lines << QStringLiteral("#%1: ").arg(n, 2, 10, QLatin1Char('0')) + texts.at(n - 1);
    return lines;
}

// Works out the expected Paste number. The test is on the beginning of the text, so "empty but
// noted" counts as empty while a text of no characters is occupied. A full set gives 51, the slot
// that Insert then overwrites.
int firstEmpty(const QStringList& texts)
{
    for (int n = 1; n <= SlotCount; ++n) {
        if (texts.at(n - 1).startsWith(QLatin1String("empty")))
            return n;
    }
    return SlotCount;
}

// No refill can produce this line, so a list that still equals it was not refilled.
const QStringList UntouchedLines{QStringLiteral("as the window showed it")};
// The two start numbers also differ from each other, so writing one in place of the other is
// noticed.
constexpr int StartMoveNumber = 33;
constexpr int StartPasteNumber = 44;

// A program whose window is up (tool tips are made), whose list shows something old with line
// 12 selected, and whose remembered numbers differ from every fallback used below.
struct Editor : FakeProgram {
    explicit Editor(const QString& pattern = slotPattern(QString(), 'e'))
    {
        parts.dialog.mainWindow = 1;
        // The save tests write to this path; its file name is what the heading line of the list
        // shows.
        parts.snippets.ActiveFilePath = parts.folders.defaultSnippetFile();
        parts.snippets.ActiveFileName = QStringLiteral("+Default.txt");
        const QStringList texts = textsOf(pattern);
        // Filling slots this way must leave SnippetsModified false: the tests that expect an
        // unchanged flag rely on it, and the save tests set the flag themselves.
        for (int n = 1; n <= SlotCount; ++n)
            parts.snippets.setSlot(n, texts.at(n - 1));
        parts.snippets.LastReadCount = SlotCount;
        parts.list.MoveNumber = StartMoveNumber;
        parts.list.PasteNumber = StartPasteNumber;
        list.lines = UntouchedLines;
        list.selected = 12;
        // Fields and remembered numbers agree at the start. A test that types into a field makes
        // them differ, which shows whether the program updated the one, the other or both.
        list.moveField = QString::number(StartMoveNumber);
        list.pasteField = QString::number(StartPasteNumber);
    }
};

// Records the window's updates in the order they arrive.
class OrderLog {
public:
    QStringList events;
};

// Logs the updates but also keeps the field texts, because the buttons read a field that the
// program itself may have rewritten a moment before.
class OrderListView final : public SnippetListView {
public:
    // Keeps a reference, so the log has to outlive the view.
    explicit OrderListView(OrderLog& log) : m_log(log) {}
    void setLines(const QStringList&) override { m_log.events << QStringLiteral("lines"); }
    void showMoveField(int number) override
    {
        // The shown number becomes the text the next read returns, as in a real field.
        moveText = QString::number(number);
        m_log.events << QStringLiteral("move %1").arg(number);
    }
    void showPasteField(int number) override
    {
        pasteText = QString::number(number);
        m_log.events << QStringLiteral("paste %1").arg(number);
    }
    QString moveFieldText() const override { return moveText; }
    QString pasteFieldText() const override { return pasteText; }
    // Stands for no selected line.
    int selectedLine() const override { return -1; }

    QString moveText;
    QString pasteText;

private:
    // The same log as the tool tip view's. With one log each, the order between list and tool tip
    // updates would be lost.
    OrderLog& m_log;
};

// Logs which control was updated and leaves out the text; move, insert and replace compare the
// texts.
class OrderToolTipView final : public ToolTipView {
public:
    explicit OrderToolTipView(OrderLog& log) : m_log(log) {}
    void setToolTip(int controlId, const QString&) override
    {
        m_log.events << QStringLiteral("tip %1").arg(controlId);
    }

private:
    OrderLog& m_log;
};

// Lets a row of test data name the button to press.
enum class Button { Up, Down, Insert, Replace };

// Calls the button functions directly, without a window. Up and Down work on the list alone;
// Insert and Replace also take the clipboard as the source of the new text.
void press(ProgramParts& program, Button button)
{
    switch (button) {
    case Button::Up:
        OnUpButton(program.list);
        break;
    case Button::Down:
        OnDownButton(program.list);
        break;
    case Button::Insert:
        OnInsertButton(program.list, program.services.clipboard);
        break;
    case Button::Replace:
        OnReplaceButton(program.list, program.services.clipboard);
        break;
    }
}

} // namespace

// Lets a test data column hold a Button inside a QVariant. The macro specializes a Qt template, so
// it has to stand at global scope, outside the unnamed namespace, and before the first column that
// uses the type.
Q_DECLARE_METATYPE(Button)

class TestEditing : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs the slots in this order and calls the one ending in _data first to get the rows
    // for its partner.
    void numberField_data();
    void numberField();
    void numberFieldWithoutList();
    void move_data();
    void move();
    void upTwiceFromFive();
    void insert_data();
    void insert();
    void replace_data();
    void replace();
    void orderOfUpdates_data();
    void orderOfUpdates();
    void saveWritesTheSetAndNothingElse();
    void failedSaveChangesNothing_data();
    void failedSaveChangesNothing();
};

// Runs the same texts through both fields. expected is the number the read returns; rewritten
// tells whether the text was unusable, so that the fallback had to be put into the field.
void TestEditing::numberField_data()
{
    QTest::addColumn<bool>("moveField");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("rewritten");

    // Slots 1, 2 and 4..6 occupied: the Move fallback is 6, the Paste fallback 3.
    const QString gaps = slotPattern(QStringLiteral("xxexxx"), 'e');
    struct Row {
        const char* name;
        QString text;
        int valid; // 0 when the text is no slot number
    };
    // A blank ends the number, so "1 2" reads as 1, while a tab between digits makes the whole
    // text invalid. At the ends blanks, tabs and line breaks are ignored. The two long values are
    // 2^32 + 3 and 2^64 + 7: a parser that let them overflow would accept them as slots 3 and 7.
    const QList<Row> rows{
        {"empty", QString(), 0},
        {"zero", QStringLiteral("0"), 0},
        {"52", QStringLiteral("52"), 0},
        {"minus", QStringLiteral("-3"), 0},
        {"plus", QStringLiteral("+3"), 0},
        {"decimal point", QStringLiteral("1.5"), 0},
        {"letters", QStringLiteral("abc"), 0},
        {"digits then a letter", QStringLiteral("7a"), 0},
        {"blanks only", QStringLiteral("   "), 0},
        {"tab between numbers", QStringLiteral("1\t2"), 0},
        {"20 digits", QStringLiteral("99999999999999999999"), 0},
        {"wraps to 3 in 32 bits", QStringLiteral("4294967299"), 0},
        {"wraps to 7 in 64 bits", QStringLiteral("18446744073709551623"), 0},
        {"non-ASCII digit", QString(QChar(0x0663)), 0},
        {"full-width digit", QString(QChar(0xFF17)), 0},
        {"1", QStringLiteral("1"), 1},
        {"51", QStringLiteral("51"), 51},
        {"blanks around", QStringLiteral(" 7 "), 7},
        {"leading zeros", QStringLiteral("007"), 7},
        {"many leading zeros", QStringLiteral("000000000000000000000000042"), 42},
        {"two numbers", QStringLiteral("1 2"), 1},
        {"tabs around", QStringLiteral("\t9\t"), 9},
        {"line break after", QStringLiteral("12\n"), 12},
    };
    for (const bool move : {true, false}) {
        const int fallback = move ? 6 : 3;
        for (const Row& row : rows) {
            // A row with valid 7 expects 7 and an untouched field. A row with valid 0 expects the
            // fallback, 6 for Move or 3 for Paste, and a rewritten field.
            QTest::addRow("%s %s", move ? "Move" : "Paste", row.name)
                << move << gaps << row.text << (row.valid ? row.valid : fallback) << (row.valid == 0);
        }
        // Both fallbacks are 51 when the search finds nothing.
        QTest::addRow("%s invalid on an all-empty set", move ? "Move" : "Paste")
            << move << slotPattern(QString(), 'e') << QStringLiteral("x") << (move ? 51 : 1) << true;
        // Both give 51 here for different reasons: for Move it is the last occupied slot, for
        // Paste there is no empty slot to find.
        QTest::addRow("%s invalid on a full set", move ? "Move" : "Paste")
            << move << slotPattern(QString(), 'x') << QStringLiteral("0") << 51 << true;
    }
}

void TestEditing::numberField()
{
    QFETCH(bool, moveField);
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    QFETCH(int, expected);
    QFETCH(bool, rewritten);

    Editor e(pattern);
    // No number at all, so even a read of the wrong field would leave a trace by replacing it with
    // a fallback.
    const QString otherField = QStringLiteral("other");
    (moveField ? e.list.moveField : e.list.pasteField) = text;
    (moveField ? e.list.pasteField : e.list.moveField) = otherField;

    // The read has a side effect only for unusable text: it then stores the fallback as the
    // remembered number and shows it in the field.
    QCOMPARE(moveField ? ReadMoveField(e.parts.list) : ReadPasteField(e.parts.list), expected);

    const QString shown = moveField ? e.list.moveField : e.list.pasteField;
    // A usable text stays exactly as typed: " 7 " is not tidied to "7".
    QCOMPARE(shown, rewritten ? QString::number(expected) : text);
    const int remembered = moveField ? e.parts.list.MoveNumber : e.parts.list.PasteNumber;
    // A usable number is returned but not remembered: after "51" in the Move field MoveNumber is
    // still 33.
    QCOMPARE(remembered, rewritten ? expected : (moveField ? StartMoveNumber : StartPasteNumber));
    // The other field and number, the slots and the list stay; no message.
    QCOMPARE(moveField ? e.list.pasteField : e.list.moveField, otherField);
    QCOMPARE(moveField ? e.parts.list.PasteNumber : e.parts.list.MoveNumber,
             moveField ? StartPasteNumber : StartMoveNumber);
    QCOMPARE(slotTexts(e.parts), textsOf(pattern));
    QCOMPARE(e.list.lines, UntouchedLines);
    QVERIFY(!e.parts.snippets.SnippetsModified);
    QVERIFY(e.boxes.texts().isEmpty());
}

void TestEditing::numberFieldWithoutList()
{
    Editor e(slotPattern(QStringLiteral("xxexxx"), 'e'));
    // Without a view there is no text to read, so both reads go the way of an unusable text: 6 is
    // the last occupied slot, 3 the lowest empty one.
    e.parts.list.attach(nullptr);
    QCOMPARE(ReadMoveField(e.parts.list), 6);
    QCOMPARE(e.parts.list.MoveNumber, 6);
    QCOMPARE(ReadPasteField(e.parts.list), 3);
    QCOMPARE(e.parts.list.PasteNumber, 3);

    // The buttons still act on the fallback slots.
    OnUpButton(e.parts.list);
    QCOMPARE(e.parts.snippets.slot(5), QStringLiteral("text 6"));
    QCOMPARE(e.parts.snippets.slot(6), QStringLiteral("text 5"));
    // The exchange of 5 and 6 moved two occupied slots, so slot 3 is still the lowest empty one
    // and Replace fills it.
    e.clipboard.text = QStringLiteral("clip");
    OnReplaceButton(e.parts.list, e.parts.services.clipboard);
    QCOMPARE(e.parts.snippets.slot(3), QStringLiteral("clip"));
    QCOMPARE(e.list.lines, UntouchedLines);
}

// Up exchanges a slot with the one above it, Down with the one below, and the field follows the
// text. moveNumberAfter differs from the start value only where the field was unusable, and then
// it is the fallback itself, not the slot the text moved to.
void TestEditing::move_data()
{
    QTest::addColumn<bool>("up");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("upper"); // the upper of the two exchanged slots; 0 when none
    QTest::addColumn<QString>("fieldAfter");
    QTest::addColumn<int>("moveNumberAfter");

    const QString full = slotPattern(QString(), 'x');
    const QString none = slotPattern(QString(), 'e');
    const QString sixUsed = slotPattern(QStringLiteral("xxxxxx"), 'e');
    const int keep = StartMoveNumber;

    QTest::newRow("up from 5") << true << full << "5" << 4 << "4" << keep;
    QTest::newRow("up on 1 changes nothing") << true << full << "1" << 0 << "1" << keep;
    QTest::newRow("up on 2") << true << full << "2" << 1 << "1" << keep;
    QTest::newRow("up on 51") << true << full << "51" << 50 << "50" << keep;
    // The fallback is 6, so 5 and 6 change places. The field ends on 5, but the remembered number
    // stays at the 6 the read stored.
    QTest::newRow("up, empty field: the last occupied slot") << true << sixUsed << "" << 5 << "5" << 6;
    // Slot 1 cannot go up, yet the read has already replaced "abc" by 1 and remembered it. Only
    // the exchange and its updates are left out.
    QTest::newRow("up, letters, only slot 1 used: nothing")
        << true << slotPattern(QStringLiteral("x"), 'e') << "abc" << 0 << "1" << 1;
    // Exchanging two empty slots still counts as a move: the texts stay equal, but the set becomes
    // modified and the list is refilled.
    QTest::newRow("up, 52 on an all-empty set: slot 51") << true << none << "52" << 50 << "50" << 51;
    QTest::newRow("up, two numbers") << true << full << "3 9" << 2 << "2" << keep;
    QTest::newRow("up on an empty slot")
        << true << slotPattern(QStringLiteral("xxxexx"), 'e') << "4" << 3 << "3" << keep;

    QTest::newRow("down from 2") << false << full << "2" << 2 << "3" << keep;
    QTest::newRow("down, blanks around") << false << full << " 7 " << 7 << "8" << keep;
    QTest::newRow("down on 49") << false << full << "49" << 49 << "50" << keep;
    // The text goes to slot 51, but the field does not follow it there and stays on 50.
    QTest::newRow("down on 50 keeps the field") << false << full << "50" << 50 << "50" << keep;
    QTest::newRow("down on 51 changes nothing") << false << full << "51" << 0 << "51" << keep;
    // The fallback 51 is the last slot, so nothing can move down; the field and the remembered
    // number still take the 51.
    QTest::newRow("down, 0 on an all-empty set: nothing") << false << none << "0" << 0 << "51" << 51;
    QTest::newRow("down, -3: the last occupied slot")
        << false << slotPattern(QStringLiteral("xexx"), 'e') << "-3" << 4 << "5" << 4;
    QTest::newRow("down on an empty slot")
        << false << slotPattern(QStringLiteral("xxxexx"), 'e') << "4" << 4 << "5" << keep;
    // Slot 2 holds a text of no characters and is exchanged with slot 3 like any other.
    QTest::newRow("down, empty text is occupied")
        << false << slotPattern(QStringLiteral("x0e"), 'e') << "2" << 2 << "3" << keep;
}

void TestEditing::move()
{
    QFETCH(bool, up);
    QFETCH(QString, pattern);
    QFETCH(QString, field);
    QFETCH(int, upper);
    QFETCH(QString, fieldAfter);
    QFETCH(int, moveNumberAfter);

    Editor e(pattern);
    e.list.moveField = field;
    // The button reads moveField itself, so the text has to be set before the press.
    press(e.parts, up ? Button::Up : Button::Down);

    QStringList texts = textsOf(pattern);
    QCOMPARE(e.list.moveField, fieldAfter);
    QCOMPARE(e.parts.list.MoveNumber, moveNumberAfter);
    QVERIFY(e.boxes.texts().isEmpty());
    if (upper == 0) {
        // Nothing at all changes, the modified flag included.
        QCOMPARE(slotTexts(e.parts), texts);
        QVERIFY(!e.parts.snippets.SnippetsModified);
        QCOMPARE(e.list.lines, UntouchedLines);
        QCOMPARE(e.list.selected, 12);
        QCOMPARE(e.list.pasteField, QString::number(StartPasteNumber));
        QCOMPARE(e.parts.list.PasteNumber, StartPasteNumber);
        QVERIFY(e.toolTips.tips.isEmpty());
        return;
    }
    // Indexes upper - 1 and upper are the slots upper and upper + 1.
    texts.swapItemsAt(upper - 1, upper);
    QCOMPARE(slotTexts(e.parts), texts);
    QVERIFY(e.parts.snippets.SnippetsModified);
    QCOMPARE(e.list.lines, expectedLines(texts));
    QCOMPARE(e.list.selected, -1);
    // Worked out after the exchange, because a move can shift the lowest empty slot: with "xxxexx"
    // and Up on 4 the gap goes from slot 4 to slot 3, and Paste has to show 3.
    const int paste = firstEmpty(texts);
    QCOMPARE(e.list.pasteField, QString::number(paste));
    QCOMPARE(e.parts.list.PasteNumber, paste);

    // The tool tips of both slots that have a button show their new texts, no other changes.
    QHash<int, QString> tips;
    // Slot 51 has no button, so a move between 50 and 51 expects one tool tip instead of two.
    for (int n : {upper, upper + 1}) {
        if (n <= 50)
            tips.insert(NumberButtonId(n), texts.at(n - 1));
    }
    QCOMPARE(e.toolTips.tips, tips);
}

// The second press uses the field the first one left, so the same text climbs from 5 to 4 to 3,
// and the old texts of 3 and 4 each end one slot lower.
void TestEditing::upTwiceFromFive()
{
    Editor e(slotPattern(QStringLiteral("xxxxxx"), 'e'));
    e.parts.snippets.setSlot(5, QStringLiteral("five\r\nlines"));
    e.list.moveField = QStringLiteral("5");

    OnUpButton(e.parts.list);
    QCOMPARE(e.list.moveField, QStringLiteral("4"));
    // Selects a line again, so the -1 below proves that the second press cleared it too.
    e.list.selected = 4;
    OnUpButton(e.parts.list);

    QStringList texts = textsOf(slotPattern(QStringLiteral("xxxxxx"), 'e'));
    texts[2] = QStringLiteral("five\r\nlines");
    texts[3] = QStringLiteral("text 3");
    texts[4] = QStringLiteral("text 4");
    QCOMPARE(slotTexts(e.parts), texts);
    QCOMPARE(e.list.moveField, QStringLiteral("3"));
    // The field held a usable number both times, so no fallback was stored.
    QCOMPARE(e.parts.list.MoveNumber, StartMoveNumber);
    QCOMPARE(e.list.pasteField, QStringLiteral("7"));
    QCOMPARE(e.parts.list.PasteNumber, 7);
    QCOMPARE(e.list.lines, expectedLines(texts));
    QCOMPARE(e.list.selected, -1);
    QVERIFY(e.parts.snippets.SnippetsModified);
    // Buttons 03, 04 and 05 (control ids 1004 to 1006) follow their slots.
    const QHash<int, QString> tips{{1004, QStringLiteral("five<CarriageReturn><LineFeed>lines")},
                                   {1005, QStringLiteral("text 3")},
                                   {1006, QStringLiteral("text 4")}};
    // The fake keeps the last tip of each control. 1005 got the two-line text at the first press
    // and "text 3" at the second; a tip left over from the first press would fail here.
    QCOMPARE(e.toolTips.tips, tips);
}

// target is the lowest empty slot, or 51 when none is empty. stored is what that slot holds
// afterwards, which differs from the clipboard text when the clipboard cannot be opened.
void TestEditing::insert_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<bool>("unavailable");
    QTest::addColumn<int>("target");
    QTest::addColumn<QString>("stored");

    const QString threeUsed = slotPattern(QStringLiteral("xxx"), 'e');
    QTest::newRow("slots 1 to 3 used") << threeUsed << "clip" << false << 4 << "clip";
    QTest::newRow("full set replaces 51") << slotPattern(QString(), 'x') << "clip" << false << 51 << "clip";
    QTest::newRow("all empty") << slotPattern(QString(), 'e') << "clip" << false << 1 << "clip";
    // "empty but noted" is overwritten although it has further words, because only its beginning
    // decides.
    QTest::newRow("empty with further words is a target")
        << slotPattern(QStringLiteral("xwx"), 'e') << "clip" << false << 2 << "clip";
    QTest::newRow("only 51 empty") << slotPattern(QString(50, QLatin1Char('x')), 'e') << "clip" << false << 51
                                   << "clip";
    // The slot gets the word "empty" and so remains the lowest empty one: Paste shows 4 again. In
    // the next row a text of no characters makes slot 4 occupied, and Paste goes on to 5.
    QTest::newRow("clipboard cannot be opened") << threeUsed << "clip" << true << 4 << "empty";
    QTest::newRow("clipboard holds no text") << threeUsed << "" << false << 4 << "";
    QTest::newRow("two lines") << threeUsed << "a\r\nb" << false << 4 << "a\r\nb";
    // Stored unchanged, but its beginning makes the slot count as empty, so the next Insert would
    // overwrite it.
    QTest::newRow("text that reads as empty")
        << threeUsed << "empty, really" << false << 4 << "empty, really";
}

void TestEditing::insert()
{
    QFETCH(QString, pattern);
    QFETCH(QString, clipboard);
    QFETCH(bool, unavailable);
    QFETCH(int, target);
    QFETCH(QString, stored);

    Editor e(pattern);
    e.clipboard.text = clipboard;
    e.clipboard.unavailable = unavailable;
    // The Paste field is not consulted.
    e.list.pasteField = QStringLiteral("9");
    e.list.moveField = QStringLiteral("move");

    OnInsertButton(e.parts.list, e.parts.services.clipboard);

    QStringList texts = textsOf(pattern);
    texts[target - 1] = stored;
    QCOMPARE(slotTexts(e.parts), texts);
    // Set even in the row where "empty" replaces "empty".
    QVERIFY(e.parts.snippets.SnippetsModified);
    QCOMPARE(e.list.lines, expectedLines(texts));
    QCOMPARE(e.list.selected, -1);
    const int paste = firstEmpty(texts);
    QCOMPARE(e.list.pasteField, QString::number(paste));
    // Insert stores the next empty slot as well as showing it; Replace only shows it.
    QCOMPARE(e.parts.list.PasteNumber, paste);
    QCOMPARE(e.list.moveField, QStringLiteral("move"));
    QCOMPARE(e.parts.list.MoveNumber, StartMoveNumber);
    QHash<int, QString> tips;
    // A tool tip spells out line breaks by name. The replacement works on a copy, since
    // QString::replace changes the string it is called on.
    if (target <= 50)
        tips.insert(NumberButtonId(target), QString(stored).replace("\r\n", "<CarriageReturn><LineFeed>"));
    QCOMPARE(e.toolTips.tips, tips);
    QVERIFY(e.boxes.texts().isEmpty());
    QCOMPARE(e.clipboard.text, clipboard);
}

// The slot comes from the Paste field, occupied or not; only an unusable text leads to the lowest
// empty slot. pasteNumberAfter is that fallback, or the start value when the field was usable.
void TestEditing::replace_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<bool>("unavailable");
    QTest::addColumn<int>("target");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("pasteNumberAfter");

    const QString gaps = slotPattern(QStringLiteral("xxexxx"), 'e');
    const int keep = StartPasteNumber;
    QTest::newRow("occupied slot") << gaps << "5"
                                   << "clip" << false << 5 << "clip" << keep;
    QTest::newRow("empty slot") << gaps << "9"
                                << "clip" << false << 9 << "clip" << keep;
    QTest::newRow("lowest empty slot") << gaps << "3"
                                       << "clip" << false << 3 << "clip" << keep;
    QTest::newRow("slot 51") << gaps << "51"
                             << "clip" << false << 51 << "clip" << keep;
    // The read shows and remembers 3. Once slot 3 is filled the field moves on to 7, while the
    // remembered number stays at 3.
    QTest::newRow("empty field: the lowest empty slot") << gaps << ""
                                                        << "clip" << false << 3 << "clip" << 3;
    QTest::newRow("52: the lowest empty slot") << gaps << "52"
                                               << "clip" << false << 3 << "clip" << 3;
    QTest::newRow("empty field on a full set: slot 51") << slotPattern(QString(), 'x') << ""
                                                        << "clip" << false << 51 << "clip" << 51;
    QTest::newRow("leading zeros") << gaps << "04"
                                   << "clip" << false << 4 << "clip" << keep;
    // The old text of slot 5 is lost here: the slot becomes "empty". The lowest empty slot is
    // still 3.
    QTest::newRow("clipboard cannot be opened") << gaps << "5"
                                                << "clip" << true << 5 << "empty" << keep;
    QTest::newRow("clipboard holds no text") << gaps << "3"
                                             << "" << false << 3 << "" << keep;
}

void TestEditing::replace()
{
    QFETCH(QString, pattern);
    QFETCH(QString, field);
    QFETCH(QString, clipboard);
    QFETCH(bool, unavailable);
    QFETCH(int, target);
    QFETCH(QString, stored);
    QFETCH(int, pasteNumberAfter);

    Editor e(pattern);
    e.clipboard.text = clipboard;
    e.clipboard.unavailable = unavailable;
    e.list.pasteField = field;
    e.list.moveField = QStringLiteral("move");

    OnReplaceButton(e.parts.list, e.parts.services.clipboard);

    QStringList texts = textsOf(pattern);
    texts[target - 1] = stored;
    QCOMPARE(slotTexts(e.parts), texts);
    QVERIFY(e.parts.snippets.SnippetsModified);
    QCOMPARE(e.list.lines, expectedLines(texts));
    QCOMPARE(e.list.selected, -1);
    // The field shows the next empty slot, but only a fallback changes the remembered number.
    QCOMPARE(e.list.pasteField, QString::number(firstEmpty(texts)));
    QCOMPARE(e.parts.list.PasteNumber, pasteNumberAfter);
    QCOMPARE(e.list.moveField, QStringLiteral("move"));
    QCOMPARE(e.parts.list.MoveNumber, StartMoveNumber);
    QHash<int, QString> tips;
    if (target <= 50)
        tips.insert(NumberButtonId(target), stored);
    // No clipboard text in these rows has a line break, so the tip equals the stored text.
    QCOMPARE(e.toolTips.tips, tips);
    QVERIFY(e.boxes.texts().isEmpty());
}

// Fallback numbers come first, as they are written while the field is read. Up and Down then
// refill the list before the tool tips, with the slot the text moves to ahead of the one it
// leaves: Up from 5 gives 1005, 1006, Down from 4 gives 1006, 1005. Insert and Replace set the
// tool tip before the list. The next Paste number comes last.
void TestEditing::orderOfUpdates_data()
{
    QTest::addColumn<Button>("button");
    QTest::addColumn<QString>("moveField");
    QTest::addColumn<QString>("pasteField");
    QTest::addColumn<QStringList>("events");

    // Slots 1, 2 and 4..6 occupied; buttons 03..06 are the controls 1004..1007.
    QTest::newRow("up") << Button::Up << "5"
                        << "" << QStringList{"lines", "tip 1005", "tip 1006", "move 4", "paste 3"};
    QTest::newRow("up from a fallback")
        << Button::Up << ""
        << "" << QStringList{"move 6", "lines", "tip 1006", "tip 1007", "move 5", "paste 3"};
    QTest::newRow("down") << Button::Down << "4"
                          << "" << QStringList{"lines", "tip 1006", "tip 1005", "move 5", "paste 3"};
    QTest::newRow("insert") << Button::Insert << ""
                            << "" << QStringList{"tip 1004", "lines", "paste 7"};
    QTest::newRow("replc") << Button::Replace << ""
                           << "5" << QStringList{"tip 1006", "lines", "paste 3"};
    QTest::newRow("replc with an empty field")
        << Button::Replace << ""
        << "" << QStringList{"paste 3", "tip 1004", "lines", "paste 7"};
}

void TestEditing::orderOfUpdates()
{
    QFETCH(Button, button);
    QFETCH(QString, moveField);
    QFETCH(QString, pasteField);
    QFETCH(QStringList, events);

    Editor e(slotPattern(QStringLiteral("xxexxx"), 'e'));
    // Declared before the views, so it is destroyed after them.
    OrderLog log;
    OrderListView view(log);
    OrderToolTipView tips(log);
    view.moveText = moveField;
    view.pasteText = pasteField;
    // The recording views take the place of the fakes. Attaching must not send updates of its own,
    // since the log is compared from its first entry.
    e.parts.list.attach(&view);
    e.parts.toolTips.attach(&tips);
    e.clipboard.text = QStringLiteral("clip");

    press(e.parts, button);
    QCOMPARE(log.events, events);
}

void TestEditing::saveWritesTheSetAndNothingElse()
{
    Editor e(slotPattern(QStringLiteral("xxexxx"), 'e'));
    // Both kinds of line end and a trailing tab, to show that saving neither converts nor trims a
    // text.
    e.parts.snippets.setSlot(2, QStringLiteral("two\r\nlines\nand a tab\t"));
    e.parts.snippets.setSlot(51, QString());
    QVERIFY(QDir().mkpath(e.parts.folders.snippetFolder()));
    const QString path = e.parts.snippets.ActiveFilePath;
    // Saving has to replace a file that already exists, with nothing of the old content left
    // behind.
    QVERIFY(writeBytes(path, QByteArray("old content that is longer than nothing")));
    e.parts.snippets.SnippetsModified = true;
    // Texts that are no numbers: if saving read the fields, they would be replaced by fallbacks.
    e.list.moveField = QStringLiteral("m");
    e.list.pasteField = QStringLiteral("p");

    QVERIFY(OnSaveButton(e.parts.snippets, e.parts.reporter));

    QStringList texts = textsOf(slotPattern(QStringLiteral("xxexxx"), 'e'));
    texts[1] = QStringLiteral("two\r\nlines\nand a tab\t");
    texts[50] = QString();
    QCOMPARE(fileBytes(path), snippetFileFixture(texts));
    QCOMPARE(slotTexts(e.parts), texts);
    // Still modified, so closing asks again; the window is left as it was.
    QVERIFY(e.parts.snippets.SnippetsModified);
    QCOMPARE(e.list.lines, UntouchedLines);
    QCOMPARE(e.list.selected, 12);
    QCOMPARE(e.list.moveField, QStringLiteral("m"));
    QCOMPARE(e.list.pasteField, QStringLiteral("p"));
    QCOMPARE(e.parts.list.MoveNumber, StartMoveNumber);
    QCOMPARE(e.parts.list.PasteNumber, StartPasteNumber);
    QVERIFY(e.toolTips.tips.isEmpty());
    QVERIFY(e.boxes.texts().isEmpty());
    // One file in the folder means that no temporary or backup file is left beside it.
    QCOMPARE(QDir(e.parts.folders.snippetFolder()).entryList(QDir::Files), QStringList{"+Default.txt"});
}

// With both values a failed save can be seen neither to set the flag nor to clear it.
void TestEditing::failedSaveChangesNothing_data()
{
    QTest::addColumn<bool>("modified");
    QTest::newRow("modified") << true;
    QTest::newRow("not modified") << false;
}

void TestEditing::failedSaveChangesNothing()
{
    QFETCH(bool, modified);

    Editor e(slotPattern(QStringLiteral("xxx"), 'e'));
    const QString path = e.parts.snippets.ActiveFilePath;
    // The active path names a folder: it cannot be replaced by a file.
    QVERIFY(QDir().mkpath(path));
    // A file inside keeps the folder from being removed as an empty one, and its content shows
    // afterwards that nothing in it was touched.
    QVERIFY(writeBytes(path + QStringLiteral("/inside.txt"), QByteArray("kept")));
    e.parts.snippets.SnippetsModified = modified;

    QVERIFY(!OnSaveButton(e.parts.snippets, e.parts.reporter));

    // Exactly one message, with the full path and the errno value for a path that is a directory.
    QCOMPARE(e.boxes.texts(),
             QStringList{QStringLiteral("Error in file opening. File name: ") + path +
                         QStringLiteral(". Windows error code: ") + QString::number(EISDIR)});
    QVERIFY(QFileInfo(path).isDir());
    QCOMPARE(fileBytes(path + QStringLiteral("/inside.txt")), QByteArray("kept"));
    // Lists folders as well as files, because the active path itself is a folder here; a leftover
    // temporary file would be a second entry.
    QCOMPARE(QDir(e.parts.folders.snippetFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{"+Default.txt"});
    QCOMPARE(slotTexts(e.parts), textsOf(slotPattern(QStringLiteral("xxx"), 'e')));
    QCOMPARE(e.parts.snippets.SnippetsModified, modified);
    QCOMPARE(e.list.lines, UntouchedLines);
    QCOMPARE(e.list.selected, 12);
    QCOMPARE(e.list.moveField, QString::number(StartMoveNumber));
    QCOMPARE(e.list.pasteField, QString::number(StartPasteNumber));
    QVERIFY(e.toolTips.tips.isEmpty());
}

// Runs with a QCoreApplication and no display, which is enough because the views and the clipboard
// are fakes.
QTEST_GUILESS_MAIN(TestEditing)
#include "test_editing.moc"
