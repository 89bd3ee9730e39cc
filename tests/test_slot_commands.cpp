/*
 * Drives the slot commands (insert, replace, edit, clear, move, undo, redo, save, load) against a
 * program built from fakes and compares the resulting slot texts, history flags, list lines, tool
 * tips and boxes with what is expected. Most tests first call start, which writes the snippet
 * files and starts the program, and then issue commands either through the short step notation of
 * run or by calling the command functions directly. The commands work on the list part of the
 * program, whose history decides what undo and redo find. The remaining tests check the line end
 * conversion, the question about text that reads as empty, and the mapping from keys to list
 * commands.
 */
#include "program/fake/FakeProgram.h"
#include "snippet_test_support.h"
#include "snippets/Editing.h"
#include "snippets/SlotCommands.h"
#include "window/ButtonMap.h"
#include "window/SnippetListKeys.h"

#include <QtTest>

namespace {

// The default set's file: a, b, c, d in slots 1..4, the rest "empty" (or, short, only a..d).
QStringList defaultEntries(bool shortFile)
{
    // The short form stops after these four entries, so the program has to pad the set itself when
    // it reads the file. The full form already has an entry for each slot, so reading it leaves
    // nothing to add.
    QStringList entries{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")};
    while (!shortFile && entries.size() < SlotCount)
        entries << QStringLiteral("empty");
    return entries;
}

// A started program on that set, with "other.txt" (o1..o51) beside it; tool tips can be made.
void start(FakeProgram& f, bool shortFile)
{
    // The folder and both files must be on disk before StartUp, since the default set is read from
    // there. A failed QVERIFY leaves only this helper; the calling test runs on, already marked as
    // failed.
    QVERIFY(QDir().mkpath(snippetFolder(f)));
    QVERIFY(writeBytes(f.parts.folders.defaultSnippetFile(), snippetFileFixture(defaultEntries(shortFile))));
    QVERIFY(writeBytes(snippetFolder(f) + QStringLiteral("other.txt"),
                       snippetFileFixture(numberedEntries(QStringLiteral("o")))));
    StartUp(f.parts);
    f.parts.dialog.mainWindow = 1;
    // Emptied last, so that boxes found later come from the test's own steps and not from starting
    // up.
    f.boxes.clear();
}

// Slots count from 1. Six is enough to show the four filled slots and the first two empty ones:
// the untouched set gives "a,b,c,d,empty,empty", and an insert shows up in the fifth place.
QString firstSlots(const SnippetSet& set, int count = 6)
{
    QStringList texts;
    for (int n = 1; n <= count; ++n)
        texts << set.slot(n);
    return texts.join(QLatin1Char(','));
}

// One step of a command sequence: i=X insert X from the clipboard, rN=X replc of slot N with X,
// eN=X edit of slot N to X, cN clear slot N, uN / dN up / down of slot N, z undo, y redo,
// s save, l load other.txt (the save question answered No).
void run(FakeProgram& f, const QString& step)
{
    ProgramParts& p = f.parts;
    const QChar op = step.at(0);
    // Splits the step at its first "=". For "e2=X" eq is 2, so mid(1, 1) gives the number "2" and
    // the text is "X". For "u3" there is no "=", and a length of -1 takes the rest, "3". For "i=N"
    // the number is empty, and for "z" both parts are.
    const qsizetype eq = step.indexOf(QLatin1Char('='));
    const QString number = step.mid(1, eq < 0 ? -1 : eq - 1);
    const QString text = eq < 0 ? QString() : step.mid(eq + 1);
    switch (op.toLatin1()) {
    case 'i':
        // The text must be on the fake clipboard before the button handler runs, because the
        // handler is given only the list and the clipboard. No slot number is passed: on the
        // default set the text lands in slot 5, the first empty one.
        f.clipboard.text = text;
        OnInsertButton(p.list, p.services.clipboard);
        break;
    case 'r':
        f.clipboard.text = text;
        // Replace and the two move commands take their slot from a field of the window, so the
        // number is written there as text first. Edit and clear get the slot number as an argument
        // instead.
        f.list.pasteField = number;
        OnReplaceButton(p.list, p.services.clipboard);
        break;
    case 'e':
        StoreEditedSlot(p.list, number.toInt(), text);
        break;
    case 'c':
        ClearSlotLine(p.list, number.toInt());
        break;
    case 'u':
        f.list.moveField = number;
        OnUpButton(p.list);
        break;
    case 'd':
        f.list.moveField = number;
        OnDownButton(p.list);
        break;
    case 'z':
        UndoSetChange(p.list);
        break;
    case 'y':
        RedoSetChange(p.list);
        break;
    case 's':
        QVERIFY(p.files.SaveActiveSet());
        break;
    case 'l':
        // The answer has to be scripted before the load, which asks about saving when the set has
        // unsaved changes. With No, those changes are dropped and the default file stays as it
        // was.
        f.boxes.scriptAnswers({BoxAnswer::No});
        QVERIFY(p.files.LoadSnippetFile(QStringLiteral("other.txt")));
        break;
    default:
        QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
    }
}

} // namespace

// Each test function, and each data row, builds its own FakeProgram, so no set, history or box
// carries over from one to the next and the tests can run in any order.
class TestSlotCommands : public QObject {
    Q_OBJECT
private slots:
    void history_data();
    void history();
    void undoRedrawsTheListAndTheChangedTips();
    void readAgainFromDiskStartsANewHistory();
    void lineThatIsNoSlotChangesNothing_data();
    void lineThatIsNoSlotChangesNothing();
    void clearMarksTheSlotEmptyAndUndoBringsItBack();
    void editKeepsTheSlotsLineEnds();
    void emptyTextIsStoredOnlyAfterYes_data();
    void emptyTextIsStoredOnlyAfterYes();
    void historyKeepsItsSizeWithinBounds();
    void keys_data();
    void keys();
};

// Each row gives the steps, separated by blanks, and the state expected after the last one: the
// first six slots, whether the set differs from its file, and whether undo and redo have anything
// left. Because blanks separate the steps, a text inside a step of these rows can't contain one.
void TestSlotCommands::history_data()
{
    QTest::addColumn<bool>("shortFile");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("texts");
    QTest::addColumn<bool>("modified");
    QTest::addColumn<bool>("canUndo");
    QTest::addColumn<bool>("canRedo");

    const QString read = QStringLiteral("a,b,c,d,empty,empty");
    QTest::newRow("edit, undo") << false << "e2=X z" << read << false << false << true;
    QTest::newRow("edit, undo, redo") << false << "e2=X z y"
                                      << "a,X,c,d,empty,empty" << true << true << false;
    QTest::newRow("insert, replc, undo both") << false << "i=N r1=R z z" << read << false << false << true;
    // The insert fills slot 5 and the replace changes slot 1. One undo takes back only the
    // replace, so N stays in slot 5, and there is both a step left to undo and one to redo.
    QTest::newRow("insert, replc, undo one") << false << "i=N r1=R z"
                                             << "a,b,c,d,N,empty" << true << true << true;
    QTest::newRow("up, undo") << false << "u3 z" << read << false << false << true;
    QTest::newRow("down, undo, redo") << false << "d2 z y"
                                      << "a,c,b,d,empty,empty" << true << true << false;
    QTest::newRow("clear, undo") << false << "c1 z" << read << false << false << true;
    QTest::newRow("clear, undo, redo") << false << "c1 z y"
                                       << "empty,b,c,d,empty,empty" << true << true << false;
    QTest::newRow("six commands undone in turn")
        << false << "e1=X i=N r2=R c3 u4 d1 z z z z z z" << read << false << false << true;
    // Traced: e1 gives X,b,c,d; the insert puts N in slot 5; r2 gives X,R,c,d,N; c3 gives
    // X,R,empty,d,N; u4 swaps slots 3 and 4 to X,R,d,empty,N; d1 swaps slots 1 and 2 to
    // R,X,d,empty,N. Six undos and six redos must arrive at exactly this again.
    QTest::newRow("six commands undone and redone")
        << false << "e1=X i=N r2=R c3 u4 d1 z z z z z z y y y y y y"
        << "R,X,d,empty,N,empty" << true << true << false;
    QTest::newRow("undo past the first change does nothing")
        << false << "e1=X z z z" << read << false << false << true;
    QTest::newRow("redo with nothing undone does nothing") << false << "e1=X y y"
                                                           << "X,b,c,d,empty,empty" << true << true << false;
    // The undone X would go into slot 1. Once e2=Y is stored, redo must find nothing; if the old
    // step survived, the first slot would read X instead of a.
    QTest::newRow("a new change drops what could be redone")
        << false << "e1=X z e2=Y y"
        << "a,Y,c,d,empty,empty" << true << true << false;
    // Slot 5 is already empty, so the command must neither mark the set as modified nor record a
    // step. Otherwise the user would have to undo something that changed nothing visible.
    QTest::newRow("clearing an empty slot is no change") << false << "c5" << read << false << false << false;
    QTest::newRow("editing to the same text is no change")
        << false << "e1=a" << read << false << false << false;
    // Modified means "differs from the file", not "has steps to undo". After the save the file
    // holds X, so going back to a makes the set differ from it, and redoing X in the next row
    // makes them equal again.
    QTest::newRow("a save keeps the history; undone, the set differs from the file")
        << false << "e1=X s z" << read << true << false << true;
    QTest::newRow("saved, undone, redone: the file's slots again")
        << false << "e1=X s z y"
        << "X,b,c,d,empty,empty" << false << true << false;
    QTest::newRow("loading another set starts a new history")
        << false << "e1=X l z y"
        << "o1,o2,o3,o4,o5,o6" << false << false << false;
    // The file holds four entries while the set in memory has them all. Undoing the edit leads
    // back to the padded set, which still isn't what the file holds, so the flag stays on although
    // nothing is left to undo.
    QTest::newRow("a short file padded at its read stays modified when undone to it")
        << true << "e1=X z" << read << true << false << true;
    QTest::newRow("a short file, saved, then back at what was saved")
        << true << "e1=X s z y"
        << "X,b,c,d,empty,empty" << false << true << false;
}

void TestSlotCommands::history()
{
    QFETCH(bool, shortFile);
    QFETCH(QString, steps);
    QFETCH(QString, texts);
    QFETCH(bool, modified);
    QFETCH(bool, canUndo);
    QFETCH(bool, canRedo);

    FakeProgram f;
    start(f, shortFile);
    // Checked before the first step: a short file counts as modified right after its read because
    // of the padding, and a full one does not. The expected flags of the rows build on this.
    QCOMPARE(f.parts.snippets.SnippetsModified, shortFile);
    for (const QString& step : steps.split(QLatin1Char(' ')))
        run(f, step);

    QCOMPARE(firstSlots(f.parts.snippets), texts);
    QCOMPARE(f.parts.snippets.SnippetsModified, modified);
    QCOMPARE(f.parts.list.history().CanUndo(), canUndo);
    QCOMPARE(f.parts.list.history().CanRedo(), canRedo);
    // The slots past the sixth were never touched.
    QCOMPARE(f.parts.snippets.slot(SlotCount),
             texts.startsWith(QLatin1String("o")) ? QStringLiteral("o51") : QStringLiteral("empty"));
}

void TestSlotCommands::undoRedrawsTheListAndTheChangedTips()
{
    FakeProgram f;
    start(f, false);
    // After these two steps the slots are a,b,c,N,d: the insert filled slot 5 and the move took it
    // up to 4. The values 40 and the cleared tips and lines are then set so that whatever the undo
    // writes can be told from what was there before.
    run(f, QStringLiteral("i=N"));
    run(f, QStringLiteral("u5"));
    f.list.pasteField = QStringLiteral("40");
    f.parts.list.PasteNumber = 40;
    f.toolTips.tips.clear();
    f.list.lines.clear();

    // Undoing the move: slots 4 and 5 change back; the list shows it, both tips follow, and the
    // Paste field shows (and remembers, as after a move) the first empty slot.
    QCOMPARE(UndoSetChange(f.parts.list).slot, 4);
    QCOMPARE(firstSlots(f.parts.snippets), QStringLiteral("a,b,c,d,N,empty"));
    QCOMPARE(f.list.lines.size(), SlotCount + 1);
    QCOMPARE(f.list.lines.at(4), QStringLiteral("#04: d"));
    QCOMPARE(f.list.lines.at(5), QStringLiteral("#05: N"));
    const QHash<int, QString> tips{{NumberButtonId(4), QStringLiteral("d")},
                                   {NumberButtonId(5), QStringLiteral("N")}};
    // The whole map is compared, so a tip made for a slot that did not change fails the test as
    // well.
    QCOMPARE(f.toolTips.tips, tips);
    QCOMPARE(f.list.pasteField, QStringLiteral("6"));
    QCOMPARE(f.parts.list.PasteNumber, 6);

    // Undoing a replc shows the first empty slot without remembering it, as replc does.
    run(f, QStringLiteral("r2=R"));
    f.parts.list.PasteNumber = 40;
    f.toolTips.tips.clear();
    QCOMPARE(UndoSetChange(f.parts.list).slot, 2);
    QCOMPARE(f.toolTips.tips, (QHash<int, QString>{{NumberButtonId(2), QStringLiteral("b")}}));
    QCOMPARE(f.list.pasteField, QStringLiteral("6"));
    QCOMPARE(f.parts.list.PasteNumber, 40);

    // Nothing left to redo: nothing is redrawn.
    f.list.lines.clear();
    // The undone replace could still be redone up to here. This edit drops it, which is what
    // leaves the redo below with nothing to do; the lines are cleared afterwards because the edit
    // itself redraws the list.
    run(f, QStringLiteral("e1=X"));
    f.list.lines.clear();
    QCOMPARE(RedoSetChange(f.parts.list).slot, 0);
    QVERIFY(f.list.lines.isEmpty());
}

void TestSlotCommands::readAgainFromDiskStartsANewHistory()
{
    FakeProgram f;
    start(f, false);
    run(f, QStringLiteral("e1=X"));
    // Saving first leaves the set equal to its file, and the next check shows that the save kept
    // the history. The history lost further down can therefore only be due to reading the file
    // again.
    run(f, QStringLiteral("s"));
    QVERIFY(f.parts.list.history().CanUndo());

    // Another program changes the file: it is read again, and what the window did before no
    // longer applies to it.
    QVERIFY(writeBytes(f.parts.folders.defaultSnippetFile(),
                       snippetFileFixture(numberedEntries(QStringLiteral("new ")))));
    f.fileWatch.change();
    f.fileWatch.runWaiting();
    QCOMPARE(f.parts.snippets.slot(1), QStringLiteral("new 1"));
    QVERIFY(!f.parts.list.history().CanUndo());
    QCOMPARE(UndoSetChange(f.parts.list).slot, 0);
    QCOMPARE(f.parts.snippets.slot(1), QStringLiteral("new 1"));
    QVERIFY(!f.parts.snippets.SnippetsModified);
}

void TestSlotCommands::lineThatIsNoSlotChangesNothing_data()
{
    QTest::addColumn<int>("line");
    QTest::newRow("no line selected") << -1;
    QTest::newRow("the header line") << 0;
    QTest::newRow("past the last slot") << SlotCount + 1;
}

void TestSlotCommands::lineThatIsNoSlotChangesNothing()
{
    QFETCH(int, line);
    FakeProgram f;
    start(f, false);
    // A marker in place of the real list lines: any redraw would replace it, so finding it at the
    // end shows that the refused commands did not touch the list.
    f.list.lines = QStringList{QStringLiteral("untouched")};
    QVERIFY(!IsSlotLine(line));
    QVERIFY(!StoreEditedSlot(f.parts.list, line, QStringLiteral("X")));
    QVERIFY(!ClearSlotLine(f.parts.list, line));
    QCOMPARE(firstSlots(f.parts.snippets), QStringLiteral("a,b,c,d,empty,empty"));
    QCOMPARE(f.parts.snippets.slot(0), QStringLiteral("0"));
    QVERIFY(!f.parts.snippets.SnippetsModified);
    QVERIFY(!f.parts.list.history().CanUndo());
    QCOMPARE(f.list.lines, QStringList{QStringLiteral("untouched")});
}

void TestSlotCommands::clearMarksTheSlotEmptyAndUndoBringsItBack()
{
    FakeProgram f;
    start(f, false);
    // Set directly in the set and not through a command, so it adds no step to the history. The
    // two undos at the end therefore take back exactly the two clears.
    f.parts.snippets.setSlot(2, QStringLiteral("empty, kept for later"));
    f.list.pasteField = QStringLiteral("9");

    // Slot 2 begins with "empty" and so already counts as empty, which is why the Paste field
    // moves from 9 to 2 and not to the slot 3 just cleared.
    QVERIFY(ClearSlotLine(f.parts.list, 3));
    QCOMPARE(f.parts.snippets.slot(3), EmptyMarker);
    QVERIFY(f.parts.snippets.IsEmptySlot(3));
    QVERIFY(f.parts.snippets.SnippetsModified);
    QCOMPARE(f.list.lines.at(3), QStringLiteral("#03: empty"));
    QCOMPARE(f.list.pasteField, QStringLiteral("2")); // the first empty slot, as replc shows it
    // A slot that begins with "empty" but says more is written as the marker alone.
    QVERIFY(ClearSlotLine(f.parts.list, 2));
    QCOMPARE(f.parts.snippets.slot(2), EmptyMarker);

    // Saved, the file marks the slots empty the way it marks every empty slot.
    QVERIFY(f.parts.files.SaveActiveSet());
    const QByteArray bytes = fileBytes(f.parts.folders.defaultSnippetFile());
    // The file is UTF-16: its first two bytes are skipped, and the remaining byte count is halved
    // because each code unit takes two bytes.
    const QString saved =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    QVERIFY2(saved.startsWith(QStringLiteral("#01: a\r\n#02: empty\r\n#03: empty\r\n#04: d\r\n")),
             qPrintable(saved.left(60)));

    // Undo runs backwards through the clears: the first call restores slot 2 with its full text,
    // the second slot 3.
    UndoSetChange(f.parts.list);
    UndoSetChange(f.parts.list);
    QCOMPARE(f.parts.snippets.slot(2), QStringLiteral("empty, kept for later"));
    QCOMPARE(f.parts.snippets.slot(3), QStringLiteral("c"));
    QVERIFY(f.parts.snippets.SnippetsModified); // the file holds the cleared slots now
}

void TestSlotCommands::editKeepsTheSlotsLineEnds()
{
    // Tabs and placeholders stay as they are; a slot kept with CR LF gets CR LF back.
    const QString crlf = QStringLiteral("one\r\n\ttwo @@d.m.yyyy@@");
    QCOMPARE(EditorTextOf(crlf), QStringLiteral("one\n\ttwo @@d.m.yyyy@@"));
    // The second argument is the slot's old text, and it decides the line ends for the whole new
    // text. That includes the break before "three", a line the old text did not have.
    QCOMPARE(SlotTextFromEditor(QStringLiteral("one\n\ttwo\nthree"), crlf),
             QStringLiteral("one\r\n\ttwo\r\nthree"));
    const QString lf = QStringLiteral("one\n\ttwo");
    QCOMPARE(EditorTextOf(lf), lf);
    QCOMPARE(SlotTextFromEditor(QStringLiteral("one\ntwo"), lf), QStringLiteral("one\ntwo"));
    // Unchanged, a huge text is handed over without a copy.
    const QString huge(1 << 20, QLatin1Char('x'));
    // Comparing the texts would not be enough, since a copy is equal too; isSharedWith is true
    // only when both strings use the same buffer.
    QVERIFY(EditorTextOf(huge).isSharedWith(huge));
}

void TestSlotCommands::emptyTextIsStoredOnlyAfterYes_data()
{
    QTest::addColumn<QString>("oldText");
    QTest::addColumn<QString>("newText");
    QTest::addColumn<bool>("asked");

    QTest::newRow("an ordinary text") << "a"
                                      << "b" << false;
    // The rows show the rule: the question comes when the new text begins with "empty" in small
    // letters, with nothing before it, unless an empty slot simply keeps its text.
    QTest::newRow("begins with empty") << "a"
                                       << "empty for now" << true;
    QTest::newRow("the marker alone") << "a"
                                      << "empty" << true;
    QTest::newRow("an empty slot left as it was") << "empty"
                                                  << "empty" << false;
    QTest::newRow("an empty slot given a note") << "empty"
                                                << "empty: ask Tom" << true;
    QTest::newRow("capital Empty is occupied") << "a"
                                               << "Empty" << false;
    QTest::newRow("a blank before it is occupied") << "a"
                                                   << " empty" << false;
}

void TestSlotCommands::emptyTextIsStoredOnlyAfterYes()
{
    QFETCH(QString, oldText);
    QFETCH(QString, newText);
    QFETCH(bool, asked);

    // Each row runs with both answers, in a fresh program so that the box count starts at zero.
    // Where nothing is asked, the text must be accepted even with No scripted; where it is asked,
    // only Yes stores it.
    for (const BoxAnswer answer : {BoxAnswer::Yes, BoxAnswer::No}) {
        FakeProgram f;
        f.boxes.scriptAnswers({answer});
        const bool store = ConfirmEditedText(f.parts.reporter, 7, oldText, newText);
        QCOMPARE(store, !asked || answer == BoxAnswer::Yes);
        QCOMPARE(f.boxes.boxes().size(), asked ? 1 : 0);
        if (asked) {
            QCOMPARE(f.boxes.boxes().first().buttons, BoxButtons::YesNo);
            QVERIFY(f.boxes.boxes().first().text.contains(QLatin1String("07")));
        }
    }
    // The question is asked in the interface language.
    FakeProgram f;
    f.parts.texts.ToggleLanguage();
    ConfirmEditedText(f.parts.reporter, 7, QStringLiteral("a"), QStringLiteral("empty"));
    QCOMPARE(f.boxes.texts(),
             QStringList{GermanTables().NoticeTable.at(int(Notice::EditedTextIsEmpty)).arg("07")});
}

void TestSlotCommands::historyKeepsItsSizeWithinBounds()
{
    FakeProgram f;
    start(f, false);
    // Twenty more edits than the history keeps, each with a new text so that each counts as a
    // change. The oldest twenty steps are dropped, and the oldest one left is the change from v20
    // to v21, so undoing all of them ends at v20.
    for (int i = 1; i <= SetHistory::MaxSteps + 20; ++i)
        run(f, QStringLiteral("e1=v%1").arg(i));
    int undone = 0;
    while (UndoSetChange(f.parts.list).slot != 0)
        ++undone;
    QCOMPARE(undone, SetHistory::MaxSteps);
    QCOMPARE(f.parts.snippets.slot(1), QStringLiteral("v20"));

    // Huge texts: the oldest steps go once they hold more than the limit; the newest stays.
    const qsizetype units = SetHistory::MaxBytes / 2 / 4; // four such texts fill the limit
    f.parts.list.history().Clear();
    for (int i = 0; i < 6; ++i)
        StoreEditedSlot(f.parts.list, 2, QString(units, QChar(u'a' + i)));
    undone = 0;
    while (UndoSetChange(f.parts.list).slot != 0)
        ++undone;
    QVERIFY2(undone >= 1 && undone < 6, qPrintable(QString::number(undone)));
}

void TestSlotCommands::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("command");

    const int none = Qt::NoModifier;
    const int ctrl = Qt::ControlModifier;
    const int shift = Qt::ShiftModifier;
    const int alt = Qt::AltModifier;
    QTest::newRow("F2") << int(Qt::Key_F2) << none << int(ListKeyCommand::Edit);
    QTest::newRow("Ctrl+E") << int(Qt::Key_E) << ctrl << int(ListKeyCommand::Edit);
    QTest::newRow("Delete") << int(Qt::Key_Delete) << none << int(ListKeyCommand::Clear);
    // Qt reports keys of the number pad with KeypadModifier set, so that modifier must not count
    // as a held key. Shift or Ctrl with Delete, in contrast, gives no command.
    QTest::newRow("keypad Delete") << int(Qt::Key_Delete) << int(Qt::KeypadModifier)
                                   << int(ListKeyCommand::Clear);
    QTest::newRow("Ctrl+Z") << int(Qt::Key_Z) << ctrl << int(ListKeyCommand::Undo);
    QTest::newRow("Ctrl+Y") << int(Qt::Key_Y) << ctrl << int(ListKeyCommand::Redo);
    QTest::newRow("Ctrl+Shift+Z") << int(Qt::Key_Z) << (ctrl | shift) << int(ListKeyCommand::Redo);
    QTest::newRow("E alone") << int(Qt::Key_E) << none << int(ListKeyCommand::None);
    QTest::newRow("Z alone") << int(Qt::Key_Z) << none << int(ListKeyCommand::None);
    QTest::newRow("Shift+Delete") << int(Qt::Key_Delete) << shift << int(ListKeyCommand::None);
    QTest::newRow("Ctrl+Delete") << int(Qt::Key_Delete) << ctrl << int(ListKeyCommand::None);
    // On Windows AltGr arrives as Ctrl and Alt together. Taking it for Ctrl+Z would undo a change
    // while the user is only typing a character.
    QTest::newRow("AltGr+Z (Ctrl+Alt)") << int(Qt::Key_Z) << (ctrl | alt) << int(ListKeyCommand::None);
    QTest::newRow("Ctrl+Shift+Y") << int(Qt::Key_Y) << (ctrl | shift) << int(ListKeyCommand::None);
    QTest::newRow("Alt+F2") << int(Qt::Key_F2) << alt << int(ListKeyCommand::None);
    QTest::newRow("Ctrl+5") << int(Qt::Key_5) << ctrl << int(ListKeyCommand::None);
}

void TestSlotCommands::keys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, command);
    // Key, modifiers and command travel through the table as plain int; the modifiers are turned
    // back into flags here, and the result is compared as a number.
    QCOMPARE(int(ListKeyCommandFor(key, Qt::KeyboardModifiers(modifiers))), command);
}

QTEST_GUILESS_MAIN(TestSlotCommands)
#include "test_slot_commands.moc"
