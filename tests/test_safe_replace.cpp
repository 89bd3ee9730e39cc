// Saving a file safely and reading one without waiting: what ends up on disk, seen from the
// file system (bytes, links, modes, owners, leftovers).
#include "common/UnicodeTextFile.h"
#include "program/fake/FakeProgram.h"
#include "snippet_test_support.h"
#include "snippets/SnippetFile.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <sys/resource.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace {

struct FsyncRecord {
    dev_t dev;
    ino_t ino;
    bool folder;
};
std::vector<FsyncRecord> fsyncs;
int folderFsyncError = 0; // when set, flushing a folder fails with it

} // namespace

// Every fsync of the program in this test passes here first: it notes what was flushed,
// then flushes it (or fails, for a folder, as told).
extern "C" int fsync(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) == 0) {
        fsyncs.push_back({st.st_dev, st.st_ino, S_ISDIR(st.st_mode)});
        if (S_ISDIR(st.st_mode) && folderFsyncError != 0) {
            errno = folderFsyncError;
            return -1;
        }
    }
    return int(::syscall(SYS_fsync, fd));
}

namespace {

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

QString linkTarget(const QString& path)
{
    char buffer[4096];
    const ssize_t n = ::readlink(native(path).constData(), buffer, sizeof buffer);
    return n < 0 ? QString() : QFile::decodeName(QByteArray(buffer, n));
}

bool isLink(const QString& path)
{
    struct stat st {};
    return ::lstat(native(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

struct stat statOf(const QString& path)
{
    struct stat st {};
    ::stat(native(path).constData(), &st);
    return st;
}

QStringList entriesOf(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

// The umask of a user who shares files with the group is narrower than the file's mode:
// set the usual 022 for the test.
class UmaskScope {
public:
    explicit UmaskScope(mode_t mask) : m_old(::umask(mask)) {}
    ~UmaskScope() { ::umask(m_old); }

private:
    mode_t m_old;
};

const QByteArray NewBytes("new content");

// A set's file in a folder that takes no new file (mode 0555), as a user who may not create files
// there meets it. XDG_CACHE_HOME, where a file written in place
// leaves a copy of its previous version, names a writable folder, or the locked folder itself.
// Both are undone at the end, so the temporary folder can go.
struct LockedFolder {
    enum class Cache { Writable, Locked };

    // Writes the file with the old bytes and its mode, then locks the folder. Whatever else
    // should stand beside the file is written into `folder` before.
    bool lock(const QByteArray& oldBytes, int fileMode, Cache cacheKind)
    {
        if (!QDir().mkpath(folder) || !writeBytes(path, oldBytes) ||
            ::chmod(native(path).constData(), mode_t(fileMode)) != 0 ||
            ::chmod(native(dir.path()).constData(), 0755) != 0 ||
            ::chmod(native(folder).constData(), 0555) != 0)
            return false;
        if (cacheKind == Cache::Writable &&
            (!QDir().mkpath(cache) || ::chmod(native(cache).constData(), 0777) != 0))
            return false;
        qputenv("XDG_CACHE_HOME", native(cacheKind == Cache::Writable ? cache : folder));
        return true;
    }
    ~LockedFolder()
    {
        qunsetenv("XDG_CACHE_HOME");
        ::chmod(native(folder).constData(), 0755);
    }

    QTemporaryDir dir;
    QString folder = dir.filePath(QStringLiteral("locked"));
    QString path = folder + QStringLiteral("/set.txt");
    QString cache = dir.filePath(QStringLiteral("cache"));
};

} // namespace

class TestSafeReplace : public QObject {
    Q_OBJECT
private slots:
    void linkIsFollowedToItsTarget_data();
    void linkIsFollowedToItsTarget();
    void linkAtTheTempNameIsNotFollowed();
    void staleTempFileIsReplaced();
    void modeIsKept_data();
    void modeIsKept();
    void ownerIsKept();
    void folderIsFlushedAfterTheRename();
    void unflushedFolderStillSaves();
    void readOnlyFolder_data();
    void readOnlyFolder();
    void noWriteInPlaceWithoutACopy();
    void tornWriteInPlaceNamesItsCopy();
    void oneWholePreviousVersionPerFile_data();
    void oneWholePreviousVersionPerFile();
    void readRefusesWhatIsNotARegularFile_data();
    void readRefusesWhatIsNotARegularFile();
};

void TestSafeReplace::linkIsFollowedToItsTarget_data()
{
    QTest::addColumn<QStringList>("links"); // "name -> target", the saved path is the first name
    QTest::addColumn<QString>("target");
    QTest::newRow("relative link") << QStringList{"set.txt -> real.txt"} << "real.txt";
    QTest::newRow("link into another folder")
        << QStringList{"set.txt -> ../elsewhere/real.txt"} << "../elsewhere/real.txt";
    QTest::newRow("absolute link") << QStringList{"set.txt -> @/elsewhere/real.txt"} << "../elsewhere/real.txt";
    QTest::newRow("link to a link") << QStringList{"set.txt -> middle.txt", "middle.txt -> real.txt"}
                                    << "real.txt";
}

void TestSafeReplace::linkIsFollowedToItsTarget()
{
    QFETCH(QStringList, links);
    QFETCH(QString, target);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("here"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("elsewhere"))));
    const QString targetPath = QDir(folder).filePath(target);
    QVERIFY(writeBytes(targetPath, "old content"));
    for (const QString& link : links) {
        const QStringList parts = link.split(QStringLiteral(" -> "));
        QString to = parts.at(1);
        to.replace(QLatin1Char('@'), dir.path());
        QVERIFY(QFile::link(to, QDir(folder).filePath(parts.at(0))));
    }
    const QString saved = QDir(folder).filePath(links.first().section(QStringLiteral(" -> "), 0, 0));
    const QStringList entriesBefore = entriesOf(folder);

    QVERIFY(replaceFileSafely(saved, NewBytes).ok);

    QCOMPARE(fileBytes(targetPath), NewBytes);
    for (const QString& link : links) {
        const QString name = QDir(folder).filePath(link.section(QStringLiteral(" -> "), 0, 0));
        QVERIFY2(isLink(name), qPrintable(name + " is no longer a link"));
    }
    QCOMPARE(linkTarget(saved), QString(links.first().section(QStringLiteral(" -> "), 1)).replace(QLatin1Char('@'), dir.path()));
    QCOMPARE(entriesOf(folder), entriesBefore);
    QCOMPARE(entriesOf(dir.filePath(QStringLiteral("elsewhere"))).filter(QStringLiteral(".new~")), QStringList());
}

void TestSafeReplace::linkAtTheTempNameIsNotFollowed()
{
    QTemporaryDir dir;
    const QString saved = dir.filePath(QStringLiteral("set.txt"));
    const QString victim = dir.filePath(QStringLiteral("victim"));
    QVERIFY(writeBytes(saved, "old content"));
    QVERIFY(writeBytes(victim, "not to be touched"));
    QVERIFY(QFile::link(victim, saved + QStringLiteral(".new~")));

    QVERIFY(replaceFileSafely(saved, NewBytes).ok);

    QCOMPARE(fileBytes(victim), QByteArray("not to be touched"));
    QVERIFY(!isLink(saved));
    QCOMPARE(fileBytes(saved), NewBytes);
    QCOMPARE(entriesOf(dir.path()), (QStringList{"set.txt", "victim"}));
}

void TestSafeReplace::staleTempFileIsReplaced()
{
    // A save that was killed left its temporary file behind, read-only and longer than the
    // next content.
    QTemporaryDir dir;
    QVERIFY(::chmod(native(dir.path()).constData(), 0777) == 0);
    const QString saved = dir.filePath(QStringLiteral("set.txt"));
    const QString stale = saved + QStringLiteral(".new~");
    QVERIFY(writeBytes(saved, "old content"));
    QVERIFY(::chmod(native(saved).constData(), 0666) == 0);
    QVERIFY(writeBytes(stale, QByteArray(4096, 'x')));
    QVERIFY(::chmod(native(stale).constData(), 0444) == 0);

    FileResult result;
    {
        UnprivilegedScope unprivileged;
        if (!unprivileged.ok())
            QSKIP("running as root without the right to act as another user");
        result = replaceFileSafely(saved, NewBytes);
    }
    QVERIFY2(result.ok, qPrintable(QString::number(result.error)));
    QCOMPARE(fileBytes(saved), NewBytes);
    QCOMPARE(entriesOf(dir.path()), QStringList{"set.txt"});
}

void TestSafeReplace::modeIsKept_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("shared with the group") << 0664;
    QTest::newRow("writable by all") << 0666;
    QTest::newRow("private") << 0600;
    QTest::newRow("group may read") << 0640;
    QTest::newRow("executable") << 0775;
}

void TestSafeReplace::modeIsKept()
{
    QFETCH(int, mode);
    UmaskScope umask(022);
    QTemporaryDir dir;
    const QString saved = dir.filePath(QStringLiteral("set.txt"));
    QVERIFY(writeBytes(saved, "old content"));
    QVERIFY(::chmod(native(saved).constData(), mode_t(mode)) == 0);

    QVERIFY(replaceFileSafely(saved, NewBytes).ok);

    QCOMPARE(fileBytes(saved), NewBytes);
    QCOMPARE(QString::number(statOf(saved).st_mode & 07777, 8), QString::number(mode, 8));
}

void TestSafeReplace::ownerIsKept()
{
    if (::geteuid() != 0)
        QSKIP("only root may give a file to another user");
    QTemporaryDir dir;
    const QString saved = dir.filePath(QStringLiteral("set.txt"));
    QVERIFY(writeBytes(saved, "old content"));
    QVERIFY(::chown(native(saved).constData(), 65534, 65534) == 0);

    QVERIFY(replaceFileSafely(saved, NewBytes).ok);

    QCOMPARE(fileBytes(saved), NewBytes);
    QCOMPARE(statOf(saved).st_uid, uid_t(65534));
    QCOMPARE(statOf(saved).st_gid, gid_t(65534));
}

void TestSafeReplace::folderIsFlushedAfterTheRename()
{
    QTemporaryDir dir;
    const QString saved = dir.filePath(QStringLiteral("set.txt"));
    QVERIFY(writeBytes(saved, "old content"));
    fsyncs.clear();

    QVERIFY(replaceFileSafely(saved, NewBytes).ok);

    // The new file first, then the folder that holds the rename.
    const struct stat file = statOf(saved);
    const struct stat folder = statOf(dir.path());
    QVERIFY(fsyncs.size() >= 2);
    const FsyncRecord& first = fsyncs.front();
    const FsyncRecord& last = fsyncs.back();
    QVERIFY(!first.folder && first.ino == file.st_ino && first.dev == file.st_dev);
    QVERIFY2(last.folder && last.ino == folder.st_ino && last.dev == folder.st_dev,
             "the folder was not flushed after the rename");
}

void TestSafeReplace::unflushedFolderStillSaves()
{
    QTemporaryDir dir;
    const QString saved = dir.filePath(QStringLiteral("set.txt"));
    QVERIFY(writeBytes(saved, "old content"));
    folderFsyncError = EIO;
    const auto restore = qScopeGuard([] { folderFsyncError = 0; });

    // The new file is in place: that is a save, with a word about the folder.
    const FileResult result = replaceFileSafely(saved, NewBytes);
    QVERIFY(result.ok);
    QCOMPARE(result.folderSyncError, EIO);
    QCOMPARE(fileBytes(saved), NewBytes);

    // The writer says so in one line and shows no error box.
    FakeProgram fake;
    fake.parts.snippets.setSlot(1, QStringLiteral("kept"));
    QVERIFY(WriteSnippetFile(fake.parts.snippets, fake.parts.reporter, saved));
    QVERIFY(fake.boxes.boxes().isEmpty());
    QCOMPARE(fake.parts.reporter.info.lines(),
             QStringList{saved + QStringLiteral(" was saved, but its folder could not be flushed to disk (error 5): "
                                                "should the computer lose power soon, the previous version may "
                                                "come back.")});
    int found = 0;
    SnippetSet back;
    QVERIFY(ReadSnippetFileQuietly(back, saved, found).ok);
    QCOMPARE(back.slot(1), QStringLiteral("kept"));
}

void TestSafeReplace::readOnlyFolder_data()
{
    QTest::addColumn<int>("fileMode");
    QTest::addColumn<QByteArray>("oldBytes");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<bool>("leftover"); // a temporary file of a killed save stands there
    QTest::newRow("writable file, longer before") << 0666 << QByteArray(300, 'o') << true << false;
    QTest::newRow("writable file, shorter before") << 0666 << QByteArray("old") << true << false;
    QTest::newRow("writable file beside a leftover") << 0666 << QByteArray("old content") << true << true;
    QTest::newRow("read-only file") << 0444 << QByteArray("old content") << false << false;
}

void TestSafeReplace::readOnlyFolder()
{
    QFETCH(int, fileMode);
    QFETCH(QByteArray, oldBytes);
    QFETCH(bool, saved);
    QFETCH(bool, leftover);
    LockedFolder locked;
    const QString& path = locked.path;
    if (leftover)
        QVERIFY(QDir().mkpath(locked.folder) && writeBytes(path + QStringLiteral(".new~"), "half a save"));
    // The copy of the old file goes to the cache folder, which the user may write.
    QVERIFY(locked.lock(oldBytes, fileMode, LockedFolder::Cache::Writable));
    const ino_t inode = statOf(path).st_ino;

    FileResult result;
    {
        UnprivilegedScope unprivileged;
        if (!unprivileged.ok())
            QSKIP("running as root without the right to act as another user");
        result = replaceFileSafely(path, NewBytes);
    }

    QCOMPARE(result.ok, saved);
    QCOMPARE(fileBytes(path), saved ? NewBytes : oldBytes);
    if (!saved)
        QCOMPARE(result.error, EACCES);
    QCOMPARE(statOf(path).st_ino, inode);
    QCOMPARE(entriesOf(locked.folder),
             leftover ? (QStringList{"set.txt", "set.txt.new~"}) : QStringList{"set.txt"});
    // Written in place and completed: the copy kept meanwhile, in a folder of the user's alone, is gone.
    QCOMPARE(result.savedInPlace, saved);
    QVERIFY(result.inPlaceCopy.isEmpty());
    const QString copies = locked.cache + QStringLiteral("/quillbox/saved-in-place");
    if (saved) {
        QCOMPARE(statOf(copies).st_mode & 0777, mode_t(0700));
        QCOMPARE(entriesOf(copies), QStringList());
    }
    QVERIFY(keptInPlaceVersions().isEmpty());
}

void TestSafeReplace::noWriteInPlaceWithoutACopy()
{
    // Where no copy can be kept, the file is not written in place: a torn save could not be undone.
    LockedFolder locked;
    const QString& path = locked.path;
    QVERIFY(locked.lock("old content", 0666,
                        LockedFolder::Cache::Locked)); // no more writable than the set's folder

    FileResult result;
    {
        UnprivilegedScope unprivileged;
        if (!unprivileged.ok())
            QSKIP("running as root without the right to act as another user");
        result = replaceFileSafely(path, NewBytes);
    }

    QVERIFY(!result.ok);
    QCOMPARE(result.error, EACCES);
    QCOMPARE(fileBytes(path), QByteArray("old content"));
}

void TestSafeReplace::readRefusesWhatIsNotARegularFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("error");
    QTest::newRow("FIFO") << "fifo" << ENXIO;
    QTest::newRow("link to a FIFO") << "link" << ENXIO;
    QTest::newRow("folder") << "folder" << EISDIR;
}

void TestSafeReplace::readRefusesWhatIsNotARegularFile()
{
    QFETCH(QString, kind);
    QFETCH(int, error);
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("fifo.txt"));
    QString path = fifo;
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    } else {
        QVERIFY(makeFifo(fifo));
        if (kind == QLatin1String("link")) {
            path = dir.filePath(QStringLiteral("link.txt"));
            QVERIFY(QFile::link(fifo, path));
        }
    }

    QByteArray bytes("left over");
    FileResult result;
    QVERIFY2(finishesWithoutWaitingOn(fifo, [&] { result = readWholeFile(path, bytes); }),
             "reading waited for a writer");
    QVERIFY(!result.ok);
    QCOMPARE(result.error, error);
    QVERIFY(bytes.isEmpty());
}

void TestSafeReplace::tornWriteInPlaceNamesItsCopy()
{
    // The write in place fails half-way (a file-size limit stands for a full disk): the file is
    // torn, and the user learns where its previous version waits.
    FakeProgram f;
    LockedFolder locked;
    const QString& path = locked.path;
    const QByteArray old(100, 'o');
    QVERIFY(locked.lock(old, 0666, LockedFolder::Cache::Writable));

    rlimit saved{};
    QVERIFY(::getrlimit(RLIMIT_FSIZE, &saved) == 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 150;
    FileResult result;
    bool unprivilegedOk = true;
    {
        UnprivilegedScope unprivileged;
        unprivilegedOk = unprivileged.ok();
        if (unprivilegedOk && ::setrlimit(RLIMIT_FSIZE, &small) == 0) {
            result = replaceFileSafely(path, QByteArray(300, 'n'));
            ::setrlimit(RLIMIT_FSIZE, &saved);
        }
    }
    std::signal(SIGXFSZ, previousHandler);
    if (!unprivilegedOk)
        QSKIP("running as root without the right to act as another user");

    QVERIFY(!result.ok);
    QCOMPARE(result.error, EFBIG);
    QCOMPARE(fileBytes(result.inPlaceCopy), old);
    QVERIFY(!f.parts.reporter.reportWrite(path, result));
    QCOMPARE(f.parts.reporter.info.lines(),
             QStringList{path + QStringLiteral(" could not be saved in place and may be incomplete now; its previous "
                                               "version is kept in ") +
                         result.inPlaceCopy});
    QCOMPARE(fileBytes(path), QByteArray(150, 'n')); // torn
    const QList<KeptInPlaceVersion> kept = keptInPlaceVersions();
    QCOMPARE(kept.size(), 1);
    QCOMPARE(kept.first().file, path);
    QCOMPARE(kept.first().keptCopy, result.inPlaceCopy);
}

void TestSafeReplace::oneWholePreviousVersionPerFile_data()
{
    QTest::addColumn<QString>("next"); // what follows the torn save
    QTest::newRow("put back") << "restore";
    QTest::newRow("dropped") << "drop";
    QTest::newRow("saved again, torn again") << "torn";
    QTest::newRow("saved again, completed") << "save";
}

void TestSafeReplace::oneWholePreviousVersionPerFile()
{
    QFETCH(QString, next);
    LockedFolder locked;
    const QString& path = locked.path;
    const QByteArray old(100, 'o');
    QVERIFY(locked.lock(old, 0666, LockedFolder::Cache::Writable));
    const QString copies = locked.cache + QStringLiteral("/quillbox/saved-in-place");

    rlimit saved{};
    QVERIFY(::getrlimit(RLIMIT_FSIZE, &saved) == 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 150;
    const auto tornSave = [&](char fill) {
        FileResult result;
        if (::setrlimit(RLIMIT_FSIZE, &small) == 0) {
            result = replaceFileSafely(path, QByteArray(300, fill));
            ::setrlimit(RLIMIT_FSIZE, &saved);
        }
        return result;
    };
    bool unprivilegedOk = true;
    FileResult first;
    FileResult after;
    {
        UnprivilegedScope unprivileged;
        unprivilegedOk = unprivileged.ok();
        if (unprivilegedOk) {
            first = tornSave('n');
            // What a copy cut short by a kill leaves: never a version to offer, and removed once
            // it has stood a while; a young one may be another program's save in progress.
            writeBytes(copies + QStringLiteral("/0123.kept.new~"), "half a copy");
            QFile old(copies + QStringLiteral("/0123.kept.new~"));
            if (old.open(QIODevice::ReadWrite))
                old.setFileTime(QDateTime::currentDateTime().addSecs(-600),
                                QFileDevice::FileModificationTime);
            writeBytes(copies + QStringLiteral("/4567.kept.new~"), "a copy being made");
            if (next == QLatin1String("torn"))
                after = tornSave('m');
            else if (next == QLatin1String("save"))
                after = replaceFileSafely(path, NewBytes);
            else if (next == QLatin1String("restore"))
                after = restoreKeptVersion(keptInPlaceVersions().value(0));
            else
                dropKeptVersion(keptInPlaceVersions().value(0));
        }
    }
    std::signal(SIGXFSZ, previousHandler);
    if (!unprivilegedOk)
        QSKIP("running as root without the right to act as another user");
    QVERIFY(!first.ok);

    const QList<KeptInPlaceVersion> kept = keptInPlaceVersions();
    if (next == QLatin1String("torn")) {
        // The second torn save kept no copy of the torn file: the whole version from before stays.
        QVERIFY(!after.ok);
        QCOMPARE(after.inPlaceCopy, first.inPlaceCopy);
        QCOMPARE(kept.size(), 1);
        QCOMPARE(fileBytes(kept.first().keptCopy), old);
        // The version and the name of its file, and the young copy of another save.
        QCOMPARE(entriesOf(copies).size(), 3);
        QVERIFY(entriesOf(copies).contains(QStringLiteral("4567.kept.new~")));
        return;
    }
    QVERIFY(kept.isEmpty());
    QCOMPARE(entriesOf(copies), QStringList{"4567.kept.new~"});
    if (next == QLatin1String("restore")) {
        QVERIFY(after.ok);
        QCOMPARE(fileBytes(path), old);
    } else if (next == QLatin1String("save")) {
        QVERIFY(after.ok && after.savedInPlace);
        QCOMPARE(fileBytes(path), NewBytes);
    } else {
        QCOMPARE(fileBytes(path), QByteArray(150, 'n'));
    }
}

QTEST_GUILESS_MAIN(TestSafeReplace)
#include "test_safe_replace.moc"
