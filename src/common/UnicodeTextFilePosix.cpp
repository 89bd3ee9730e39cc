#ifndef _WIN32

#include "common/UnicodeTextFile.h"

#include "common/FileNames.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class FdCloser {
public:
    explicit FdCloser(int fd) : m_fd(fd) {}
    ~FdCloser()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

QByteArray nativePath(const QString& path)
{
    return nativeFileName(path);
}

// The folder part of a path: up to its last "/", "." for a bare name.
QByteArray folderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

// The file a chain of symbolic links ends at (it need not exist yet), so that a save goes to
// that file and leaves the links as they are. More than 40 links in a row: ELOOP.
QByteArray followLinks(QByteArray path, int& error)
{
    for (int links = 0;; ++links) {
        struct stat st {};
        if (::lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        if (links == 40) {
            error = ELOOP;
            return {};
        }
        QByteArray target(qMax<qsizetype>(st.st_size, 4095) + 1, Qt::Uninitialized);
        const ssize_t n = ::readlink(path.constData(), target.data(), size_t(target.size()));
        if (n < 0) {
            error = errno;
            return {};
        }
        target.truncate(n);
        path = target.startsWith('/') ? target : folderOf(path) + '/' + target;
    }
}

// Writes each piece to the descriptor; the first failure is kept in error and stops it.
BytePieceWriter descriptorWriter(int fd, int& error)
{
    return [fd, &error](const char* data, qsizetype left) {
        while (error == 0 && left > 0) {
            const ssize_t n = ::write(fd, data, static_cast<size_t>(left));
            if (n < 0) {
                if (errno != EINTR)
                    error = errno;
                continue;
            }
            data += n;
            left -= n;
        }
        return error == 0;
    };
}

// Flushes the folder that holds the path, so a rename in it is on disk. A file system that
// cannot flush folders (EINVAL) or a folder that cannot be opened for it leaves nothing to
// do; any other failure is reported, since the save may not last.
FileResult syncFolderOf(const QByteArray& path)
{
    const int fd = ::open(folderOf(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return {};
    const int result = ::fsync(fd);
    const int error = errno;
    ::close(fd);
    if (result != 0 && error != EINVAL && error != EROFS)
        return FileResult::failure(error);
    return {};
}

// Makes the bytes for a replace; answers 0, or the errno of a failure of its own (a read).
using PieceProducer = std::function<int(const BytePieceWriter&)>;

// Hands a file's bytes to the writer as they are; 0, or the errno of the open or a read.
int copyBytes(const QByteArray& from, const BytePieceWriter& write)
{
    int error = 0;
    const int fd = openRegularFileForReading(fileNameFromNative(from), error);
    if (fd < 0)
        return error;
    FdCloser closer(fd);
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0)
            return 0;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (!write(buffer, n))
            return 0; // the replace reports the write's failure
    }
}

// Replaces the content of an existing regular file in place: the new bytes from the start,
// then the file cut to their length and flushed. Only for a file whose folder takes no new
// file; a failure half-way leaves a mixed file, which is why this is the last resort.
FileResult writeInPlace(const QByteArray& target, const PieceProducer& produce)
{
    const int fd = ::open(target.constData(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return FileResult::failure(errno);
    FdCloser closer(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return FileResult::failure(errno);
    if (!S_ISREG(st.st_mode))
        return FileResult::failure(ENXIO);

    int writeError = 0;
    const int produceError = produce(descriptorWriter(fd, writeError));
    if (writeError != 0 || produceError != 0)
        return FileResult::failure(writeError != 0 ? writeError : produceError);
    const off_t length = ::lseek(fd, 0, SEEK_CUR);
    if (length < 0 || ::ftruncate(fd, length) != 0 || ::fsync(fd) != 0)
        return FileResult::failure(errno);
    if (::close(closer.release()) != 0)
        return FileResult::failure(errno);
    return {};
}

FileResult replacePiecewise(const QString& path, const PieceProducer& produce, bool mayWriteInPlace);

// The name under which the copy folder keeps what belongs to one file: a digest of its path.
QString keptVersionStem(const QByteArray& target)
{
    return inPlaceCopyFolder() + QLatin1Char('/') +
           QString::fromLatin1(QCryptographicHash::hash(target, QCryptographicHash::Sha1).toHex());
}

// Keeps the whole previous version of a file about to be written in place, so a save torn
// half-way can be undone: "<digest>.kept" in the copy folder (which only its owner may enter),
// beside "<digest>.path" naming the file, with the file's own modification time. One per file:
// a version kept by a save that did not complete stays, since the file itself may be torn.
// Answers the copy's path, or an empty one with the error.
QString keepCopyBeforeWritingInPlace(const QByteArray& target, int& error)
{
    const QString folder = inPlaceCopyFolder();
    errno = 0;
    if (!QDir().mkpath(folder) || ::chmod(nativePath(folder).constData(), 0700) != 0) {
        error = errno != 0 ? errno : EACCES;
        return {};
    }
    const QString stem = keptVersionStem(target);
    const QString copy = stem + QStringLiteral(".kept");
    const auto writeName = [&target](const BytePieceWriter& write) {
        write(target.constData(), target.size());
        return 0;
    };
    // The name first: a kept version is never left without the file it belongs to.
    FileResult named = replacePiecewise(stem + QStringLiteral(".path"), writeName, false);
    if (!named.ok) {
        error = named.error;
        return {};
    }
    if (QFileInfo::exists(copy))
        return copy;
    const FileResult copied = replacePiecewise(
        copy, [&target](const BytePieceWriter& write) { return copyBytes(target, write); }, false);
    if (!copied.ok) {
        error = copied.error;
        return {};
    }
    struct stat st {};
    if (::stat(target.constData(), &st) == 0) {
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        ::utimensat(AT_FDCWD, nativePath(copy).constData(), times, 0);
    }
    return copy;
}

// The save completed: its kept version and name go.
void dropKeptVersion(const QString& copy)
{
    QString stem = copy;
    stem.chop(int(qstrlen(".kept")));
    QFile::remove(copy);
    QFile::remove(stem + QStringLiteral(".path"));
}

} // namespace

int openRegularFileForReading(const QString& path, int& error)
{
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer, forever.
    const int fd = ::open(nativePath(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = errno;
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? EISDIR : ENXIO;
        ::close(fd);
        return -1;
    }
    // Reads from a regular file never wait anyway; clear the flag so they behave as usual.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

FileResult readWholeFile(const QString& path, QByteArray& bytes)
{
    bytes.clear();
    int openError = 0;
    const int fd = openRegularFileForReading(path, openError);
    if (fd < 0)
        return FileResult::failure(openError);
    FdCloser closer(fd);

    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return FileResult::failure(errno);
    if (st.st_size > 0)
        bytes.reserve(static_cast<qsizetype>(st.st_size));

    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            bytes.clear();
            return FileResult::failure(errno);
        }
        bytes.append(buffer, n);
    }
    return {};
}

FileResult replaceFileSafelyPiecewise(const QString& path,
                                      const std::function<void(const BytePieceWriter&)>& produce)
{
    return replacePiecewise(
        path,
        [&produce](const BytePieceWriter& write) {
            produce(write);
            return 0;
        },
        true);
}

FileResult copyFileSafely(const QString& from, const QString& to)
{
    const QByteArray source = nativePath(from);
    return replacePiecewise(
        to, [&source](const BytePieceWriter& write) { return copyBytes(source, write); }, true);
}

QString inPlaceCopyFolder()
{
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (cache.isEmpty() || QDir::isRelativePath(cache))
        cache = QDir::homePath() + QStringLiteral("/.cache");
    return cache + QStringLiteral("/quillbox/saved-in-place");
}

namespace {

FileStamp stampOf(const struct stat& st)
{
    FileStamp stamp;
    stamp.exists = true;
    stamp.device = quint64(st.st_dev);
    stamp.inode = quint64(st.st_ino);
    stamp.size = qint64(st.st_size);
    stamp.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.changedNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return stamp;
}

} // namespace

FileStamp fileStampOf(const QString& path)
{
    struct stat st {};
    return ::stat(nativePath(path).constData(), &st) == 0 ? stampOf(st) : FileStamp{};
}

FileStamp fileStampOf(int fd)
{
    struct stat st {};
    return ::fstat(fd, &st) == 0 ? stampOf(st) : FileStamp{};
}

namespace {

FileResult replacePiecewise(const QString& path, const PieceProducer& produce, bool mayWriteInPlace)
{
    int error = 0;
    const QByteArray target = followLinks(nativePath(path), error);
    if (error != 0)
        return FileResult::failure(error);

    // Keep the permissions and the owner of the file being replaced; a new file gets the
    // usual default.
    struct stat st {};
    const bool existed = ::stat(target.constData(), &st) == 0;
    if (existed) {
        if (S_ISDIR(st.st_mode))
            return FileResult::failure(EISDIR);
        // A file the user made read-only stays unwritten, as an in-place write would.
        if (::faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) != 0)
            return FileResult::failure(errno);
    }

    // The temporary name is predictable: whatever stands there (a leftover of a save that was
    // killed, or a link someone placed) goes, and the new file is created exclusively, so a
    // link is never followed and nothing but this save writes into it.
    const QByteArray temp = target + ".new~";
    const int unlinkError = ::unlink(temp.constData()) == 0 ? 0 : errno;
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          existed ? mode_t(0600) : mode_t(0666));
    if (fd < 0) {
        int failure = errno;
        // Something that cannot be removed stands there (a folder, or any leftover in a
        // folder that takes no change): say why it stayed.
        if (failure == EEXIST && unlinkError != 0 && unlinkError != ENOENT)
            failure = unlinkError;
        // A writable file in a folder that is not: the only way to save it is in place.
        if (mayWriteInPlace && existed && S_ISREG(st.st_mode) && (failure == EACCES || failure == EPERM)) {
            // First a copy of the old file where it is safe: a save torn half-way (a crash, a
            // kill, a full disk) can be undone from it. Without a copy, no write in place.
            int copyError = 0;
            const QString copy = keepCopyBeforeWritingInPlace(target, copyError);
            if (copy.isEmpty())
                return FileResult::failure(copyError);
            FileResult written = writeInPlace(target, produce);
            if (written.ok) {
                dropKeptVersion(copy);
                written.savedInPlace = true;
            } else {
                // A write that failed half-way left a torn file: the copy stays, and is named.
                written.inPlaceCopy = copy;
            }
            return written;
        }
        return FileResult::failure(failure);
    }
    FdCloser closer(fd);

    const auto fail = [&](int failure) {
        ::close(closer.release());
        ::unlink(temp.constData());
        return FileResult::failure(failure);
    };

    if (existed) {
        // The owner only where the process may give it (root, or the group of a member);
        // the mode after it, as a change of owner may clear the set-id bits.
        if (::fchown(fd, st.st_uid, st.st_gid) != 0 && ::fchown(fd, uid_t(-1), st.st_gid) != 0) {
            // Not ours to give: the file gets this process's owner, as a new file would.
        }
        if (::fchmod(fd, st.st_mode & 07777) != 0)
            return fail(errno);
    }

    int writeError = 0;
    const int produceError = produce(descriptorWriter(fd, writeError));
    if (writeError != 0 || produceError != 0)
        return fail(writeError != 0 ? writeError : produceError);
    if (::fsync(fd) != 0)
        return fail(errno);
    if (::close(closer.release()) != 0) {
        const int failure = errno;
        ::unlink(temp.constData());
        return FileResult::failure(failure);
    }
    if (::rename(temp.constData(), target.constData()) != 0) {
        const int failure = errno;
        ::unlink(temp.constData());
        return FileResult::failure(failure);
    }
    // The rename lives in the folder: only once the folder is on disk too can a power loss
    // no longer bring the old file back. The new file is in place either way: saved.
    FileResult saved;
    const FileResult synced = syncFolderOf(target);
    if (!synced.ok)
        saved.folderSyncError = synced.error;
    return saved;
}

} // namespace

#endif
