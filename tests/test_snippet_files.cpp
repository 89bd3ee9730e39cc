/*
 * These tests check how snippet sets are found, listed, loaded, switched and saved, and which
 * folders and message boxes a start brings about. A test lays out real files in a temporary
 * application folder, runs StartUp on a FakeProgram and then reads the fakes: the information
 * list, the snippet list, the commands box, the tool tips and the recorded boxes. Files have to
 * stand before StartUp runs and answers to questions have to be scripted before the call that asks
 * them. Expected orders are read from the system through systemOrder, since the order of a
 * directory is not fixed. Cases that need denied rights run the tested call inside an
 * UnprivilegedScope, because root is not bound by permission bits.
 */
#include "window/ButtonMap.h"
#include "program/fake/FakeProgram.h"
#include "window/CommandsBox.h"
#include "texts/TextTables.h"
#include "snippet_test_support.h"
#include "snippets/SnippetFile.h"
#include "snippets/SnippetFiles.h"
#include "snippets/SnippetList.h"

#include <QtTest>

#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#ifdef _WIN32
#include "common/SystemFiles.h"

#include <windows.h>
#else
#include <csignal>
#include <sys/inotify.h>
#include <sys/resource.h>
#endif

namespace {

// The names of a folder in the order the system's directory reading delivers them (readdir on
// Linux, FindFirstFile on Windows), read past Qt and the program.
QStringList systemOrder(const QString& folder, const QStringList& keep)
{
    // Passing an error code to the iterator makes a folder that cannot be opened give an empty
    // list instead of an exception, so a test then fails on its comparison.
    QStringList names;
    std::error_code error;
    for (const auto& entry :
         std::filesystem::directory_iterator(QDir(folder).filesystemAbsolutePath(), error)) {
        const QString name = QFileInfo(entry.path()).fileName();
        if (keep.contains(name))
            names << name;
    }
    return names;
}

// The words messages give for an errno value as a failure's cause: the C library's, on both
// systems (qt_error_string would read the number as a Windows error code on Windows).
QString errorText(int error)
{
    // strerror gives bytes in the encoding of the C locale, so they are read as local 8-bit text
    // and not as UTF-8.
    return QString::fromLocal8Bit(std::strerror(error));
}

// A found set as the information list names it: below the application folder, in the system's
// spelling.
QString listed(const QString& name)
{
    // Only the fixed prefix has its separators turned; the name is appended untouched. "b.txt"
    // becomes "./_SnippetFiles/b.txt" on Linux and ".\_SnippetFiles\b.txt" on Windows.
    return QDir::toNativeSeparators(QStringLiteral("./_SnippetFiles/") + name);
}

// The folders made right in `folder` while the work runs, in the order the system reports them
// (inotify on Linux, ReadDirectoryChangesW on Windows); nothing when it reports no changes here.
std::optional<QStringList> foldersMadeDuring(const QString& folder, const std::function<void()>& work)
{
    // On both systems the watch is set up before work() runs, so no early folder is missed. When
    // the result is nullopt, work() has not run at all, and the caller has nothing to compare.
    QStringList made;
#ifdef _WIN32
    // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder at all.
    // FILE_FLAG_OVERLAPPED lets the question stay pending while work() runs on this same thread;
    // without it ReadDirectoryChangesW would block until a change came. Sharing everything keeps
    // the handle from getting in the way of the work being watched.
    const HANDLE dir =
        ::CreateFileW(windowsPath(folder).c_str(), FILE_LIST_DIRECTORY,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
    if (dir == INVALID_HANDLE_VALUE)
        return std::nullopt;
    // The event is a manual-reset one that starts unsignalled, so it stays signalled after a wait
    // until `ask` resets it for the next question.
    OVERLAPPED pending{};
    pending.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // ReadDirectoryChangesW needs a buffer aligned to DWORD. It writes here while a question is
    // pending, so the buffer must not go out of scope before then.
    alignas(DWORD) char buffer[8192];
    const auto ask = [&] {
        ::ResetEvent(pending.hEvent);
        // FALSE leaves out the folders below `folder`, and the filter reports folder names only,
        // so files written during the work do not show up.
        return ::ReadDirectoryChangesW(dir, buffer, sizeof buffer, FALSE, FILE_NOTIFY_CHANGE_DIR_NAME,
                                       nullptr, &pending, nullptr) != 0;
    };
    if (!ask()) {
        ::CloseHandle(pending.hEvent);
        ::CloseHandle(dir);
        return std::nullopt;
    }
    // The first question is already pending here, and from it on the system records changes for
    // this handle.
    work();
    // The system goes on collecting changes between two questions; a second without one ends it.
    bool asked = true;
    // A wait of one second without a signal counts as the end of the changes. A run that succeeds
    // therefore lasts about a second longer than the work itself.
    while (asked && ::WaitForSingleObject(pending.hEvent, 1000) == WAIT_OBJECT_0) {
        DWORD got = 0;
        if (!::GetOverlappedResult(dir, &pending, &got, FALSE))
            break;
        // One answer can carry several records, each at an offset from the one before. The size
        // check keeps the cast from reading past the bytes that were delivered, and got = 0 skips
        // the loop altogether.
        for (DWORD at = 0; at + sizeof(FILE_NOTIFY_INFORMATION) <= got;) {
            const auto* change = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(buffer + at);
            if (change->Action == FILE_ACTION_ADDED)
                made << QString::fromWCharArray(change->FileName,
                                                int(change->FileNameLength / sizeof(WCHAR)));
            // A zero offset marks the last record; adding it instead would read the same record
            // forever.
            if (change->NextEntryOffset == 0)
                break;
            at += change->NextEntryOffset;
        }
        // The records have to be copied out before this, because the new question reuses the same
        // buffer. If it cannot be asked, the loop ends with nothing pending.
        asked = ask();
    }
    // `asked` is still true when the wait timed out, which means that a question is pending. After
    // a failed ask() there is nothing to cancel.
    if (asked) {
        // The buffer must outlive the question: wait until the system has let go of it.
        DWORD got = 0;
        ::CancelIoEx(dir, &pending);
        ::GetOverlappedResult(dir, &pending, &got, TRUE);
    }
    ::CloseHandle(pending.hEvent);
    ::CloseHandle(dir);
#else
    // With IN_NONBLOCK the read further down fails once the queue is empty instead of waiting for
    // a change that will not come.
    const int watcher = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watcher < 0)
        return std::nullopt;
    // The watch covers this one folder and not those below it. IN_CREATE reports files as well as
    // folders, and the loop tells them apart.
    if (::inotify_add_watch(watcher, QFile::encodeName(folder).constData(), IN_CREATE) < 0) {
        ::close(watcher);
        return std::nullopt;
    }
    // The kernel queues the events while this runs, so they can all be read afterwards without a
    // second thread.
    work();
    alignas(inotify_event) char buffer[8192];
    for (;;) {
        // A negative result means that the queue is drained. Events arrive whole: one that does
        // not fit is left for the next read, so no record is split between two rounds.
        const ssize_t got = ::read(watcher, buffer, sizeof buffer);
        if (got <= 0)
            break;
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // Without this check a file made in the folder would be counted as a folder.
            if (event->mask & IN_ISDIR)
                made << QFile::decodeName(event->name);
            // `len` is the size of the name field with its padding, not the length of the name, so
            // the step has to use it. The name itself ends at its first null byte.
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    ::close(watcher);
#endif
    return made;
}

// While alive, the program keeps the copies of files it writes in place below `folder`
// (XDG_CACHE_HOME on Linux, LOCALAPPDATA on Windows); the variable is as before afterwards.
class CacheFolderScope {
public:
    // Both members are filled in the initializer list, before the body overwrites the variable;
    // read any later, they would hold the new value. The change applies to the whole process until
    // the destructor runs.
    explicit CacheFolderScope(const QString& folder)
        : m_wasSet(qEnvironmentVariableIsSet(Variable)), m_before(qgetenv(Variable))
    {
        qputenv(Variable, QFile::encodeName(QDir::toNativeSeparators(folder)));
    }
    ~CacheFolderScope()
    {
        // A variable that was unset has to be unset again, because a variable set to empty is a
        // different state and qgetenv returns an empty array for both.
        if (m_wasSet)
            qputenv(Variable, m_before);
        else
            qunsetenv(Variable);
    }
    // A copy would restore the variable a second time, possibly after another scope had changed
    // it.
    CacheFolderScope(const CacheFolderScope&) = delete;
    CacheFolderScope& operator=(const CacheFolderScope&) = delete;

private:
#ifdef _WIN32
    static constexpr const char* Variable = "LOCALAPPDATA";
#else
    static constexpr const char* Variable = "XDG_CACHE_HOME";
#endif
    bool m_wasSet;
    QByteArray m_before;
};

// The heading as the English information list shows it; the space at its end is part of the line
// compared.
QString headingEnglish()
{
    return QStringLiteral("Found Snippet Files: ");
}

// A started program whose snippet folder holds "+Default.txt" (d1..d51) and "b.txt" (b1..b51);
// tool tips can be made, as after the first paint.
void startWithTwoFiles(FakeProgram& f)
{
    // A QVERIFY that fails in this helper returns from the helper only. The test is marked as
    // failed, but the calling test function goes on.
    QVERIFY(QDir().mkpath(snippetFolder(f)));
    // Both sets have all 51 entries on purpose. A shorter set is padded and counts as modified, so
    // the next switch would ask a question that these tests do not expect.
    QVERIFY(writeBytes(snippetFolder(f) + QStringLiteral("+Default.txt"),
                       snippetFileFixture(numberedEntries(QStringLiteral("d")))));
    QVERIFY(writeBytes(snippetFolder(f) + QStringLiteral("b.txt"),
                       snippetFileFixture(numberedEntries(QStringLiteral("b")))));
    // The files must be in place by now, as this call is what finds the sets and loads
    // "+Default.txt".
    StartUp(f.parts);
    // Set only after StartUp, so no tool tips have been made when a test begins.
    // switchAfterQuestion then sees 50 of them after a load, and failedSaveAbandonsSwitch sees
    // none.
    f.parts.dialog.mainWindow = 1;
    // A start with two complete sets shows no box, so a box that a test finds later comes from its
    // own steps.
    QVERIFY(f.boxes.boxes().isEmpty());
}

} // namespace

// Qt Test calls the private slots in the order of their declaration. A slot whose name ends in
// _data fills the table for the slot of the same name without that ending, which then runs once
// per row. Tests that need the program build their own FakeProgram, so no state passes from one to
// the next.
class TestSnippetFiles : public QObject {
    Q_OBJECT
private slots:
    void discoveryFilters();
    void discoveryKeepsSystemOrder();
    void missingFolderFindsNothing();
    void reportAtStartupEmptiesTheList();
    void reportLaterAddsSeparator();
    void rereadWhileInfoListStopped();
    void rereadLeavesTheSetAlone();

    void firstStartInEmptyFolder();
    void foldersCreatedInOrder_data();
    void foldersCreatedInOrder();
    void defaultFileWinsAmongOthers();
    void utf8SetWithoutMarkLoadsAndSavesInOwnFormat();
    void moreEntriesThanSlotsAreSaidOncePerLoad();
#ifndef _WIN32
    void interruptedSaveInPlaceIsOfferedBackAtStart_data();
    void interruptedSaveInPlaceIsOfferedBackAtStart();
#endif
    void interruptedSaveOfAnotherFolderIsLeftAlone();
    void firstFoundFileWithoutDefault();
    void settingsReadWhenPresent();
    void blockedSnippetFolder();
    void fileErrorsBeforeTheLanguageIsApplied_data();
    void fileErrorsBeforeTheLanguageIsApplied();
#ifndef _WIN32
    void startUpDoesNotWaitOnAFifo_data();
    void startUpDoesNotWaitOnAFifo();
    void namesThatAreNotUtf8AreListedAndLoaded();
#endif

    void switchAfterQuestion_data();
    void switchAfterQuestion();
    void failedSaveAbandonsSwitch_data();
    void failedSaveAbandonsSwitch();
    void unreadableFileAbandonsSwitch_data();
    void unreadableFileAbandonsSwitch();
    void deniedFileAbandonsSwitch();
    void unmodifiedSetSwitchesWithoutQuestion();
    void shortFileStaysModified();
    void reloadingActiveFileReadsDisk();
};

// Checks the name filter: the ending must be ".txt" with at least one character before it, so
// ".txt", "xtxt" and "x.txt.bak" drop out. Of the eleven names Linux keeps six, since "B.TXT" and
// "c.Txt" do not match there. Windows keeps seven of the ten files that exist.
void TestSnippetFiles::discoveryFilters()
{
    QTemporaryDir dir;
    const QStringList files{"a.txt", "B.TXT",      "c.Txt",       "x.txt.bak",    ".txt",   "xtxt",
                            "b.txt", "my set.txt", ".hidden.txt", "+Default.txt", "abc.txt"};
    for (const QString& name : files)
        QVERIFY(writeBytes(dir.filePath(name), "x"));
    // A folder can carry a matching name too; "dir.txt" must not be offered as a set.
    QVERIFY(QDir().mkdir(dir.filePath(QStringLiteral("dir.txt"))));
    QVERIFY(QDir().mkdir(dir.filePath(QStringLiteral("sub"))));

    // The path is given with a separator at its end here, while the next test gives one without,
    // so both forms have to work.
    QStringList found = FindSnippetFiles(QDir::toNativeSeparators(dir.path() + QStringLiteral("/")));
    // The result comes in the system's order, so it is sorted to be comparable. The sort goes by
    // character code, which puts "+" before "." and capitals before small letters.
    found.sort();
#ifdef _WIN32
    // Names are told apart regardless of case there: "b.txt" wrote into "B.TXT", and an ending in
    // any case is ".txt".
    QCOMPARE(found, (QStringList{"+Default.txt", ".hidden.txt", "B.TXT", "a.txt", "abc.txt", "c.Txt",
                                 "my set.txt"}));
#else
    QCOMPARE(found, (QStringList{"+Default.txt", ".hidden.txt", "a.txt", "abc.txt", "b.txt", "my set.txt"}));
#endif
}

// The names are written in an order that is not alphabetical, and the result is compared with a
// second reading of the same folder. A sort added to FindSnippetFiles would show here wherever the
// system's order differs from the alphabet.
void TestSnippetFiles::discoveryKeepsSystemOrder()
{
    QTemporaryDir dir;
    QStringList names;
    for (const char* name : {"m.txt", "c.txt", "x.txt", "a.txt", "q.txt", "k.txt", "b.txt", "z.txt"}) {
        names << QString::fromLatin1(name);
        QVERIFY(writeBytes(dir.filePath(names.last()), "x"));
    }
    QCOMPARE(FindSnippetFiles(dir.path()), systemOrder(dir.path(), names));
}

// A folder that does not exist gives an empty list, just as an empty one does.
void TestSnippetFiles::missingFolderFindsNothing()
{
    QTemporaryDir dir;
    QVERIFY(FindSnippetFiles(dir.filePath(QStringLiteral("none"))).isEmpty());
}

// With true the list is emptied first and no separator is written. While the list is stopped the
// emptying still happens but the heading and names are held back, so it ends up empty.
void TestSnippetFiles::reportAtStartupEmptiesTheList()
{
    FakeProgram f;
    f.parts.reporter.info.AppendInfoLine(QStringLiteral("earlier"));
    f.parts.reporter.info.InfoListStopped = true; // emptying happens all the same
    f.parts.snippets.SnippetFileNames = QStringList{"b.txt", "a.txt"};
    f.parts.files.ReportSnippetFiles(true);
    QVERIFY(f.parts.reporter.info.lines().isEmpty());

    f.parts.reporter.info.InfoListStopped = false;
    f.parts.reporter.info.AppendInfoLine(QStringLiteral("earlier"));
    f.parts.files.ReportSnippetFiles(true);
    // "b.txt" stays ahead of "a.txt": the report follows the order of SnippetFileNames and does
    // not sort.
    QCOMPARE(f.parts.reporter.info.lines(),
             (QStringList{headingEnglish(), listed("b.txt"), listed("a.txt")}));
}

// With false the earlier lines stay, and a line of 300 dashes sets the new report off from them.
// The heading is taken from the texts at the time of the call, so it is German after the one
// toggle.
void TestSnippetFiles::reportLaterAddsSeparator()
{
    FakeProgram f;
    f.parts.texts.ToggleLanguage();
    f.parts.reporter.info.AppendInfoLine(QStringLiteral("earlier"));
    f.parts.snippets.SnippetFileNames = QStringList{"b.txt"};
    f.parts.files.ReportSnippetFiles(false);
    QCOMPARE(f.parts.reporter.info.lines(),
             (QStringList{"earlier", QString(300, QLatin1Char('-')),
                          "Gefundene Textausschnitt Dateien: ", listed("b.txt")}));
}

// Stopping the information list holds back the report but not the search itself: the commands box
// is still filled again with the new file.
void TestSnippetFiles::rereadWhileInfoListStopped()
{
    FakeProgram f;
    startWithTwoFiles(f);
    const QStringList before = f.parts.reporter.info.lines();
    QVERIFY(writeBytes(snippetFolder(f) + QStringLiteral("new.txt"), snippetFileFixture({"n"})));

    f.parts.reporter.info.InfoListStopped = true;
    f.commands.selected = 7;
    RereadSnippetFiles(f.parts);
    QCOMPARE(f.parts.reporter.info.lines(), before);
    // Ten fixed commands and one entry for each of the three sets.
    QCOMPARE(f.commands.entries.size(), 13);
    QVERIFY(f.commands.entries.contains(QStringLiteral("Load Snippet File: new.txt")));
    // Filling the box again puts the selection back on the first entry; 7 was set above so that
    // this can be seen.
    QCOMPARE(f.commands.selected, 0);
}

// Reading the folder again renews the names on offer and nothing else. The active path, the edited
// slot, the modified flag and the list stay as they are, even though the active file has been
// removed from the disk.
void TestSnippetFiles::rereadLeavesTheSetAlone()
{
    FakeProgram f;
    startWithTwoFiles(f);
    f.parts.snippets.setSlot(4, QStringLiteral("edited"));
    f.parts.snippets.SnippetsModified = true;
    const QStringList listBefore = f.list.lines;
    QVERIFY(QFile::remove(f.parts.snippets.ActiveFilePath));

    RereadSnippetFiles(f.parts);
    QCOMPARE(f.parts.snippets.ActiveFilePath, snippetFolder(f) + QStringLiteral("+Default.txt"));
    QCOMPARE(f.parts.snippets.slot(4), QStringLiteral("edited"));
    QVERIFY(f.parts.snippets.SnippetsModified);
    QCOMPARE(f.list.lines, listBefore);
    // Only the last three lines are compared, since the report made at the start still stands
    // above them.
    QCOMPARE(f.parts.reporter.info.lines().mid(f.parts.reporter.info.lines().size() - 3),
             (QStringList{QString(300, QLatin1Char('-')), headingEnglish(), listed("b.txt")}));
    // Ten fixed commands and "b.txt"; the removed default set is no longer offered.
    QCOMPARE(f.commands.entries.size(), 11);
}

// In an empty folder the start makes the four folders, writes a default set with a sample in slot
// 1 and loads it straight away. Since the written file holds all 51 entries, the set does not
// count as modified.
void TestSnippetFiles::firstStartInEmptyFolder()
{
    FakeProgram f;
    f.parts.reporter.info.AppendInfoLine(QStringLiteral("before start"));
    StartUp(f.parts);

    for (const char* sub : {"_SnippetFiles", "_Help", "_Settings", "_UserFiles"})
        QVERIFY2(QFileInfo(f.dir.filePath(QString::fromLatin1(sub))).isDir(), sub);

    QString text = QStringLiteral("#01: Musterstadt, den @@d.monat.yyyy@@\tMit freundlichen Grüßen\r\n");
    // The number is padded to two digits, so n = 2 gives "#02: empty" and n = 51 gives "#51:
    // empty".
    for (int n = 2; n <= SlotCount; ++n)
        text += QStringLiteral("#%1: empty\r\n").arg(n, 2, 10, QLatin1Char('0'));
    const QString defaultPath = snippetFolder(f) + QStringLiteral("+Default.txt");
    // Comparing whole bytes pins down the format of a new file: a byte-order mark, UTF-16 little
    // endian and CR LF after every entry, the last one included.
    QCOMPARE(fileBytes(defaultPath), utf16Mark() + utf16le(text));

    QCOMPARE(f.parts.snippets.ActiveFilePath, defaultPath);
    QVERIFY(!f.parts.snippets.SnippetsModified);
    // One title line and 51 snippets, so the line at index n shows slot n. The checks on
    // f.list.lines in the other tests count the same way.
    QCOMPARE(f.list.lines.size(), 52);
    QCOMPARE(f.list.lines.at(0), QStringLiteral("+Default.txt:"));
    QCOMPARE(f.list.lines.at(1),
             QStringLiteral("#01: Musterstadt, den @@d.monat.yyyy@@\tMit freundlichen Grüßen"));
    QCOMPARE(f.list.lines.at(51), QStringLiteral("#51: empty"));
    QCOMPARE(f.list.moveField, QStringLiteral("1"));
    QCOMPARE(f.list.pasteField, QStringLiteral("2"));
    // The set just made is a set found: listed under the heading and offered for loading.
    QCOMPARE(f.parts.reporter.info.lines(), (QStringList{headingEnglish(), listed("+Default.txt")}));
    // Ten fixed commands and one set.
    QCOMPARE(f.commands.entries.size(), 11);
    QCOMPARE(f.commands.entries.first(), QStringLiteral("Open Help.pdf"));
    QCOMPARE(f.commands.entries.last(), QStringLiteral("Load Snippet File: +Default.txt"));
    QCOMPARE(f.commands.selected, 0);
    QVERIFY(f.boxes.boxes().isEmpty());

    // Reading the folder again must find the same single file, which shows that the set reported
    // at the start really lies on the disk.
    RereadSnippetFiles(f.parts);
    QCOMPARE(f.parts.reporter.info.lines().last(), listed("+Default.txt"));
    QCOMPARE(f.commands.entries.last(), QStringLiteral("Load Snippet File: +Default.txt"));
}

// `present` is made before the start, and `created` is what the start may still add, in order. The
// "help present" row shows that the others keep their order when one is left out.
void TestSnippetFiles::foldersCreatedInOrder_data()
{
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("created");
    QTest::newRow("none present") << QStringList{}
                                  << QStringList{"_SnippetFiles", "_Help", "_Settings", "_UserFiles"};
    QTest::newRow("help present") << QStringList{"_Help"}
                                  << QStringList{"_SnippetFiles", "_Settings", "_UserFiles"};
    QTest::newRow("all present") << QStringList{"_UserFiles", "_Settings", "_Help", "_SnippetFiles"}
                                 << QStringList{};
}

void TestSnippetFiles::foldersCreatedInOrder()
{
    QFETCH(QStringList, present);
    QFETCH(QStringList, created);
    FakeProgram f;
    for (const QString& name : present) {
        QVERIFY(QDir().mkdir(f.dir.filePath(name)));
        // A file inside each existing folder shows afterwards that the start neither replaced nor
        // emptied it.
        QVERIFY(writeBytes(f.dir.filePath(name + QStringLiteral("/kept")), "kept"));
    }

    // The system reports each folder made in the application folder, in the order made.
    const std::optional<QStringList> made = foldersMadeDuring(f.dir.path(), [&] { StartUp(f.parts); });
    // Some file systems report no changes. The start was not run in that case, so the row is
    // skipped and not failed.
    if (!made)
        QSKIP("the system reports no changes in this folder");
    QCOMPARE(*made, created);
    for (const QString& name : present)
        QCOMPARE(fileBytes(f.dir.filePath(name + QStringLiteral("/kept"))), QByteArray("kept"));
}

// "+Default.txt" is loaded whatever place it has in the folder, while the information list and the
// commands box keep the system's order for all six files.
void TestSnippetFiles::defaultFileWinsAmongOthers()
{
    FakeProgram f;
    QVERIFY(QDir().mkpath(snippetFolder(f)));
    QVERIFY(QDir().mkpath(f.dir.filePath(QStringLiteral("_Help"))));
    QVERIFY(writeBytes(f.dir.filePath(QStringLiteral("_Help/Help.pdf")), "pdf"));
    QStringList names{"a.txt", "c.txt", "+Default.txt", "e.txt", "f.txt", "0.txt"};
    // The one entry of each file names the file, so slot 1 tells which of them was loaded.
    for (const QString& name : names)
        QVERIFY(writeBytes(snippetFolder(f) + name, snippetFileFixture({"first of " + name})));

    StartUp(f.parts);
    QCOMPARE(f.parts.snippets.ActiveFilePath, snippetFolder(f) + QStringLiteral("+Default.txt"));
    QCOMPARE(f.parts.snippets.slot(1), QStringLiteral("first of +Default.txt"));
    QCOMPARE(f.list.lines.at(0), QStringLiteral("+Default.txt:"));
    // One entry only: the rest is padded and the set counts as modified.
    QVERIFY(f.parts.snippets.SnippetsModified);
    QCOMPARE(fileBytes(f.dir.filePath(QStringLiteral("_Help/Help.pdf"))), QByteArray("pdf"));

    const QStringList order = systemOrder(snippetFolder(f), names);
    QStringList expectedInfo{headingEnglish()};
    // The ten fixed commands are taken from the program itself, so this test checks only what
    // follows them: one entry per set, in the system's order.
    QStringList expectedBox = f.parts.commands.CommandsBoxEntries().mid(0, 10);
    for (const QString& name : order) {
        expectedInfo << listed(name);
        expectedBox << "Load Snippet File: " + name;
    }
    QCOMPARE(f.parts.reporter.info.lines(), expectedInfo);
    QCOMPARE(f.commands.entries, expectedBox);
}

void TestSnippetFiles::utf8SetWithoutMarkLoadsAndSavesInOwnFormat()
{
    // As an editor on Linux saves a set: UTF-8, no byte-order mark, LF line ends.
    QString text;
    QStringList entries;
    for (int n = 1; n <= SlotCount; ++n) {
        // Each entry has a line break inside it, so a reader that ended an entry at the first line
        // end would lose "zweite Zeile". An entry runs on to the next number, and the line end
        // right before that number is not part of it.
        entries << QStringLiteral("Grüße %1\nzweite Zeile").arg(n);
        text += QStringLiteral("#%1: ").arg(n, 2, 10, QLatin1Char('0')) + entries.last() + QLatin1Char('\n');
    }
    FakeProgram f;
    QVERIFY(QDir().mkpath(snippetFolder(f)));
    const QString path = snippetFolder(f) + QStringLiteral("+Default.txt");
    QVERIFY(writeBytes(path, text.toUtf8()));

    StartUp(f.parts);
    QCOMPARE(f.parts.snippets.slot(1), entries.first());
    QCOMPARE(f.parts.snippets.slot(51), entries.last());
    QCOMPARE(f.list.lines.at(2), QStringLiteral("#02: ") + entries.at(1));
    QVERIFY(!f.parts.snippets.SnippetsModified);

    // Saving writes it back as it came: UTF-8 without a mark, LF line ends, every snippet kept.
    f.parts.snippets.SnippetsModified = true;
    // The flag was set by hand because nothing was edited, so the saved bytes must equal the
    // loaded ones. A mark, another encoding or CR LF line ends would each make the comparison
    // fail.
    QVERIFY(f.parts.files.SaveActiveSet());
    QCOMPARE(fileBytes(path), text.toUtf8());
}

// A set with more than 51 entries loads, and one line in the information list says so each time it
// is loaded. The line comes after the report of the sets found, which is why it is the last one
// after a start.
void TestSnippetFiles::moreEntriesThanSlotsAreSaidOncePerLoad()
{
    FakeProgram f;
    QVERIFY(QDir().mkpath(snippetFolder(f)));
    QVERIFY(writeBytes(snippetFolder(f) + QStringLiteral("+Default.txt"),
                       snippetFileFixture(numberedEntries(QStringLiteral("d"), 10000))));
    QVERIFY(writeBytes(snippetFolder(f) + QStringLiteral("b.txt"),
                       snippetFileFixture(numberedEntries(QStringLiteral("b")))));
    StartUp(f.parts);
    const QString line =
        QStringLiteral("+Default.txt holds 10000 entries, more than the window shows: it shows "
                       "the first 51, and a save keeps the others in the file as they are.");
    QCOMPARE(f.parts.reporter.info.lines().count(line), 1);
    QCOMPARE(f.parts.reporter.info.lines().last(), line);

    // A set that fits says nothing; coming back to the large one says it again, in German now.
    QVERIFY(f.parts.files.LoadSnippetFile(QStringLiteral("b.txt")));
    QCOMPARE(f.parts.reporter.info.lines().last(), snippetFolder(f) + QStringLiteral("b.txt"));
    f.parts.texts.ToggleLanguage();
    QVERIFY(f.parts.files.LoadSnippetFile(QStringLiteral("+Default.txt")));
    QCOMPARE(f.parts.reporter.info.lines().last(),
             QStringLiteral("+Default.txt enthält 10000 Einträge, mehr als das Fenster zeigt: es zeigt die "
                            "ersten 51, und beim Speichern bleiben die anderen unverändert in der Datei."));
    // The English line still counts once, because the second notice was written in German.
    QCOMPARE(f.parts.reporter.info.lines().count(line), 1);
}

#ifndef _WIN32
// A folder that takes no new file and a write cut short: permission bits and a file-size limit.
void TestSnippetFiles::interruptedSaveInPlaceIsOfferedBackAtStart_data()
{
    QTest::addColumn<bool>("putBack");
    QTest::newRow("Yes: the previous version") << true;
    QTest::newRow("No: the file as it is") << false;
}

// A save cut short leaves a damaged file and a kept copy of the one before, and the next start
// asks which of the two to keep. The test tears the save with replaceFileSafely, then starts the
// program and answers Yes or No.
void TestSnippetFiles::interruptedSaveInPlaceIsOfferedBackAtStart()
{
    QFETCH(bool, putBack);
    // A set in a folder that takes no new file, its save in place cut short half-way (a file-size
    // limit stands for the end of the program or a full disk).
    FakeProgram f;
    const QString folder = snippetFolder(f);
    const QString path = folder + QStringLiteral("+Default.txt");
    const QString cache = f.dir.filePath(QStringLiteral("cache"));
    const QByteArray before = snippetFileFixture(numberedEntries(QStringLiteral("d")));
    QVERIFY(QDir().mkpath(folder) && QDir().mkpath(cache) && writeBytes(path, before));
    // Read before the save is torn, because the question quotes the time of the previous version
    // and the torn write changes the file's own.
    const QDateTime savedBefore = QFileInfo(path).lastModified();
    // Mode 0555 on the set's folder forbids new files in it, which leaves only writing in place.
    // The other modes let the unprivileged user reach the application folder, write to the cache
    // and write to the set itself.
    QVERIFY(::chmod(QFile::encodeName(f.dir.path()).constData(), 0755) == 0 &&
            ::chmod(QFile::encodeName(cache).constData(), 0777) == 0 &&
            ::chmod(QFile::encodeName(path).constData(), 0666) == 0 &&
            ::chmod(QFile::encodeName(folder).constData(), 0555) == 0);
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache));
    // Runs on every way out, including a failed check or a skip: the folder becomes writable
    // again, so the temporary folder can be removed, and later tests do not inherit the cache
    // path.
    const auto cleanUp = qScopeGuard([&] {
        ::chmod(QFile::encodeName(folder).constData(), 0755);
        qunsetenv("XDG_CACHE_HOME");
    });

    rlimit saved{};
    QVERIFY(::getrlimit(RLIMIT_FSIZE, &saved) == 0);
    // A write past the size limit raises SIGXFSZ, which ends the process by default. While the
    // signal is ignored, the write fails with an error that the program can handle.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Room for the kept copy of the old file, not for the new one.
    const qsizetype limit = before.size() + 100;
    // Only the soft limit is lowered. The hard one stays, so the old limit can be set again
    // without special rights while the unprivileged scope is still active.
    small.rlim_cur = rlim_t(limit);
    FileResult torn;
    bool unprivilegedOk = true;
    {
        UnprivilegedScope unprivileged;
        unprivilegedOk = unprivileged.ok();
        if (unprivilegedOk && ::setrlimit(RLIMIT_FSIZE, &small) == 0) {
            // The new content is twice the limit, so the write stops exactly at the limit. If the
            // old file had 1000 bytes, the limit would be 1100, the new content 2200, and the file
            // would end up as 1100 times 'n'. The limit covers every file the process writes, so
            // it is lifted directly after this call.
            torn = replaceFileSafely(path, QByteArray(2 * limit, 'n'));
            ::setrlimit(RLIMIT_FSIZE, &saved);
        }
    }
    std::signal(SIGXFSZ, previousHandler);
    // The skip waits until the limit, the signal handler and the user are back as they were,
    // because it returns from the function at once.
    if (!unprivilegedOk)
        QSKIP("running as root without the right to act as another user");
    QVERIFY(!torn.ok);
    QCOMPARE(fileBytes(path), QByteArray(limit, 'n'));

    f.boxes.scriptAnswers({putBack ? BoxAnswer::Yes : BoxAnswer::No});
    StartUp(f.parts);
    QCOMPARE(f.boxes.texts(),
             QStringList{
                 QStringLiteral("The last save of +Default.txt did not complete: the file may be incomplete "
                                "now. Its previous version, saved %1, was kept. Put the previous version "
                                "back?")
                     .arg(savedBefore.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))});
    // Yes brings back every byte of the old set; No leaves the torn file exactly as the save left
    // it.
    QCOMPARE(fileBytes(path), putBack ? before : QByteArray(limit, 'n'));
    if (putBack) {
        QCOMPARE(f.parts.snippets.slot(51), QStringLiteral("d51"));
        QVERIFY(f.parts.reporter.info.lines().contains(
            QStringLiteral("+Default.txt was put back to its previous version.")));
    }
    // Either way the kept version has done its work: nothing is asked at the next start.
    QVERIFY(keptInPlaceVersions().isEmpty());
    QCOMPARE(QDir(cache + QStringLiteral("/quillbox/saved-in-place")).entryList(QDir::Files), QStringList());
    FakeProgram next;
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0755) == 0);
    QVERIFY(QDir().mkpath(snippetFolder(next)) &&
            QFile::copy(path, snippetFolder(next) + QStringLiteral("+Default.txt")));
    StartUp(next.parts);
    QVERIFY(next.boxes.texts().isEmpty());
}
#endif

// A kept version is stored as two files with the same stem: ".path" holds the path of the set and
// ".kept" its old content. The pair made here names a set below another application folder, so
// this start must neither ask about it nor remove it.
void TestSnippetFiles::interruptedSaveOfAnotherFolderIsLeftAlone()
{
    // A set of another folder is that folder's program's to offer: nothing asked, nothing removed.
    FakeProgram other;
    FakeProgram f;
    const QString cache = f.dir.filePath(QStringLiteral("cache"));
    // Declared after `f`, so it is destroyed first: the variable is restored before the folder it
    // points into goes away.
    const CacheFolderScope cacheFolder(cache);
    const QString copies = cache + QStringLiteral("/quillbox/saved-in-place/");
    const QString otherSet = snippetFolder(other) + QStringLiteral("+Default.txt");
    QVERIFY(QDir().mkpath(copies) && QDir().mkpath(snippetFolder(other)) && writeBytes(otherSet, "torn"));
    QVERIFY(writeBytes(copies + QStringLiteral("abc.path"), QFile::encodeName(otherSet)) &&
            writeBytes(copies + QStringLiteral("abc.kept"), "whole"));

    StartUp(f.parts);
    QVERIFY(f.boxes.texts().isEmpty());
    QCOMPARE(keptInPlaceVersions().size(), 1);
    QCOMPARE(fileBytes(otherSet), QByteArray("torn"));
}

// Without "+Default.txt" the first set in the system's order is loaded, and no default file is
// made, as a set already exists.
void TestSnippetFiles::firstFoundFileWithoutDefault()
{
    FakeProgram f;
    QVERIFY(QDir().mkpath(snippetFolder(f)));
    const QStringList names{"one.txt", "two.txt"};
    // The entries are numbered after the file's own name, so slot 2 reads "one.txt2" or "two.txt2"
    // and shows which file was loaded.
    for (const QString& name : names)
        QVERIFY(writeBytes(snippetFolder(f) + name, snippetFileFixture(numberedEntries(name))));

    StartUp(f.parts);
    const QString first = systemOrder(snippetFolder(f), names).first();
    QCOMPARE(f.parts.snippets.ActiveFilePath, snippetFolder(f) + first);
    QCOMPARE(f.parts.snippets.slot(2), first + QStringLiteral("2"));
    QCOMPARE(f.list.lines.at(0), first + QStringLiteral(":"));
    QVERIFY(!QFileInfo::exists(snippetFolder(f) + QStringLiteral("+Default.txt")));
    QVERIFY(!f.parts.snippets.SnippetsModified);
}

// The language in the settings file has to be applied before the report and the commands box are
// written, as both are expected in German right from the start.
void TestSnippetFiles::settingsReadWhenPresent()
{
    FakeProgram f;
    QVERIFY(QDir().mkpath(f.dir.filePath(QStringLiteral("_Settings"))));
    QVERIFY(writeBytes(f.dir.filePath(QStringLiteral("_Settings/Settings.txt")),
                       utf16Mark() + utf16le(QStringLiteral("Language = German\r\n"))));
    StartUp(f.parts);
    QCOMPARE(f.parts.texts.InterfaceLanguage, QStringLiteral("German"));
    QCOMPARE(f.parts.reporter.info.lines(),
             (QStringList{"Gefundene Textausschnitt Dateien: ", listed("+Default.txt")}));
    QCOMPARE(f.commands.entries.first(), QStringLiteral("Öffne Help.pdf"));
}

void TestSnippetFiles::blockedSnippetFolder()
{
    // A file where the snippet folder belongs: nothing can be written or read there.
    FakeProgram f;
    QVERIFY(writeBytes(f.dir.filePath(QStringLiteral("_SnippetFiles")), "not a folder"));
    StartUp(f.parts);

    for (const char* sub : {"_Help", "_Settings", "_UserFiles"})
        QVERIFY2(QFileInfo(f.dir.filePath(QString::fromLatin1(sub))).isDir(), sub);
    // One box, with the cause: the files that cannot be written or read there follow from it.
    const QString box = QStringLiteral("The folder %1 cannot be created: %2 (error %3). Snippet sets and "
                                       "settings cannot be saved there.")
                            .arg(QDir::toNativeSeparators(f.dir.filePath(QStringLiteral("_SnippetFiles"))),
                                 errorText(ENOTDIR))
                            .arg(ENOTDIR);
    QCOMPARE(f.boxes.texts(), QStringList{box});
    QCOMPARE(fileBytes(f.dir.filePath(QStringLiteral("_SnippetFiles"))), QByteArray("not a folder"));
    // Slot 1 reads "empty" here and not the sample text of a first start, because no default set
    // could be written or read.
    QCOMPARE(f.list.lines.at(1), QStringLiteral("#01: empty"));
    QCOMPARE(f.list.lines.at(51), QStringLiteral("#51: empty"));
    // Nothing was read, so there is nothing to save: the close asks nothing.
    QVERIFY(!f.parts.snippets.SnippetsModified);
}

// Each expected box is packed into one string, a path below the application folder, a space and an
// error number, because a table cell holds no ready message while the temporary path is unknown.
void TestSnippetFiles::fileErrorsBeforeTheLanguageIsApplied_data()
{
    QTest::addColumn<QString>("folder"); // what stands in the application folder
    // Path below the folder, then the error number; a folder's path ends with "/".
    QTest::addColumn<QStringList>("boxes");
    const QString settings = QStringLiteral("/_Settings/Settings.txt");
    QTest::newRow("snippet folder is a file")
        << "snippet folder is a file" << QStringList{"/_SnippetFiles/ " + QString::number(ENOTDIR)};
    QTest::newRow("settings file is a folder")
        << "settings file is a folder" << QStringList{settings + " " + QString::number(EISDIR)};
#ifdef _WIN32
    QTest::newRow("settings file held by another program")
        << "settings file held" << QStringList{settings + " " + QString::number(EBUSY)};
#else
    QTest::newRow("settings file unreadable")
        << "settings file unreadable" << QStringList{settings + " " + QString::number(EACCES)};
    QTest::newRow("first start in a folder the user cannot write to")
        << "read-only folder" << QStringList{"/_SnippetFiles/ " + QString::number(EACCES)};
#endif
}

void TestSnippetFiles::fileErrorsBeforeTheLanguageIsApplied()
{
    QFETCH(QString, folder);
    QFETCH(QStringList, boxes);
    FakeProgram f;
    f.parts.texts = TextTables(); // as the program starts: nothing applied yet
    const QString settingsFile = f.dir.filePath(QStringLiteral("_Settings/Settings.txt"));
    // The settings ask for German, so a program that is still English at the end shows that the
    // file was not read.
    const auto writeSettings = [&] {
        return QDir().mkpath(f.dir.filePath(QStringLiteral("_Settings"))) &&
               writeBytes(settingsFile, utf16Mark() + utf16le(QStringLiteral("Language = German\r\n")));
    };
    if (folder == QLatin1String("snippet folder is a file")) {
        QVERIFY(writeBytes(f.dir.filePath(QStringLiteral("_SnippetFiles")), "not a folder"));
    } else if (folder == QLatin1String("settings file is a folder")) {
        // mkpath makes a folder with the very name of the settings file, so opening it as a file
        // fails with EISDIR.
        QVERIFY(QDir().mkpath(settingsFile));
    }
#ifdef _WIN32
    std::optional<HeldFile> held;
    if (folder == QLatin1String("settings file held")) {
        QVERIFY(writeSettings());
        held.emplace(settingsFile, 0);
        QVERIFY(held->ok());
    }
    StartUp(f.parts);
    // The file is let go before the checks, and before the temporary folder is removed with it
    // inside.
    held.reset();
#else
    const QByteArray app = QFile::encodeName(f.dir.path());
    const bool unprivileged =
        folder == QLatin1String("settings file unreadable") || folder == QLatin1String("read-only folder");
    if (folder == QLatin1String("settings file unreadable")) {
        // Only the settings file itself is closed to the other user. The application folder and
        // _Settings are opened to everyone, so that the missing folders can still be made and no
        // second box appears.
        QVERIFY(writeSettings());
        QVERIFY(::chmod(QFile::encodeName(settingsFile).constData(), 0) == 0);
        QVERIFY(::chmod(app.constData(), 0777) == 0);
        QVERIFY(::chmod(QFile::encodeName(f.dir.filePath(QStringLiteral("_Settings"))).constData(), 0777) == 0);
    } else if (folder == QLatin1String("read-only folder")) {
        // Nothing can be made in the application folder, yet a single box is expected: the other
        // folders fail for the same cause, and a settings file that does not exist is no error.
        QVERIFY(::chmod(app.constData(), 0555) == 0);
    }
    {
        // The scope is optional because two of the rows fail for any user and need no change of
        // rights. It ends with this block, so the chmod below is made by the owner of the folder
        // again.
        std::optional<UnprivilegedScope> scope;
        if (unprivileged) {
            scope.emplace();
            if (!scope->ok())
                QSKIP("running as root without the right to act as another user");
        }
        StartUp(f.parts);
    }
    QVERIFY(::chmod(app.constData(), 0755) == 0);
#endif

    QStringList expected;
    // Takes the packed string apart at its space. "/_SnippetFiles/ 13" gives the path
    // "/_SnippetFiles/" and the error 13. The application folder is put in front only after the
    // split, so a space in its path does no harm. A separator at the end picks the folder message,
    // which shows the path without it.
    for (const QString& box : boxes) {
        const QString path = QDir::toNativeSeparators(f.dir.path() + box.section(QLatin1Char(' '), 0, 0));
        const int error = box.section(QLatin1Char(' '), 1).toInt();
        if (path.endsWith(QDir::separator()))
            expected << QStringLiteral("The folder %1 cannot be created: %2 (error %3). Snippet sets and "
                                       "settings cannot be saved there.")
                            .arg(path.chopped(1), errorText(error))
                            .arg(error);
        else
            expected << QStringLiteral("Error in file opening. File name: ") + path +
                            QStringLiteral(". Windows error code: ") + QString::number(error);
    }
    // The whole list is compared, so a box too many fails as much as a missing one.
    QCOMPARE(f.boxes.texts(), expected);
    // Start-up went on to the end, in English.
    QCOMPARE(f.parts.texts.InterfaceLanguage, QStringLiteral("English"));
    QCOMPARE(f.list.lines.size(), 52);
    QCOMPARE(f.parts.reporter.info.lines().first(), headingEnglish());
    QCOMPARE(f.commands.entries.first(), QStringLiteral("Open Help.pdf"));
}

#ifndef _WIN32
// A FIFO in a set's place and names that are bytes rather than text: Linux only.
void TestSnippetFiles::startUpDoesNotWaitOnAFifo_data()
{
    // `fifo` is the path that becomes the FIFO. `listed` holds the sets still expected in the
    // report, already sorted; a FIFO named like a set is not among them.
    QTest::addColumn<QString>("fifo");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("default snippet file") << "_SnippetFiles/+Default.txt" << QStringList{"./_SnippetFiles/b.txt"};
    QTest::newRow("settings file") << "_Settings/Settings.txt" << QStringList{"./_SnippetFiles/+Default.txt", "./_SnippetFiles/b.txt"};
}

void TestSnippetFiles::startUpDoesNotWaitOnAFifo()
{
    QFETCH(QString, fifo);
    QFETCH(QStringList, listed);
    FakeProgram f;
    QVERIFY(QDir().mkpath(snippetFolder(f)));
    QVERIFY(QDir().mkpath(f.dir.filePath(QStringLiteral("_Settings"))));
    QVERIFY(writeBytes(snippetFolder(f) + QStringLiteral("b.txt"), snippetFileFixture(numberedEntries(QStringLiteral("b")))));
    // In the row where the FIFO takes the place of the default set, nothing may be written there
    // first.
    if (!fifo.startsWith(QLatin1String("_SnippetFiles")))
        QVERIFY(writeBytes(snippetFolder(f) + QStringLiteral("+Default.txt"),
                           snippetFileFixture(numberedEntries(QStringLiteral("d")))));
    const QString path = f.dir.filePath(fifo);
    QVERIFY(makeFifo(path));

    // Opening a FIFO for reading normally blocks until somebody opens it for writing. The helper
    // fails the check if the start waited, so the test run does not hang.
    QVERIFY2(finishesWithoutWaitingOn(path, [&] { StartUp(f.parts); }), "start-up waited on the FIFO");

    QCOMPARE(f.boxes.texts(), QStringList{"Error in file opening. File name: " + path + ". Windows error code: " +
                                          QString::number(ENXIO)});
    // The heading is dropped and the rest sorted, since the sets come in the system's order.
    QStringList lines = f.parts.reporter.info.lines().mid(1);
    lines.sort();
    QCOMPARE(lines, listed);
    QCOMPARE(f.list.lines.size(), 52);
    QCOMPARE(f.commands.entries.first(), QStringLiteral("Open Help.pdf"));
}

// File names on Linux are bytes, and two different ones can look the same once turned into text.
// The program has to keep the real name of each set, as the text shown cannot be turned back into
// it.
void TestSnippetFiles::namesThatAreNotUtf8AreListedAndLoaded()
{
    FakeProgram f;
    startWithTwoFiles(f);
    // Two names that the system shows alike: "bad" + one byte that is not UTF-8 + ".txt".
    const QByteArray folder = QFile::encodeName(snippetFolder(f));
    const QByteArray nameFF("bad\xFF.txt");
    const QByteArray nameFE("bad\xFE.txt");
    // The entries start with the name in hex, so the text of a slot tells which file it came from:
    // the first one of nameFF is "626164ff2e7478741".
    for (const QByteArray& name : {nameFF, nameFE}) {
        const QByteArray bytes = snippetFileFixture(numberedEntries(QString::fromLatin1(name.toHex())));
        // Made with open() on raw bytes, because a QString cannot carry the byte that is not UTF-8
        // and QFile takes its name as a QString.
        const int fd = ::open((folder + name).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
        ::close(fd);
    }
    // Decoding puts U+FFFD in place of the odd byte, so both files show this one name.
    const QString shown = QStringLiteral("bad\uFFFD.txt");
    // QTemporaryDir cannot see these names to remove them.
    const auto removeThem = qScopeGuard([&] {
        ::unlink((folder + nameFF).constData());
        ::unlink((folder + nameFE).constData());
    });

    RereadSnippetFiles(f.parts);
    QCOMPARE(f.parts.reporter.info.lines().filter(QStringLiteral("./_SnippetFiles/") + shown).size(), 2);
    const QString entry = QStringLiteral("Load Snippet File: ") + shown;
    QCOMPARE(f.commands.entries.count(entry), 2);

    // Each entry loads the file it stands for, by its real name.
    for (int at = int(f.commands.entries.indexOf(entry)); at >= 0; at = int(f.commands.entries.indexOf(entry, at + 1))) {
        f.parts.commands.RunSelectedCommand(f.commands.entries.at(at), at);
        const QString slot1 = f.parts.snippets.slot(1);
        // Works out from slot 1 which of the two files was loaded; the checks and the reading
        // below then use its real name.
        const QByteArray name = slot1.startsWith(QString::fromLatin1(nameFF.toHex())) ? nameFF : nameFE;
        QCOMPARE(slot1, QString::fromLatin1(name.toHex()) + QStringLiteral("1"));
        QCOMPARE(f.parts.snippets.ActiveFileName, shown);
        QCOMPARE(f.list.lines.at(0), shown + QStringLiteral(":"));
        QCOMPARE(f.parts.reporter.info.lines().last(), QString::fromUtf8(folder) + shown);

        // A save goes back to the same file.
        f.parts.snippets.setSlot(2, QStringLiteral("edited"));
        // The save is given ActiveFilePath, so that path has to lead to the real file although
        // ActiveFileName holds the name as shown.
        QVERIFY(WriteSnippetFile(f.parts.snippets, f.parts.reporter, f.parts.snippets.ActiveFilePath));
        const int fd = ::open((folder + name).constData(), O_RDONLY);
        QVERIFY(fd >= 0);
        char buffer[4096];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        ::close(fd);
        // Read back by the raw name, to show that the edit reached this very file. Slot 2 stands
        // close to the start, so the part in the buffer is enough.
        QVERIFY(QByteArray(buffer, int(n)).contains(utf16le(QStringLiteral("#02: edited"))));
    }
    QVERIFY(f.boxes.boxes().isEmpty());
    // Nothing was written under the name as it shows.
    QVERIFY(!QFileInfo::exists(snippetFolder(f) + shown));
}

#endif

void TestSnippetFiles::switchAfterQuestion_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes saves the old set first") << true;
    QTest::newRow("No discards the changes") << false;
}

// With a modified set a switch first asks. Yes saves the old set and No leaves its file untouched;
// both then load "b.txt", clear the flag and renew the list and the tool tips.
void TestSnippetFiles::switchAfterQuestion()
{
    QFETCH(bool, yes);
    FakeProgram f;
    startWithTwoFiles(f);
    const QString defaultPath = snippetFolder(f) + QStringLiteral("+Default.txt");
    const QByteArray oldBytes = fileBytes(defaultPath);
    f.parts.snippets.setSlot(3, QStringLiteral("changed"));
    f.parts.snippets.SnippetsModified = true;
    f.boxes.scriptAnswers({yes ? BoxAnswer::Yes : BoxAnswer::No});

    QVERIFY(f.parts.files.LoadSnippetFile(QStringLiteral("b.txt")));

    QCOMPARE(f.boxes.boxes().size(), 1);
    QCOMPARE(f.boxes.boxes().first().text,
             QStringLiteral("+Default.txt was modified. Would you like to save the changes?"));
    QCOMPARE(f.boxes.boxes().first().icon, BoxIcon::Question);
    QCOMPARE(f.boxes.boxes().first().buttons, BoxButtons::YesNo);
    QStringList saved = numberedEntries(QStringLiteral("d"));
    // The list counts from 0 and the slots from 1, so index 2 is slot 3.
    saved[2] = QStringLiteral("changed");
    QCOMPARE(fileBytes(defaultPath), yes ? snippetFileFixture(saved) : oldBytes);

    const QString newPath = snippetFolder(f) + QStringLiteral("b.txt");
    QCOMPARE(f.parts.snippets.ActiveFilePath, newPath);
    QCOMPARE(f.parts.snippets.ActiveFileName, QStringLiteral("b.txt"));
    QVERIFY(!f.parts.snippets.SnippetsModified);
    QCOMPARE(f.parts.reporter.info.lines().last(), newPath);
    QCOMPARE(f.list.lines.at(0), QStringLiteral("b.txt:"));
    QCOMPARE(f.list.lines.at(3), QStringLiteral("#03: b3"));
    // There are 51 slots but only 50 tool tips, for the number buttons 1 to 50; each one shows the
    // snippet with the number of its button.
    QCOMPARE(f.toolTips.tips.size(), 50);
    QCOMPARE(f.toolTips.tips.value(NumberButtonId(5)), QStringLiteral("b5"));
    QCOMPARE(f.toolTips.tips.value(NumberButtonId(50)), QStringLiteral("b50"));
}

void TestSnippetFiles::failedSaveAbandonsSwitch_data()
{
    QTest::addColumn<bool>("folder"); // a folder in the file's place, else the file made read-only
    QTest::addColumn<int>("error");
    QTest::newRow("a folder in the file's place") << true << EISDIR;
    QTest::newRow("the file is read-only") << false << EACCES;
}

// When the answer is Yes and the save fails, the switch is given up before anything is changed.
// The edits would otherwise be lost, so the slots, the flag, the list and the information lines
// must all be as before.
void TestSnippetFiles::failedSaveAbandonsSwitch()
{
    QFETCH(bool, folder);
    QFETCH(int, error);
    FakeProgram f;
    startWithTwoFiles(f);
    const QString defaultPath = snippetFolder(f) + QStringLiteral("+Default.txt");
    const QByteArray oldBytes = fileBytes(defaultPath);
    if (folder) {
        QVERIFY(QFile::remove(defaultPath));
        QVERIFY(QDir().mkdir(defaultPath)); // the save cannot replace a folder
    } else {
        // On Windows the read-only attribute, on Linux the file's write bits (to a user they bind).
        QVERIFY(QFile::setPermissions(defaultPath, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    }
    // Gives the write permission back on every way out. Declared before the unprivileged scope, it
    // runs after that scope has ended, when the process may change the file's mode again.
    const auto writable = qScopeGuard([&] {
        if (!folder)
            QFile::setPermissions(defaultPath,
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    });
    f.parts.snippets.setSlot(3, QStringLiteral("changed"));
    f.parts.snippets.SnippetsModified = true;
    const QStringList infoBefore = f.parts.reporter.info.lines();
    const QStringList listBefore = f.list.lines;
    f.boxes.scriptAnswers({BoxAnswer::Yes});

    // Starts as true, so that the false checked below can only come from the call.
    bool switched = true;
#ifdef _WIN32
    switched = f.parts.files.LoadSnippetFile(QStringLiteral("b.txt"));
#else
    {
        // Lets the other user enter the temporary folder, which is private to its owner when made.
        // Without this the error would come from the path and not from the file.
        QVERIFY(::chmod(QFile::encodeName(f.dir.path()).constData(), 0755) == 0);
        std::optional<UnprivilegedScope> unprivileged;
        // A folder in the file's place cannot be replaced by any user, so only the read-only row
        // needs the change of rights.
        if (!folder) {
            unprivileged.emplace();
            if (!unprivileged->ok())
                QSKIP("running as root without the right to act as another user");
        }
        switched = f.parts.files.LoadSnippetFile(QStringLiteral("b.txt"));
    }
#endif
    QVERIFY(!switched);

    QCOMPARE(f.boxes.texts(), (QStringList{"+Default.txt was modified. Would you like to save the changes?",
                                           "Error in file opening. File name: " + defaultPath +
                                               ". Windows error code: " + QString::number(error)}));
    if (!folder)
        QCOMPARE(fileBytes(defaultPath), oldBytes);
    QCOMPARE(f.parts.snippets.ActiveFilePath, defaultPath);
    QCOMPARE(f.parts.snippets.slot(3), QStringLiteral("changed"));
    QCOMPARE(f.parts.snippets.slot(4), QStringLiteral("d4"));
    QVERIFY(f.parts.snippets.SnippetsModified);
    QCOMPARE(f.parts.reporter.info.lines(), infoBefore);
    QCOMPARE(f.list.lines, listBefore);
    // No tool tips were made, so the switch stopped before the step that renews them.
    QVERIFY(f.toolTips.tips.isEmpty());
}

void TestSnippetFiles::unreadableFileAbandonsSwitch_data()
{
    QTest::addColumn<bool>("modified");
    QTest::newRow("unmodified set") << false;
    QTest::newRow("modified set, answer No") << true;
}

// The question comes before the new file is read, and reading it fails here. Choosing not to save
// must not throw the edits away at that point: slot 3 and the flag stay until another set has
// really been read.
void TestSnippetFiles::unreadableFileAbandonsSwitch()
{
    QFETCH(bool, modified);
    FakeProgram f;
    startWithTwoFiles(f);
    f.parts.snippets.setSlot(3, QStringLiteral("changed"));
    f.parts.snippets.SnippetsModified = modified;
    const QStringList infoBefore = f.parts.reporter.info.lines();
    const QStringList listBefore = f.list.lines;

    QVERIFY(!f.parts.files.LoadSnippetFile(QStringLiteral("gone.txt")));

    QStringList expectedBoxes;
    if (modified)
        expectedBoxes << QStringLiteral("+Default.txt was modified. Would you like to save the changes?");
    // The number shown is the errno value; 2 is ENOENT, no such file.
    expectedBoxes << QStringLiteral("Error in file opening. File name: ") + snippetFolder(f) +
                         QStringLiteral("gone.txt. Windows error code: 2");
    QCOMPARE(f.boxes.texts(), expectedBoxes);
    QCOMPARE(f.parts.snippets.ActiveFilePath, snippetFolder(f) + QStringLiteral("+Default.txt"));
    QCOMPARE(f.parts.snippets.ActiveFileName, QStringLiteral("+Default.txt"));
    QCOMPARE(f.parts.snippets.slot(3), QStringLiteral("changed"));
    QCOMPARE(f.parts.snippets.SnippetsModified, modified);
    QCOMPARE(f.parts.reporter.info.lines(), infoBefore);
    QCOMPARE(f.list.lines, listBefore);
}

// The file exists but may not be read. The active set stays, and the box carries the cause of the
// refusal, EBUSY on Windows and EACCES on Linux.
void TestSnippetFiles::deniedFileAbandonsSwitch()
{
    FakeProgram f;
    startWithTwoFiles(f);
    const QString path = snippetFolder(f) + QStringLiteral("b.txt");

    bool switched = true;
#ifdef _WIN32
    // Held open by a program that lets no other read it meanwhile.
    const int error = EBUSY;
    {
        const HeldFile held(path, 0);
        QVERIFY(held.ok());
        switched = f.parts.files.LoadSnippetFile(QStringLiteral("b.txt"));
    }
#else
    const int error = EACCES;
    // Both folders are opened to the other user and only the file is closed, so the refusal comes
    // from the file itself.
    QVERIFY(::chmod(QFile::encodeName(f.dir.path()).constData(), 0755) == 0);
    QVERIFY(::chmod(QFile::encodeName(snippetFolder(f)).constData(), 0755) == 0);
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0) == 0);
    {
        UnprivilegedScope unprivileged;
        if (!unprivileged.ok())
            QSKIP("running as root without the right to act as another user");
        switched = f.parts.files.LoadSnippetFile(QStringLiteral("b.txt"));
    }
#endif
    QVERIFY(!switched);
    QCOMPARE(f.boxes.texts(), QStringList{"Error in file opening. File name: " + path +
                                          ". Windows error code: " + QString::number(error)});
    QCOMPARE(f.parts.snippets.ActiveFileName, QStringLiteral("+Default.txt"));
    QCOMPARE(f.parts.snippets.slot(1), QStringLiteral("d1"));
    // Once let go, the same file loads.
    if (error == EBUSY) {
        // Reached on Windows alone, where the hold ended with its block. On Linux the file keeps
        // mode 0 and this branch is not taken.
        QVERIFY(f.parts.files.LoadSnippetFile(QStringLiteral("b.txt")));
        QCOMPARE(f.parts.snippets.slot(1), QStringLiteral("b1"));
    }
}

// With the flag clear the switch goes through without a box. No answer is scripted, as none should
// be asked for.
void TestSnippetFiles::unmodifiedSetSwitchesWithoutQuestion()
{
    FakeProgram f;
    startWithTwoFiles(f);
    QVERIFY(f.parts.files.LoadSnippetFile(QStringLiteral("b.txt")));
    QVERIFY(f.boxes.boxes().isEmpty());
    QCOMPARE(f.parts.snippets.slot(51), QStringLiteral("b51"));
}

// Three entries leave slots 4 to 51 to be filled with "empty". The set in memory then differs from
// its file, so it counts as modified right after loading, and the padding shows in the list and
// the tool tips as well.
void TestSnippetFiles::shortFileStaysModified()
{
    FakeProgram f;
    startWithTwoFiles(f);
    QVERIFY(
        writeBytes(snippetFolder(f) + QStringLiteral("short.txt"), snippetFileFixture({"s1", "s2", "s3"})));
    QVERIFY(f.parts.files.LoadSnippetFile(QStringLiteral("short.txt")));
    QVERIFY(f.parts.snippets.SnippetsModified);
    QCOMPARE(f.list.lines.at(3), QStringLiteral("#03: s3"));
    QCOMPARE(f.list.lines.at(4), QStringLiteral("#04: empty"));
    QCOMPARE(f.toolTips.tips.value(NumberButtonId(4)), QStringLiteral("empty"));
}

// Loading the set that is already active is not passed over. It asks about the changes like any
// other switch, and after No it reads the file again, so slot 3 is back at "d3".
void TestSnippetFiles::reloadingActiveFileReadsDisk()
{
    FakeProgram f;
    startWithTwoFiles(f);
    f.parts.snippets.setSlot(3, QStringLiteral("changed"));
    f.parts.snippets.SnippetsModified = true;
    f.boxes.scriptAnswers({BoxAnswer::No});
    QVERIFY(f.parts.files.LoadSnippetFile(QStringLiteral("+Default.txt")));
    QCOMPARE(f.parts.snippets.slot(3), QStringLiteral("d3"));
    QVERIFY(!f.parts.snippets.SnippetsModified);
    QCOMPARE(f.boxes.boxes().size(), 1);
}

// The guiless main sets up only a QCoreApplication, so the tests need no display; the window, the
// boxes and the tool tips are fakes. The .moc file is included because a class with Q_OBJECT is
// defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSnippetFiles)
#include "test_snippet_files.moc"
