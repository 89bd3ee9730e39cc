/*
 * Implements the file-system calls of SystemFiles.h on the wide-character Windows API. Paths go
 * through windowsPath before they reach the system, and makeFolder turns the system's error code
 * into an errno, so callers handle the same numbers as on Linux. No state is kept between calls.
 */
#ifdef _WIN32

#include "common/SystemFiles.h"

#include <QDir>

#include <cerrno>
#include <cstring>
#include <windows.h>

std::wstring windowsPath(const QString& path)
{
    QString native = QDir::toNativeSeparators(path);
    // A path that already carries a "\\?\" or "\\.\" prefix goes through unchanged; a second
    // prefix would make it invalid.
    if (native.startsWith(QLatin1String("\\\\?\\")) || native.startsWith(QLatin1String("\\\\.\\")))
        return native.toStdWString();
    // The plain calls take up to MAX_PATH - 1 characters, and a folder's name must leave room for
    // an 8.3 name below it; beyond that only the prefixed form, which must be absolute and clean.
    if (native.size() >= MAX_PATH - 12) {
        // Reached from 248 characters on (260 - 12). Windows does not resolve "." or ".." or
        // convert "/" behind the prefix, so that has to happen here first.
        native = QDir::toNativeSeparators(QDir::cleanPath(QDir(path).absolutePath()));
        // A network path swaps its two leading backslashes for the UNC form: "\\server\share"
        // becomes "\\?\UNC\server\share", while "C:\a" becomes "\\?\C:\a".
        if (native.startsWith(QLatin1String("\\\\")))
            native = QStringLiteral("\\\\?\\UNC\\") + native.mid(2);
        else if (native.size() >= 2 && native.at(1) == QLatin1Char(':'))
            native = QStringLiteral("\\\\?\\") + native;
    }
    return native.toStdWString();
}

int errnoOfWindowsError(unsigned long error)
{
    switch (error) {
    case ERROR_SUCCESS:
        return 0;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_PRIVILEGE_NOT_HELD:
        return EACCES;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
        return EBUSY;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    case ERROR_INVALID_NAME:
    case ERROR_DIRECTORY:
        return EINVAL;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    case ERROR_TOO_MANY_OPEN_FILES:
        return EMFILE;
    case ERROR_NOT_SAME_DEVICE:
        return EXDEV;
    case ERROR_DIR_NOT_EMPTY:
        return ENOTEMPTY;
    default:
        return EIO;
    }
}

int makeFolder(const QString& path)
{
    // The temporary wide string lives until the end of the full expression, so the pointer stays
    // valid during the call.
    return ::CreateDirectoryW(windowsPath(path).c_str(), nullptr) ? 0 : errnoOfWindowsError(::GetLastError());
}

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

bool removeFile(const QString& path)
{
    return ::DeleteFileW(windowsPath(path).c_str()) != 0;
}

QStringList regularFilesEndingIn(const QString& folder, const QString& suffix)
{
    QStringList names;
    WIN32_FIND_DATAW found{};
    // Every name, filtered here: the pattern "*.txt" would also match a longer ending through a
    // file's short 8.3 name.
    const std::wstring pattern = windowsPath(folder + QStringLiteral("/*"));
    // FindExInfoBasic leaves out the short 8.3 names, which are not used here.
    const HANDLE search =
        ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    // The opening call has already delivered the first entry, so it is examined before
    // FindNextFileW overwrites found.
    do {
        const QString name = QString::fromWCharArray(found.cFileName);
        // With the suffix ".txt", "A.TXT" passes, but a file named just ".txt" does not.
        if (name.size() <= suffix.size() || !name.endsWith(suffix, Qt::CaseInsensitive))
            continue;
        if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE))
            continue;
        names.append(name);
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return names;
}

#endif
