#ifdef _WIN32

#include "common/UnicodeTextFile.h"

#include "common/FileNames.h"
#include "common/SystemFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <io.h>
#include <iterator>
#include <windows.h>

namespace {

int lastErrno()
{
    return errnoOfWindowsError(::GetLastError());
}

class HandleCloser {
public:
    explicit HandleCloser(HANDLE handle) : m_handle(handle) {}
    ~HandleCloser()
    {
        if (m_handle != INVALID_HANDLE_VALUE)
            ::CloseHandle(m_handle);
    }
    HANDLE release()
    {
        const HANDLE handle = m_handle;
        m_handle = INVALID_HANDLE_VALUE;
        return handle;
    }

private:
    HANDLE m_handle;
};

// Another program holds the file open without letting it be replaced: an editor, a virus scanner
// or a sync client that reads it right after a change. Such a hold is short, so the replace tries
// again after these pauses (300 ms in all) before it fails.
constexpr DWORD BusyPausesMs[] = {10, 20, 40, 80, 150};

bool heldByAnother(DWORD error)
{
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION || error == ERROR_ACCESS_DENIED;
}

// Runs the step until it succeeds, fails for another reason than a hold, or the pauses are used
// up; answers 0 or the Windows error of the last try.
template <typename Step>
DWORD retryWhileHeld(const Step& step)
{
    for (size_t attempt = 0;; ++attempt) {
        if (step())
            return 0;
        const DWORD error = ::GetLastError();
        if (!heldByAnother(error) || attempt == std::size(BusyPausesMs))
            return error;
        ::Sleep(BusyPausesMs[attempt]);
    }
}

// The file a symbolic link ends at, so that a save goes to that file and leaves the link as it
// is; any other path as it is.
QString followLinks(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isSymbolicLink())
        return path;
    const QString target = info.symLinkTarget();
    return target.isEmpty() ? path : target;
}

// Writes each piece to the handle; the first failure is kept in error and stops it.
BytePieceWriter handleWriter(HANDLE handle, int& error)
{
    return [handle, &error](const char* data, qsizetype left) {
        while (error == 0 && left > 0) {
            const DWORD chunk = DWORD(qMin<qsizetype>(left, qsizetype(1) << 24));
            DWORD written = 0;
            if (!::WriteFile(handle, data, chunk, &written, nullptr)) {
                error = lastErrno();
                break;
            }
            data += written;
            left -= written;
        }
        return error == 0;
    };
}

// Makes the bytes for a replace; answers 0, or the errno of a failure of its own (a read).
using PieceProducer = std::function<int(const BytePieceWriter&)>;

// Reads a descriptor of openRegularFileForReading to its end, piece by piece; 0 or the errno.
int readPieces(int fd, const std::function<bool(const char*, qsizetype)>& take)
{
    const HANDLE handle = HANDLE(::_get_osfhandle(fd));
    char buffer[1 << 16];
    for (;;) {
        DWORD n = 0;
        if (!::ReadFile(handle, buffer, sizeof buffer, &n, nullptr))
            return lastErrno();
        if (n == 0 || !take(buffer, qsizetype(n)))
            return 0;
    }
}

// Hands a file's bytes to the writer as they are; 0, or the errno of the open or a read.
int copyBytes(const QString& from, const BytePieceWriter& write)
{
    int error = 0;
    const int fd = openRegularFileForReading(from, error);
    if (fd < 0)
        return error;
    const int readError = readPieces(fd, write); // a failed write is reported by the replace
    ::_close(fd);
    return readError;
}

// Replaces the content of an existing regular file in place: the new bytes from the start,
// then the file cut to their length and flushed. Only for a file whose folder takes no new
// file; a failure half-way leaves a mixed file, which is why this is the last resort.
FileResult writeInPlace(const QString& target, const PieceProducer& produce)
{
    const std::wstring path = windowsPath(target);
    HANDLE handle = INVALID_HANDLE_VALUE;
    const DWORD openError = retryWhileHeld([&] {
        handle = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        return handle != INVALID_HANDLE_VALUE;
    });
    if (openError != 0)
        return FileResult::failure(errnoOfWindowsError(openError));
    HandleCloser closer(handle);
    if (::GetFileType(handle) != FILE_TYPE_DISK)
        return FileResult::failure(ENXIO);

    int writeError = 0;
    const int produceError = produce(handleWriter(handle, writeError));
    if (writeError != 0 || produceError != 0)
        return FileResult::failure(writeError != 0 ? writeError : produceError);
    if (!::SetEndOfFile(handle) || !::FlushFileBuffers(handle))
        return FileResult::failure(lastErrno());
    if (!::CloseHandle(closer.release()))
        return FileResult::failure(lastErrno());
    return {};
}

FileResult replacePiecewise(const QString& path, const PieceProducer& produce, bool mayWriteInPlace);

// The name under which the copy folder keeps what belongs to one file: a digest of its path.
QString keptVersionStem(const QString& target)
{
    return inPlaceCopyFolder() + QLatin1Char('/') +
           QString::fromLatin1(
               QCryptographicHash::hash(nativeFileName(target), QCryptographicHash::Sha1).toHex());
}

// Keeps the whole previous version of a file about to be written in place, so a save torn
// half-way can be undone: "<digest>.kept" in the copy folder (in the user's own local
// application data), beside "<digest>.path" naming the file, with the file's own modification
// time. One per file: a version kept by a save that did not complete stays, since the file itself
// may be torn. Answers the copy's path, or an empty one with the error.
QString keepCopyBeforeWritingInPlace(const QString& target, int& error)
{
    const QString folder = inPlaceCopyFolder();
    if (!QDir().mkpath(folder)) {
        error = EACCES;
        return {};
    }
    const QString stem = keptVersionStem(target);
    const QString copy = stem + QStringLiteral(".kept");
    const QByteArray name = nativeFileName(target);
    const auto writeName = [&name](const BytePieceWriter& write) {
        write(name.constData(), name.size());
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
    WIN32_FILE_ATTRIBUTE_DATA old{};
    if (::GetFileAttributesExW(windowsPath(target).c_str(), GetFileExInfoStandard, &old)) {
        const HANDLE handle = ::CreateFileW(windowsPath(copy).c_str(), FILE_WRITE_ATTRIBUTES,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            ::SetFileTime(handle, nullptr, &old.ftLastAccessTime, &old.ftLastWriteTime);
            ::CloseHandle(handle);
        }
    }
    return copy;
}

// The save completed: its kept version and name go.
void dropKeptCopy(const QString& copy)
{
    dropKeptVersion(KeptInPlaceVersion{QString(), copy, QDateTime()});
}

qint64 nanoseconds(const FILETIME& time)
{
    return qint64((quint64(time.dwHighDateTime) << 32) | time.dwLowDateTime) * 100;
}

FileStamp stampOf(HANDLE handle)
{
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle, &info))
        return {};
    FileStamp stamp;
    stamp.exists = true;
    stamp.device = info.dwVolumeSerialNumber;
    stamp.inode = (quint64(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    stamp.size = qint64((quint64(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
    stamp.modifiedNs = nanoseconds(info.ftLastWriteTime);
    // The change time moves with a write in place as with a change of attributes.
    FILE_BASIC_INFO basic{};
    stamp.changedNs = ::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic)
                          ? qint64(basic.ChangeTime.QuadPart) * 100
                          : stamp.modifiedNs;
    return stamp;
}

} // namespace

int openRegularFileForReading(const QString& path, int& error)
{
    // Others may go on reading, writing, renaming and deleting the file while it is read: the
    // program never stands in the way of an editor's save. The backup flag lets a folder open, so
    // it is told as one.
    const HANDLE handle = ::CreateFileW(windowsPath(path).c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        error = lastErrno();
        return -1;
    }
    HandleCloser closer(handle);
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileType(handle) != FILE_TYPE_DISK || !::GetFileInformationByHandle(handle, &info)) {
        error = ENXIO; // a pipe, a console or a device
        return -1;
    }
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        error = EISDIR;
        return -1;
    }
    const int fd = ::_open_osfhandle(intptr_t(handle), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        error = EMFILE;
        return -1;
    }
    closer.release(); // the descriptor owns the handle now
    return fd;
}

FileResult readWholeFile(const QString& path, QByteArray& bytes)
{
    bytes.clear();
    int openError = 0;
    const int fd = openRegularFileForReading(path, openError);
    if (fd < 0)
        return FileResult::failure(openError);
    const qint64 size = fileStampOf(fd).size;
    if (size > 0)
        bytes.reserve(qsizetype(size));
    const int readError = readPieces(fd, [&bytes](const char* data, qsizetype n) {
        bytes.append(data, n);
        return true;
    });
    ::_close(fd);
    if (readError != 0) {
        bytes.clear();
        return FileResult::failure(readError);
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
    return replacePiecewise(
        to, [&from](const BytePieceWriter& write) { return copyBytes(from, write); }, true);
}

QString inPlaceCopyFolder()
{
    QString local = QDir::fromNativeSeparators(qEnvironmentVariable("LOCALAPPDATA"));
    if (local.isEmpty() || QDir::isRelativePath(local))
        local = QDir::homePath() + QStringLiteral("/AppData/Local");
    return local + QStringLiteral("/quillbox/saved-in-place");
}

FileStamp fileStampOf(const QString& path)
{
    const HANDLE handle = ::CreateFileW(windowsPath(path).c_str(), FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return {};
    const FileStamp stamp = stampOf(handle);
    ::CloseHandle(handle);
    return stamp;
}

FileStamp fileStampOf(int fd)
{
    const intptr_t handle = ::_get_osfhandle(fd);
    return handle == -1 ? FileStamp{} : stampOf(HANDLE(handle));
}

namespace {

FileResult replacePiecewise(const QString& path, const PieceProducer& produce, bool mayWriteInPlace)
{
    const QString target = followLinks(path);
    const std::wstring targetPath = windowsPath(target);

    // The old file's attributes (hidden, not indexed, ...) go to the new one; a new file gets the
    // folder's defaults, its permissions come from the folder either way.
    const DWORD attributes = ::GetFileAttributesW(targetPath.c_str());
    const bool existed = attributes != INVALID_FILE_ATTRIBUTES;
    if (existed) {
        if (attributes & FILE_ATTRIBUTE_DIRECTORY)
            return FileResult::failure(EISDIR);
        // A file the user made read-only stays unwritten, as an in-place write would.
        if (attributes & FILE_ATTRIBUTE_READONLY)
            return FileResult::failure(EACCES);
    }

    // Whatever stands at the temporary name (a leftover of a save that was killed) goes, and the
    // new file is created exclusively, so a link there is never followed and nothing but this save
    // writes into it.
    const std::wstring temp = windowsPath(target + QStringLiteral(".new~"));
    int deleteError = ::DeleteFileW(temp.c_str()) ? 0 : lastErrno();
    const HANDLE handle =
        ::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        int failure = lastErrno();
        // Something that cannot be removed stands there (a folder, which Windows answers with
        // "access denied" both to the removal and to the new file): say why it stayed.
        const DWORD standing = ::GetFileAttributesW(temp.c_str());
        if (standing != INVALID_FILE_ATTRIBUTES) {
            if (standing & FILE_ATTRIBUTE_DIRECTORY)
                deleteError = EISDIR;
            return FileResult::failure(deleteError != 0 && deleteError != ENOENT ? deleteError : failure);
        }
        // A writable file in a folder that is not: the only way to save it is in place.
        if (mayWriteInPlace && existed && failure == EACCES) {
            // First a copy of the old file where it is safe: a save torn half-way can be undone
            // from it. Without a copy, no write in place.
            int copyError = 0;
            const QString copy = keepCopyBeforeWritingInPlace(target, copyError);
            if (copy.isEmpty())
                return FileResult::failure(copyError);
            FileResult written = writeInPlace(target, produce);
            if (written.ok) {
                dropKeptCopy(copy);
                written.savedInPlace = true;
            } else {
                written.inPlaceCopy = copy;
            }
            return written;
        }
        return FileResult::failure(failure);
    }
    HandleCloser closer(handle);

    const auto fail = [&](int failure) {
        ::CloseHandle(closer.release());
        ::DeleteFileW(temp.c_str());
        return FileResult::failure(failure);
    };

    int writeError = 0;
    const int produceError = produce(handleWriter(handle, writeError));
    if (writeError != 0 || produceError != 0)
        return fail(writeError != 0 ? writeError : produceError);
    if (!::FlushFileBuffers(handle))
        return fail(lastErrno());
    if (!::CloseHandle(closer.release())) {
        const int failure = lastErrno();
        ::DeleteFileW(temp.c_str());
        return FileResult::failure(failure);
    }
    if (existed) {
        constexpr DWORD Kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                               FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
        if ((attributes & Kept) != 0)
            ::SetFileAttributesW(temp.c_str(), attributes & Kept);
    }
    // One step that either leaves the old file or puts the new one in its place, on disk before
    // it returns (write-through), so there is no folder to flush afterwards.
    const DWORD moveError = retryWhileHeld([&] {
        return ::MoveFileExW(temp.c_str(), targetPath.c_str(),
                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    });
    if (moveError != 0) {
        ::DeleteFileW(temp.c_str());
        return FileResult::failure(errnoOfWindowsError(moveError));
    }
    return {};
}

} // namespace

#endif
