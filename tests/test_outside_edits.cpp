// A set's file edited by other programs while the window runs: read again after a quiet moment,
// never replaced by a half-written or unreadable file, and never written over unasked.
#include "program/fake/FakeProgram.h"
#include "snippet_test_support.h"
#include "snippets/SnippetFile.h"
#include "snippets/SnippetFiles.h"
#include "snippets/SnippetList.h"

#include <QtTest>

#include <filesystem>

namespace {

QString defaultFile(const FakeProgram& f)
{
    return snippetFolder(f) + QStringLiteral("+Default.txt");
}

// A started program whose default set holds d1..d51; tool tips can be made, as after the first paint.
void startWithDefaultSet(FakeProgram& f)
{
    QVERIFY(QDir().mkpath(snippetFolder(f)));
    QVERIFY(writeBytes(defaultFile(f), snippetFileFixture(numberedEntries(QStringLiteral("d")))));
    StartUp(f.parts);
    f.parts.dialog.mainWindow = 1;
    QCOMPARE(f.fileWatch.file(), defaultFile(f));
}

// As most editors save: a new file renamed over the old one (which Windows' rename replaces too).
bool saveByRename(const QString& path, const QByteArray& bytes)
{
    const QString temp = path + QStringLiteral(".editor-tmp");
    if (!writeBytes(temp, bytes))
        return false;
    std::error_code error;
    std::filesystem::rename(temp.toStdWString(), path.toStdWString(), error);
    return !error;
}

// As other editors save: the old file cut and written again (the same file, never a new one).
bool saveInPlace(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::ExistingOnly) &&
           file.write(bytes) == bytes.size() && file.flush();
}

bool save(bool byRename, const QString& path, const QByteArray& bytes)
{
    return byRename ? saveByRename(path, bytes) : saveInPlace(path, bytes);
}

QString readAgainLine()
{
    return QStringLiteral("+Default.txt was changed on disk and has been read again.");
}

// The slots of a snippet file as the program reads it.
SnippetSet readSet(const QString& path)
{
    SnippetSet set;
    int found = 0;
    ReadSnippetFileQuietly(set, path, found);
    return set;
}

} // namespace

class TestOutsideEdits : public QObject {
    Q_OBJECT
private slots:
    void changeIsReadOnceAfterTheQuietTime_data();
    void changeIsReadOnceAfterTheQuietTime();
    void halfWrittenFileNeverReplacesTheSlots();
    void fileThatStaysBrokenIsSaidOnce_data();
    void fileThatStaysBrokenIsSaidOnce();
    void goneSetIsAskedAboutAtTheClose_data();
    void goneSetIsAskedAboutAtTheClose();
    void ownSaveIsNotReadAgain();
    void windowChangesAreKeptWhenTheFileChanges();
    void bothChangedKeepsBothVersions_data();
    void bothChangedKeepsBothVersions();
    void sameEntriesSavedAgainAskNothing();
    void fileWithoutEntriesIsNeverWrittenUnasked_data();
    void fileWithoutEntriesIsNeverWrittenUnasked();
    void tooLargeSetIsRefused();
};

void TestOutsideEdits::changeIsReadOnceAfterTheQuietTime_data()
{
    QTest::addColumn<bool>("byRename");
    QTest::newRow("saved by rename") << true;
    QTest::newRow("saved in place") << false;
}

void TestOutsideEdits::changeIsReadOnceAfterTheQuietTime()
{
    QFETCH(bool, byRename);
    FakeProgram f;
    startWithDefaultSet(f);
    const QStringList infoBefore = f.parts.reporter.info.lines();

    QVERIFY(save(byRename, defaultFile(f), snippetFileFixture(numberedEntries(QStringLiteral("edited ")))));
    // An editor's save is a burst of changes: the file is read once, after the last of them.
    for (int i = 0; i < 3; ++i)
        f.fileWatch.change();
    QCOMPARE(f.fileWatch.firstDelay(), SnippetFiles::QuietMilliseconds);
    QCOMPARE(f.parts.snippets.slot(7), QStringLiteral("d7"));
    f.fileWatch.runWaiting();

    QCOMPARE(f.parts.snippets.slot(7), QStringLiteral("edited 7"));
    QCOMPARE(f.list.lines.at(7), QStringLiteral("#07: edited 7"));
    QCOMPARE(f.toolTips.tips.value(NumberButtonId(7)), QStringLiteral("edited 7"));
    QCOMPARE(f.parts.reporter.info.lines(), infoBefore + QStringList{readAgainLine()});
    QVERIFY(!f.parts.snippets.SnippetsModified);
    QCOMPARE(f.fileWatch.waiting(), 0);
}

void TestOutsideEdits::halfWrittenFileNeverReplacesTheSlots()
{
    FakeProgram f;
    startWithDefaultSet(f);

    // Caught half-way: cut to nothing, then a first piece without a whole entry line.
    for (const QByteArray& half : {QByteArray(), QByteArray("Notes on")}) {
        QVERIFY(saveInPlace(defaultFile(f), half));
        f.fileWatch.change();
        f.fileWatch.runWaiting();
        QCOMPARE(f.parts.snippets.slot(1), QStringLiteral("d1"));
        QCOMPARE(f.fileWatch.waiting(), 1); // tried again after the quiet time
    }
    // The save completes: the next attempt reads it.
    QVERIFY(saveInPlace(defaultFile(f), QByteArray("Notes on\n#01: one\n#02: two\n")));
    f.fileWatch.runWaiting();
    QCOMPARE(f.parts.snippets.slot(1), QStringLiteral("one"));
    QCOMPARE(f.parts.snippets.slot(3), QStringLiteral("empty"));
    QCOMPARE(f.parts.reporter.info.lines().last(), readAgainLine());
    QCOMPARE(f.fileWatch.waiting(), 0);
}

void TestOutsideEdits::fileThatStaysBrokenIsSaidOnce_data()
{
    QTest::addColumn<QByteArray>("bytes"); // what the file holds; null: the file is gone
    QTest::addColumn<QString>("line");
    QTest::newRow("gone")
        << QByteArray()
        << "+Default.txt is no longer on disk; this window keeps its snippets, and saving writes "
           "them again.";
    QTest::newRow("no entry")
        << QByteArray("just text")
        << "+Default.txt holds no snippet entry (no line begins with \"#\"): it is written only "
           "when you save.";
}

void TestOutsideEdits::fileThatStaysBrokenIsSaidOnce()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, line);
    FakeProgram f;
    startWithDefaultSet(f);
    const QStringList infoBefore = f.parts.reporter.info.lines();
    if (bytes.isNull())
        QVERIFY(QFile::remove(defaultFile(f)));
    else
        QVERIFY(saveByRename(defaultFile(f), bytes));

    f.fileWatch.change();
    int attempts = 0;
    while (f.fileWatch.waiting() > 0 && attempts < 100) {
        f.fileWatch.runWaiting();
        ++attempts;
    }
    QCOMPARE(attempts, SnippetFiles::ReadAttempts);
    QCOMPARE(f.parts.reporter.info.lines(), infoBefore + QStringList{line});
    QCOMPARE(f.parts.snippets.slot(51), QStringLiteral("d51"));

    // More changes in the folder with the file still so: nothing more is said.
    f.fileWatch.change();
    while (f.fileWatch.waiting() > 0)
        f.fileWatch.runWaiting();
    QCOMPARE(f.parts.reporter.info.lines(), infoBefore + QStringList{line});
}

void TestOutsideEdits::goneSetIsAskedAboutAtTheClose_data()
{
    QTest::addColumn<bool>("save"); // the answer to the close question
    QTest::newRow("Yes: written again") << true;
    QTest::newRow("No: left gone") << false;
}

void TestOutsideEdits::goneSetIsAskedAboutAtTheClose()
{
    QFETCH(bool, save);
    FakeProgram f;
    startWithDefaultSet(f);
    const QByteArray before = fileBytes(defaultFile(f));
    QVERIFY(!f.parts.snippets.SnippetsModified);
    QVERIFY(QFile::remove(defaultFile(f)));
    f.fileWatch.change();
    while (f.fileWatch.waiting() > 0)
        f.fileWatch.runWaiting();
    QCOMPARE(f.parts.reporter.info.lines().last(),
             QStringLiteral("+Default.txt is no longer on disk; this window keeps its snippets, and saving "
                            "writes them again."));
    // The window holds the only copy now: its snippets stay, and closing asks before they go.
    QCOMPARE(f.list.lines.at(51), QStringLiteral("#51: d51"));
    f.boxes.scriptAnswers({save ? BoxAnswer::Yes : BoxAnswer::No});
    QVERIFY(f.parts.files.OfferToSaveModifiedSet());
    QCOMPARE(f.boxes.texts(),
             QStringList{QStringLiteral("+Default.txt was modified. Would you like to save the changes?")});
    QCOMPARE(QFileInfo::exists(defaultFile(f)), save);
    if (save)
        QCOMPARE(fileBytes(defaultFile(f)), before);
}

void TestOutsideEdits::ownSaveIsNotReadAgain()
{
    FakeProgram f;
    startWithDefaultSet(f);
    f.parts.snippets.setSlot(2, QStringLiteral("mine"));
    f.parts.snippets.SnippetsModified = true;
    QVERIFY(f.parts.files.SaveActiveSet());
    const QStringList infoBefore = f.parts.reporter.info.lines();

    f.fileWatch.change();
    f.fileWatch.runWaiting();
    QCOMPARE(f.parts.reporter.info.lines(), infoBefore);
    QVERIFY(f.boxes.boxes().isEmpty());
    QCOMPARE(readSet(defaultFile(f)).slot(2), QStringLiteral("mine"));
}

void TestOutsideEdits::windowChangesAreKeptWhenTheFileChanges()
{
    FakeProgram f;
    startWithDefaultSet(f);
    f.parts.snippets.setSlot(3, QStringLiteral("mine"));
    f.parts.snippets.SnippetsModified = true;

    QVERIFY(saveByRename(defaultFile(f), snippetFileFixture(numberedEntries(QStringLiteral("theirs ")))));
    f.fileWatch.change();
    f.fileWatch.runWaiting();
    QCOMPARE(f.parts.snippets.slot(3), QStringLiteral("mine"));
    QCOMPARE(f.parts.snippets.slot(4), QStringLiteral("d4"));
    QCOMPARE(
        f.parts.reporter.info.lines().last(),
        QStringLiteral("+Default.txt was changed on disk, and this window has changes of its own: they are "
                       "kept, and saving asks which version to keep."));
}

void TestOutsideEdits::bothChangedKeepsBothVersions_data()
{
    QTest::addColumn<bool>("atClose"); // the close question, else the save button
    QTest::addColumn<bool>("keepWindow");
    QTest::newRow("close, keep the window's") << true << true;
    QTest::newRow("close, keep the file's") << true << false;
    QTest::newRow("save, keep the window's") << false << true;
    QTest::newRow("save, keep the file's") << false << false;
}

void TestOutsideEdits::bothChangedKeepsBothVersions()
{
    QFETCH(bool, atClose);
    QFETCH(bool, keepWindow);
    FakeProgram f;
    startWithDefaultSet(f);
    f.parts.snippets.setSlot(3, QStringLiteral("mine"));
    f.parts.snippets.SnippetsModified = true;
    // The outside edit may not have been seen yet: the write looks for itself.
    const QByteArray theirs = QStringLiteral("\n#01: theirs\n#02: too\n").toUtf8();
    QVERIFY(saveByRename(defaultFile(f), theirs));
    f.boxes.scriptAnswers({keepWindow ? BoxAnswer::Yes : BoxAnswer::No});

    QVERIFY(atClose ? f.parts.files.OfferToSaveModifiedSet() : f.parts.files.SaveActiveSet());

    QCOMPARE(
        f.boxes.texts(),
        QStringList{"+Default.txt was changed on disk by another program since this window read or saved "
                    "it.\n\nYes: keep this window's version.\nNo: keep the version on disk.\n\nThe version "
                    "not kept is saved beside it as a copy, so nothing is lost."});
    const QString copy = snippetFolder(f) + QStringLiteral("+Default (changed 2024-03-05 14.07.09).txt");
    const QString kept = keepWindow ? defaultFile(f) : copy;
    const QString other = keepWindow ? copy : defaultFile(f);
    QCOMPARE(readSet(kept).slot(3), QStringLiteral("mine"));
    QCOMPARE(readSet(kept).slot(4), QStringLiteral("d4"));
    QCOMPARE(fileBytes(other), theirs); // the outside version, byte for byte
    QVERIFY(FindSnippetFiles(snippetFolder(f))
                .contains(QStringLiteral("+Default (changed 2024-03-05 14.07.09).txt")));
    QCOMPARE(f.parts.reporter.info.lines().contains(
                 (keepWindow ? QStringLiteral("The version on disk was kept as a copy: ")
                             : QStringLiteral("This window's version was kept as a copy: ")) +
                 QStringLiteral("+Default (changed 2024-03-05 14.07.09).txt")),
             true);
    // Keeping the file's version shows it; the window's own changes went to the copy.
    QCOMPARE(f.parts.snippets.slot(1), keepWindow ? QStringLiteral("d1") : QStringLiteral("theirs"));

    // The versions are settled: a later save asks nothing.
    f.parts.snippets.setSlot(5, QStringLiteral("later"));
    QVERIFY(f.parts.files.SaveActiveSet());
    QCOMPARE(f.boxes.texts().size(), 1);
    QCOMPARE(readSet(defaultFile(f)).slot(5), QStringLiteral("later"));
}

void TestOutsideEdits::sameEntriesSavedAgainAskNothing()
{
    // A synced folder's client or an editor's save without a change: a new file, in another
    // encoding even, with the same entries.
    FakeProgram f;
    startWithDefaultSet(f);
    QByteArray utf8;
    for (const QString& entry : numberedEntries(QStringLiteral("d")))
        utf8 += "#00: " + entry.toUtf8() + "\n";
    QVERIFY(saveByRename(defaultFile(f), utf8));
    f.parts.snippets.setSlot(2, QStringLiteral("mine"));
    QVERIFY(f.parts.files.SaveActiveSet());
    QVERIFY(f.boxes.boxes().isEmpty());
    QCOMPARE(readSet(defaultFile(f)).slot(2), QStringLiteral("mine"));
}

void TestOutsideEdits::fileWithoutEntriesIsNeverWrittenUnasked_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("text without entries") << QByteArray("A letter, not a snippet set.\n");
    QTest::newRow("only NULs") << QByteArray(4096, '\0');
    QTest::newRow("UTF-16 text without entries") << utf16Mark() + utf16le("no entry here\r\n");
}

void TestOutsideEdits::fileWithoutEntriesIsNeverWrittenUnasked()
{
    QFETCH(QByteArray, bytes);
    FakeProgram f;
    QVERIFY(QDir().mkpath(snippetFolder(f)));
    QVERIFY(writeBytes(defaultFile(f), bytes));
    StartUp(f.parts);

    QCOMPARE(f.parts.snippets.slot(1), QStringLiteral("empty"));
    QVERIFY(!f.parts.snippets.SnippetsModified);
    QCOMPARE(
        f.parts.reporter.info.lines().last(),
        QStringLiteral("+Default.txt holds no snippet entry (no line begins with \"#\"): it is written only "
                       "when you save."));
    QVERIFY(f.parts.files.OfferToSaveModifiedSet()); // the close asks nothing, writes nothing
    QVERIFY(f.boxes.boxes().isEmpty());
    QCOMPARE(fileBytes(defaultFile(f)), bytes);
}

void TestOutsideEdits::tooLargeSetIsRefused()
{
    FakeProgram f;
    QVERIFY(QDir().mkpath(snippetFolder(f)));
    QVERIFY(writeBytes(defaultFile(f), snippetFileFixture(numberedEntries(QStringLiteral("d")))));
    // Entries, then zeros far past any real set: a sparse file, no disk space needed.
    const QString big = snippetFolder(f) + QStringLiteral("big.txt");
    QVERIFY(writeBytes(big, snippetFileFixture({QStringLiteral("b1")})));
    QVERIFY(QFile::resize(big, (qint64(600) << 20) + 1));
    StartUp(f.parts);
    const QStringList listBefore = f.list.lines;

    QVERIFY(!f.parts.files.LoadSnippetFile(QStringLiteral("big.txt")));
    QCOMPARE(f.boxes.texts(),
             QStringList{big + " is 601 MiB, more than a snippet file may be (512 MiB): it was not "
                               "read, and nothing was changed."});
    QCOMPARE(f.parts.snippets.ActiveFilePath, defaultFile(f));
    QCOMPARE(f.list.lines, listBefore);
    QCOMPARE(QFileInfo(big).size(), (qint64(600) << 20) + 1);
}

QTEST_GUILESS_MAIN(TestOutsideEdits)
#include "test_outside_edits.moc"
