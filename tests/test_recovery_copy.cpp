// The copy of the window's unsaved changes beside the settings: written after a change, gone after a
// save, offered back at the next start; the set's own file is never written by it.
#include "program/fake/FakeProgram.h"
#include "snippets/Editing.h"

#include <QFile>
#include <QtTest>

namespace {

// Three filled slots with a free one after them, so moving "three" down has somewhere to go: slot
// 3 becomes empty and slot 4 holds "three".
const QString ThreeEntries = QStringLiteral("#01: one\n#02: two\n#03: three\n");

// A file that can't be opened gives the same empty array as an empty file, so a before-and-after
// comparison says something only for a file known to exist.
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The name is appended as it stands, so snippetFolder() has to end with a separator. A failed
// QVERIFY returns from this helper, not from the calling test, which runs on and is still counted
// as failed.
void writeSet(FakeProgram& program, const QString& name, const QString& text)
{
    QDir().mkpath(program.parts.folders.snippetFolder());
    QVERIFY(writeUnicodeTextFile(program.parts.folders.snippetFolder() + name, text).ok);
}

// Slots count from 1 but the list from 0: slot 4 is at index 3.
QStringList slotTexts(const ProgramParts& parts)
{
    QStringList texts;
    for (int n = 1; n <= SlotCount; ++n)
        texts << parts.snippets.slot(n);
    return texts;
}

// A run that started on ThreeEntries, moved "three" one down (slot 4) and ended without the close
// question: its copy is left in `program`'s folder.
void leaveACopy(FakeProgram& program)
{
    writeSet(program, QStringLiteral("+Default.txt"), ThreeEntries);
    StartUp(program.parts);
    // No slot is selected here first: the tests count on StartUp leaving "three" as the entry the
    // button moves.
    OnDownButton(program.parts.list);
    QVERIFY(program.parts.recovery.Update());
}

} // namespace

class TestRecoveryCopy : public QObject {
    Q_OBJECT
private slots:
    void changeIsCopiedAndTheSetIsLeftAlone();
    void saveRemovesTheCopy();
    void restoredAtTheNextStart_data();
    void restoredAtTheNextStart();
    void restoreLoadsTheSetTheChangesBelongTo();
    void copyInAMovedFolderRestoresThere();
};

void TestRecoveryCopy::changeIsCopiedAndTheSetIsLeftAlone()
{
    FakeProgram program;
    writeSet(program, QStringLiteral("+Default.txt"), ThreeEntries);
    StartUp(program.parts);
    const QString setPath = program.parts.folders.defaultSnippetFile();
    // Taken after StartUp, so the comparisons below cover what the moves and Update() do, not the
    // start itself.
    const QByteArray before = bytesOf(setPath);
    RecoveryCopy& copy = program.parts.recovery;

    // Loaded and padded to 51 slots: nothing the user did, so nothing to keep.
    QVERIFY(copy.Update());
    // Update() reports success here too: having nothing to keep is not a failure.
    QVERIFY(!QFile::exists(copy.path()));

    OnDownButton(program.parts.list);
    QVERIFY(copy.Update());
    QCOMPARE(QDir::fromNativeSeparators(copy.path()), program.dir.path() + QStringLiteral("/_Settings/Unsaved changes.txt"));
    const TextFileRead read = readUnicodeTextFile(copy.path());
    QVERIFY(read.result.ok);
    // The set's path is percent-encoded from its file name bytes, with slash, plus and space left
    // readable: a line break in a name would become %0A and could not split the header line. The
    // fixed time matches because the fake program's clock does not follow the real one. The check
    // stops at slot 4, as the remaining slots follow.
    QVERIFY2(
        read.text.startsWith(
            QStringLiteral("Set = ") +
            QString::fromLatin1(QFile::encodeName(setPath).toPercentEncoding("/+ ")) +
            QStringLiteral(
                "\r\nChanged = 2024-03-05T14:07:09\r\n#01: one\r\n#02: two\r\n#03: empty\r\n#04: three\r\n")),
        qPrintable(read.text.left(300)));
    QCOMPARE(bytesOf(setPath), before);

    // Moved back: the window holds what the file holds, there is nothing to keep.
    OnUpButton(program.parts.list);
    QVERIFY(copy.Update());
    QVERIFY(!QFile::exists(copy.path()));
    QCOMPARE(bytesOf(setPath), before);
}

void TestRecoveryCopy::saveRemovesTheCopy()
{
    FakeProgram program;
    leaveACopy(program);
    // Without this check the last one would also pass if no copy had ever been written.
    QVERIFY(QFile::exists(program.parts.recovery.path()));
    QVERIFY(program.parts.files.SaveActiveSet());
    // The copy has to be gone after this call; whether the save alone already removed it is left
    // open.
    QVERIFY(program.parts.recovery.Update());
    QVERIFY(!QFile::exists(program.parts.recovery.path()));
}

void TestRecoveryCopy::restoredAtTheNextStart_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("question");

    // The time comes from the copy's Changed line, cut to the minute: 14:07:09 is shown as 14:07,
    // with the date in the order of the language.
    const QString english =
        QStringLiteral("Changes to +Default.txt from 2024-03-05 14:07 were not saved: restore them?");
    const QString german = QStringLiteral(
        "Änderungen an +Default.txt vom 05.03.2024 14:07 wurden nicht gespeichert: wiederherstellen?");
    QTest::newRow("English, yes") << "English" << true << english;
    QTest::newRow("English, no") << "English" << false << english;
    QTest::newRow("German, yes") << "German" << true << german;
    QTest::newRow("German, no") << "German" << false << german;
}

void TestRecoveryCopy::restoredAtTheNextStart()
{
    QFETCH(QString, language);
    QFETCH(bool, yes);
    QFETCH(QString, question);

    // This run stays in scope to the end, because the next one works in its folder.
    FakeProgram first;
    leaveACopy(first);
    const QStringList changed = slotTexts(first.parts);
    const QString folder = first.dir.path();
    const QByteArray setBefore = bytesOf(first.parts.folders.defaultSnippetFile());

    // The next run in the same folder.
    FakeProgram next;
    // The folder must be set before StartUp, which loads the settings and the set from it.
    next.parts.folders.appFolder = folder;
    QVERIFY(writeUnicodeTextFile(folder + QStringLiteral("/_Settings/Settings.txt"),
                                 QStringLiteral("Language = %1\n").arg(language))
                .ok);
    StartUp(next.parts);
    // What the set's file gives before the offer: "three" still in slot 3. A "no" must leave the
    // window like this.
    const QStringList onDisk = slotTexts(next.parts);
    // The answer has to be waiting before OfferAtStart() asks.
    next.boxes.scriptAnswers({yes ? BoxAnswer::Yes : BoxAnswer::No});
    next.parts.recovery.OfferAtStart();

    QCOMPARE(next.boxes.texts(), QStringList{question});
    QCOMPARE(slotTexts(next.parts), yes ? changed : onDisk);
    if (yes)
        QVERIFY(next.parts.snippets.SnippetsModified); // the close asks about them
    // The list's lines are looked up by slot number, unlike the result of slotTexts.
    QCOMPARE(next.list.lines.value(4), yes ? QStringLiteral("#04: three") : QStringLiteral("#04: empty"));
    // A "no" discards the copy for good. After a "yes" it stays, since the restored changes are
    // not in the set's file yet.
    QCOMPARE(QFile::exists(next.parts.recovery.path()), yes);
    QCOMPARE(bytesOf(next.parts.folders.defaultSnippetFile()), setBefore);

    // Restored changes are the window's own: saved, they are in the file and the copy goes.
    if (yes) {
        QVERIFY(next.parts.files.SaveActiveSet());
        QVERIFY(next.parts.recovery.Update());
        QVERIFY(!QFile::exists(next.parts.recovery.path()));
        const TextFileRead saved = readUnicodeTextFile(next.parts.folders.defaultSnippetFile());
        QVERIFY(saved.text.startsWith(
            QStringLiteral("#01: one\r\n#02: two\r\n#03: empty\r\n#04: three\r\n#05: empty\r\n")));
    }
}

void TestRecoveryCopy::restoreLoadsTheSetTheChangesBelongTo()
{
    FakeProgram first;
    writeSet(first, QStringLiteral("+Default.txt"), QStringLiteral("#01: default\n"));
    writeSet(first, QStringLiteral("Letters.txt"), ThreeEntries);
    StartUp(first.parts);
    // Switching sets before the change makes the copy belong to Letters.txt, while the next start
    // still opens +Default.txt.
    QVERIFY(first.parts.files.LoadSnippetFile(QStringLiteral("Letters.txt")));
    OnDownButton(first.parts.list);
    QVERIFY(first.parts.recovery.Update());

    FakeProgram next;
    next.parts.folders.appFolder = first.dir.path();
    StartUp(next.parts);
    QCOMPARE(next.parts.snippets.ActiveFileName, QStringLiteral("+Default.txt"));
    next.boxes.scriptAnswers({BoxAnswer::Yes});
    next.parts.recovery.OfferAtStart();
    QCOMPARE(next.boxes.texts().size(), 1); // no save question for the set it leaves
    // The first 28 characters end just before the time: 11 for "Changes to ", 11 for the file name
    // and 6 for " from ".
    QCOMPARE(next.boxes.texts().value(0).left(28), QStringLiteral("Changes to Letters.txt from "));
    QCOMPARE(next.parts.snippets.ActiveFileName, QStringLiteral("Letters.txt"));
    QCOMPARE(next.parts.snippets.slot(4), QStringLiteral("three"));
    QVERIFY(next.parts.snippets.SnippetsModified);
    QVERIFY(
        next.parts.reporter.info.lines().contains(QStringLiteral("Restored: Letters.txt (not saved yet)")));
}

void TestRecoveryCopy::copyInAMovedFolderRestoresThere()
{
    FakeProgram first;
    leaveACopy(first);
    const QByteArray setBefore = bytesOf(first.parts.folders.defaultSnippetFile());

    // The whole folder copied elsewhere (a new machine, a renamed folder), then started there.
    FakeProgram moved;
    writeSet(moved, QStringLiteral("+Default.txt"), ThreeEntries);
    // QFile::copy creates no folders, and StartUp has not run here yet.
    QVERIFY(QDir().mkpath(moved.dir.filePath(QStringLiteral("_Settings"))));
    QVERIFY(QFile::copy(first.parts.recovery.path(), moved.parts.recovery.path()));
    StartUp(moved.parts);
    moved.boxes.scriptAnswers({BoxAnswer::Yes});
    moved.parts.recovery.OfferAtStart();
    // The copy still names the set by its path in the first folder, where that file also still
    // exists. The restore must nevertheless pick the set in the folder the program runs in, or the
    // save below would change the old one.
    QCOMPARE(moved.parts.snippets.ActiveFilePath, moved.parts.folders.defaultSnippetFile());
    QCOMPARE(moved.parts.snippets.slot(4), QStringLiteral("three"));
    QVERIFY(moved.parts.files.SaveActiveSet());
    QVERIFY(readUnicodeTextFile(moved.parts.folders.defaultSnippetFile())
                .text.contains(QStringLiteral("#04: three\r\n")));
    QCOMPARE(bytesOf(first.parts.folders.defaultSnippetFile()), setBefore);
}

QTEST_GUILESS_MAIN(TestRecoveryCopy)
#include "test_recovery_copy.moc"
