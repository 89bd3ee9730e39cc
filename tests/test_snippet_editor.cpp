/*
 * Presses keys in a started program window to open the snippet editor, then checks what ends up in
 * the slot, the list line, the tooltip, the Paste field and the undo history. The tests begin with
 * startWith, which puts a default set on disk for the window to load. An EditorWatch has to exist
 * before the key press, because the press does not return until the editor has closed. The watch's
 * timer fires inside the editor's event loop and runs the test's lambda there. The checks follow
 * once the press has returned.
 */
#include "app/SnippetEditor.h"
#include "support/StartedDialog.h"
#include "window/ButtonMap.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextDocument>

#include <functional>

namespace {

// The set the window starts with: a, a tabbed two-line text with a placeholder, c; the rest empty.
const QString TwoLines = QStringLiteral("first\tline @@d.m.yyyy@@\nsecond line");

void writeStartSet(FakeProgram& f, const QStringList& firstTexts)
{
    QVERIFY(QDir().mkpath(f.dir.path() + QStringLiteral("/_SnippetFiles")));
    // Padded to SlotCount because a set with fewer entries counts as modified once it is loaded,
    // and the tests rely on SnippetsModified being false until they change something.
    QStringList texts = firstTexts;
    while (texts.size() < SlotCount)
        texts << QStringLiteral("empty");
    writeSet(f.parts.folders.defaultSnippetFile(), texts);
}

Started startWith(const QStringList& firstTexts)
{
    // The lambda holds firstTexts by reference, so it has to run before startWith returns.
    return Started([&](FakeProgram& f) { writeStartSet(f, firstTexts); });
}

// Runs `act` on the snippet editor once it is open (from within its own event loop); answers
// whether one opened. Gives up after a few seconds, closing whatever modal window is open.
class EditorWatch {
public:
    // Polling starts at once, but the timer can only fire while some event loop runs, which is the
    // editor's own while it is open. The connection ends with m_timer, so a watch stops polling
    // when it goes out of scope.
    explicit EditorWatch(std::function<void(SnippetEditor*)> act) : m_act(std::move(act))
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start();
        m_clock.start();
    }
    bool opened() const { return m_opened; }

private:
    void poll()
    {
        auto* editor = qobject_cast<SnippetEditor*>(QApplication::activeModalWidget());
        // m_opened makes this a one-time step: an editor that is still up at the next tick, or a
        // second one opened later, does not get the keys again.
        if (editor && editor->isVisible() && !m_opened) {
            m_opened = true;
            editor->activateWindow();
            (void)QTest::qWaitForWindowActive(editor);
            m_act(editor);
            // Restarted after the lambda, so a slow one, such as typing into a megabyte of text,
            // does not use up the five seconds the editor has to close.
            m_clock.restart();
            return;
        }
        // Whatever is still open a few seconds on (an editor the keys did not close) goes.
        if (m_clock.elapsed() > 5000) {
            // Rejecting the dialog ends its event loop, so a test whose keys failed to close the
            // editor goes on to its checks instead of hanging. With the timer stopped, this watch
            // closes one dialog at most.
            m_timer.stop();
            if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                modal->reject();
        }
    }

    std::function<void(SnippetEditor*)> m_act;
    QTimer m_timer;
    QElapsedTimer m_clock;
    bool m_opened = false;
};

// Accepts the editor through its text field, where plain Return only adds a line break.
void ctrlEnter(SnippetEditor* editor)
{
    QTest::keyClick(editor->field(), Qt::Key_Return, Qt::ControlModifier);
}

} // namespace

// QtTest runs the private slots as tests in the order declared here; a slot ending in _data
// supplies the rows for the test of the same name.
class TestSnippetEditor : public QObject {
    Q_OBJECT
private slots:
    void keysOpenTheSlotsWholeText_data();
    void keysOpenTheSlotsWholeText();
    void escapeLeavesTheSlot();
    void emptyTextIsStoredOnlyAfterYes();
    void headerLineOpensNothing();
    void megabyteSnippetOpensAndStores();
    void deleteClearsAndCtrlZUndoes();
    void fieldsKeepTheirOwnUndo();
    void contextMenuEditsAndClears_data();
    void contextMenuEditsAndClears();
};

// Each row is one key press that must open the editor. The last sends F2 to the dialog instead of
// the list, so the key has to work without the list having the focus.
void TestSnippetEditor::keysOpenTheSlotsWholeText_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("fromWindow"); // the window itself has the focus, not the list
    QTest::newRow("F2") << int(Qt::Key_F2) << int(Qt::NoModifier) << false;
    QTest::newRow("Ctrl+E") << int(Qt::Key_E) << int(Qt::ControlModifier) << false;
    QTest::newRow("F2 with the window focused") << int(Qt::Key_F2) << int(Qt::NoModifier) << true;
}

void TestSnippetEditor::keysOpenTheSlotsWholeText()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, fromWindow);

    Started s = startWith({QStringLiteral("a"), TwoLines, QStringLiteral("c")});
    // Row 0 is the line with the set's name, so row 2 is slot 2, the one holding TwoLines.
    s.list()->setCurrentRow(2);
    QWidget* target = s.list();
    if (fromWindow) {
        s.dialog->setFocus();
        target = s.dialog.get();
    }
    QString shown;
    QString title;
    // The editor is only reached inside this lambda, so what it shows is copied out for the checks
    // below. The typing turns "second line" into "second line!", a line break and a tabbed
    // "third".
    EditorWatch watch([&](SnippetEditor* editor) {
        shown = editor->field()->toPlainText();
        title = editor->windowTitle();
        editor->field()->moveCursor(QTextCursor::End);
        QTest::keyClicks(editor->field(), QStringLiteral("!"));
        QTest::keyClick(editor->field(), Qt::Key_Return);
        QTest::keyClicks(editor->field(), QStringLiteral("\tthird"));
        ctrlEnter(editor);
    });
    QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

    QVERIFY(watch.opened());
    // The text as stored: tab, line break and placeholder as they are.
    QCOMPARE(shown, TwoLines);
    QCOMPARE(title, QStringLiteral("Snippet 02 of +Default.txt"));
    const QString stored = TwoLines + QStringLiteral("!\n\tthird");
    QCOMPARE(s.parts().snippets.slot(2), stored);
    QVERIFY(s.parts().snippets.SnippetsModified);
    // As after replc: the line shows it, the button's tip follows, the line is selected.
    QCOMPARE(s.dialog->lineText(2), QStringLiteral("#02: ") + stored);
    QVERIFY(s.dialog->snippetListDisplayText(2).startsWith(QStringLiteral("#02: first\tline")));
    QCOMPARE(s.dialog->toolTipText(NumberButtonId(2)), SnippetToolTipText(stored));
    QCOMPARE(s.dialog->selectedLine(), 2);
    // Slots 1 to 3 are filled, so the Paste field holds 4, which is the first empty slot.
    QCOMPARE(s.field(ctl::PasteField)->text(), QStringLiteral("4"));
    QVERIFY(s.fake.boxes.boxes().isEmpty());

    // Undone, the slot and the set are as they were read.
    QTest::keyClick(s.list(), Qt::Key_Z, Qt::ControlModifier);
    // Undo also brings back the unmodified state, not just the text, because the set again equals
    // what was read.
    QCOMPARE(s.parts().snippets.slot(2), TwoLines);
    QVERIFY(!s.parts().snippets.SnippetsModified);
}

void TestSnippetEditor::escapeLeavesTheSlot()
{
    Started s = startWith({QStringLiteral("a"), QStringLiteral("b")});
    s.list()->setCurrentRow(1);
    EditorWatch watch([](SnippetEditor* editor) {
        QTest::keyClicks(editor->field(), QStringLiteral("changed"));
        QTest::keyClick(editor->field(), Qt::Key_Escape);
    });
    QTest::keyClick(s.list(), Qt::Key_F2);
    QVERIFY(watch.opened());
    QCOMPARE(s.parts().snippets.slot(1), QStringLiteral("a"));
    QVERIFY(!s.parts().snippets.SnippetsModified);
    // A cancelled edit must not leave an undo step behind, or the next Ctrl+Z would appear to do
    // nothing.
    QVERIFY(!s.parts().list.history().CanUndo());

    // OK without a change stores nothing either.
    EditorWatch unchanged([](SnippetEditor* editor) { editor->accept(); });
    // The first watch is still polling here, but its m_opened is already set, so it leaves this
    // second editor to the new watch.
    QTest::keyClick(s.list(), Qt::Key_F2);
    QVERIFY(unchanged.opened());
    QVERIFY(!s.parts().snippets.SnippetsModified);
}

// A text that begins with "empty" marks its slot as empty, so storing "empty until Monday" would
// make the slot count as free. The editor asks first: No keeps it open with nothing stored, Yes
// stores the text as typed.
void TestSnippetEditor::emptyTextIsStoredOnlyAfterYes()
{
    Started s = startWith({QStringLiteral("a"), QStringLiteral("b")});
    s.list()->setCurrentRow(2);
    bool stillOpenAfterNo = false;
    EditorWatch watch([&](SnippetEditor* editor) {
        editor->field()->selectAll();
        QTest::keyClicks(editor->field(), QStringLiteral("empty until Monday"));
        // The answer is scripted before Ctrl+Enter because the question comes up during that key
        // press.
        s.fake.boxes.scriptAnswers({BoxAnswer::No});
        ctrlEnter(editor);
        stillOpenAfterNo = editor->isVisible() && editor->result() != QDialog::Accepted;
        s.fake.boxes.scriptAnswers({BoxAnswer::Yes});
        ctrlEnter(editor);
    });
    QTest::keyClick(s.list(), Qt::Key_F2);
    QVERIFY(watch.opened());
    QVERIFY(stillOpenAfterNo);
    QCOMPARE(s.fake.boxes.boxes().size(), 2);
    QCOMPARE(s.fake.boxes.boxes().first().buttons, BoxButtons::YesNo);
    QCOMPARE(s.fake.boxes.texts().first(),
             EnglishTables().NoticeTable.at(int(Notice::EditedTextIsEmpty)).arg(QStringLiteral("02")));
    QCOMPARE(s.parts().snippets.slot(2), QStringLiteral("empty until Monday"));
    QVERIFY(s.parts().snippets.IsEmptySlot(2));
}

void TestSnippetEditor::headerLineOpensNothing()
{
    Started s = startWith({QStringLiteral("a")});
    // 0 is the line with the set's name and -1 stands for no selection; neither has a slot to edit
    // or clear.
    for (int line : {0, -1}) {
        if (line == 0)
            s.list()->setCurrentRow(0);
        else
            s.list()->clearSelection();
        // Closes an editor that should not have opened, so the test fails at the check instead of
        // waiting in the editor's loop.
        EditorWatch watch([](SnippetEditor* editor) { editor->reject(); });
        QTest::keyClick(s.list(), Qt::Key_F2);
        QTest::keyClick(s.list(), Qt::Key_Delete);
        // Gives the 10 ms poll several ticks to notice an editor before the test claims that none
        // opened.
        QTest::qWait(50);
        QVERIFY(!watch.opened());
        QCOMPARE(s.dialog->lineText(0), QStringLiteral("+Default.txt:"));
        QVERIFY(!s.parts().snippets.SnippetsModified);
    }
}

void TestSnippetEditor::megabyteSnippetOpensAndStores()
{
    // One line of 1 MiB, and 1 MiB in lines of 80 characters.
    QString oneLine(1 << 20, QLatin1Char('x'));
    QString manyLines;
    // 80 characters a round gives 13108 rounds and 1048640 characters. The text ends in a line
    // break, so the Z typed at the end stands on a line of its own.
    while (manyLines.size() < (1 << 20))
        manyLines += QString(79, QLatin1Char('y')) + QLatin1Char('\n');
    for (const QString& huge : {oneLine, manyLines}) {
        Started s = startWith({QStringLiteral("a")});
        // The slot is set behind the window's back, so the list has to be rebuilt before row 3
        // shows the new text.
        s.parts().snippets.setSlot(3, huge);
        s.parts().list.RebuildSnippetList();
        s.list()->setCurrentRow(3);

        QElapsedTimer clock;
        qint64 opened = 0;
        qint64 storedAt = 0;
        qint64 typed = 0;
        bool whole = false;
        EditorWatch watch([&](SnippetEditor* editor) {
            opened = clock.elapsed();
            // QTextDocument counts the closing paragraph separator as a character, hence one more
            // than the text's length.
            whole = editor->field()->document()->characterCount() == huge.size() + 1;
            editor->field()->moveCursor(QTextCursor::End);
            clock.restart();
            QTest::keyClicks(editor->field(), QStringLiteral("Z"));
            // Handles the pending layout and paint events, so that the typing time includes them.
            QCoreApplication::processEvents();
            typed = clock.restart();
            ctrlEnter(editor);
        });
        // One clock gives three times: from here until the lambda starts, from the restart before
        // the Z until its events are handled, and from there until EditSnippetLine returns. They
        // are logged and not checked, as they depend on the machine.
        clock.start();
        s.dialog->EditSnippetLine(3);
        storedAt = clock.elapsed();
        QVERIFY(watch.opened());
        QVERIFY(whole);
        QCOMPARE(s.parts().snippets.slot(3).size(), huge.size() + 1);
        QVERIFY(s.parts().snippets.slot(3).endsWith(QLatin1String("Z")));
        QVERIFY(s.parts().snippets.slot(3).startsWith(huge.left(1000)));
        // The list keeps its shortened line.
        QVERIFY(s.dialog->snippetListDisplayText(3).size() < 1000);
        qInfo(
            "1 MiB snippet (%s): editor open after %lld ms (poll of 10 ms included), a key typed at its end "
            "%lld ms, stored in %lld ms",
            huge.contains(QLatin1Char('\n')) ? "lines of 80" : "one line", opened, typed, storedAt);
    }
}

void TestSnippetEditor::deleteClearsAndCtrlZUndoes()
{
    Started s = startWith({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    s.list()->setFocus();
    s.list()->setCurrentRow(2);
    QTest::keyClick(s.list(), Qt::Key_Delete);
    QCOMPARE(s.parts().snippets.slot(2), QStringLiteral("empty"));
    QCOMPARE(s.dialog->lineText(2), QStringLiteral("#02: empty"));
    QCOMPARE(s.dialog->selectedLine(), 2);
    QCOMPARE(s.field(ctl::PasteField)->text(), QStringLiteral("2"));
    QVERIFY(s.parts().snippets.SnippetsModified);

    // A second clear, in another slot, so the undo steps below must come back in reverse order:
    // slot 1 first, then slot 2.
    s.list()->setCurrentRow(1);
    QTest::keyClick(s.list(), Qt::Key_Delete);
    QCOMPARE(s.parts().snippets.slot(1), QStringLiteral("empty"));

    QTest::keyClick(s.list(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(s.parts().snippets.slot(1), QStringLiteral("a"));
    QCOMPARE(s.parts().snippets.slot(2), QStringLiteral("empty"));
    QCOMPARE(s.dialog->selectedLine(), 1);
    QCOMPARE(s.dialog->toolTipText(NumberButtonId(1)), QStringLiteral("a"));
    QTest::keyClick(s.list(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(s.dialog->lineText(2), QStringLiteral("#02: b"));
    QVERIFY(!s.parts().snippets.SnippetsModified);

    // Redo replays the clears in the order they were made, slot 2 and then slot 1. Ctrl+Shift+Z
    // and Ctrl+Y are both bound to it.
    QTest::keyClick(s.list(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(s.parts().snippets.slot(2), QStringLiteral("empty"));
    QTest::keyClick(s.list(), Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(s.parts().snippets.slot(1), QStringLiteral("empty"));
    QVERIFY(s.parts().snippets.SnippetsModified);
}

void TestSnippetEditor::fieldsKeepTheirOwnUndo()
{
    Started s = startWith({QStringLiteral("a"), QStringLiteral("b")});
    s.list()->setCurrentRow(1);
    QTest::keyClick(s.list(), Qt::Key_Delete);
    QCOMPARE(s.parts().snippets.slot(1), QStringLiteral("empty"));

    // Ctrl+Z typed into the Move field takes back what was typed there, not the clear.
    QLineEdit* move = s.field(ctl::MoveField);
    move->setFocus();
    // setText empties the line edit's own undo history, so Ctrl+Z has just the typed 5 to take
    // back: "25" becomes "2".
    move->setText(QStringLiteral("2"));
    QTest::keyClicks(move, QStringLiteral("5"));
    QCOMPARE(move->text(), QStringLiteral("25"));
    QTest::keyClick(move, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(move->text(), QStringLiteral("2"));
    QCOMPARE(s.parts().snippets.slot(1), QStringLiteral("empty"));
    // Delete there deletes a character, not a slot.
    s.list()->setCurrentRow(2);
    move->setFocus();
    // With the cursor in front of the 2, Delete has a character to remove.
    move->setCursorPosition(0);
    QTest::keyClick(move, Qt::Key_Delete);
    QCOMPARE(s.parts().snippets.slot(2), QStringLiteral("b"));
    QCOMPARE(s.parts().list.history().CanUndo(), true);
    QCOMPARE(s.parts().snippets.slot(1), QStringLiteral("empty"));
}

void TestSnippetEditor::contextMenuEditsAndClears_data()
{
    QTest::addColumn<bool>("german");
    QTest::newRow("English") << false;
    QTest::newRow("German") << true;
}

void TestSnippetEditor::contextMenuEditsAndClears()
{
    QFETCH(bool, german);
    Started s = startWith({QStringLiteral("a"), QStringLiteral("b")});
    if (german)
        s.dialog->ToggleLanguage();
    QStringList entries;
    QList<bool> enabled;
    // Scheduled before the menu is requested, so that it fires while the menu is open. It notes
    // texts and states first and triggers the clear last; that is why Undo is still expected to be
    // disabled.
    QTimer::singleShot(50, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        QAction* clear = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator())
                continue;
            entries << action->text();
            enabled << action->isEnabled();
            if (entries.size() == 2)
                clear = action;
        }
        menu->close();
        if (clear)
            clear->trigger();
    });
    const QRect line = s.list()->visualItemRect(s.list()->item(2));
    // The signal is emitted directly with a point inside row 2, without selecting that row first,
    // so the menu has to find its line from the point.
    emit s.list()->customContextMenuRequested(line.center());

    const QStringList expected = german
                                     ? QStringList{"Bearbeiten…", "Slot leeren", "Rückgängig", "Wiederholen"}
                                     : QStringList{"Edit…", "Clear slot", "Undo", "Redo"};
    QCOMPARE(entries, expected);
    QCOMPARE(enabled, (QList<bool>{true, true, false, false}));
    // The line under the pointer was the one cleared.
    QCOMPARE(s.parts().snippets.slot(2), QStringLiteral("empty"));
    QCOMPARE(s.parts().snippets.slot(1), QStringLiteral("a"));
    QVERIFY(s.parts().list.history().CanUndo());
}

// The tests show real widgets, so they need the QApplication that this macro creates.
QTEST_MAIN(TestSnippetEditor)
#include "test_snippet_editor.moc"
