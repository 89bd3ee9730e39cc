#ifndef _WIN32

#include "common/SystemFiles.h"

#include "common/FileNames.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <sys/stat.h>

int makeFolder(const QString& path)
{
    return ::mkdir(nativeFileName(path).constData(), 0777) == 0 ? 0 : errno;
}

QString errnoText(int error)
{
    return qt_error_string(error);
}

bool removeFile(const QString& path)
{
    return std::remove(nativeFileName(path).constData()) == 0;
}

QStringList regularFilesEndingIn(const QString& folder, const QString& suffix)
{
    // Read straight from the system rather than through QDir, which drops names that are not
    // valid UTF-8: those are kept by their bytes (FileNames.h).
    QStringList names;
    DIR* dir = ::opendir(nativeFileName(folder).constData());
    if (!dir)
        return names;
    const QByteArray ending = nativeFileName(suffix);
    const int dirFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray bytes(entry->d_name);
        if (bytes.size() <= ending.size() || !bytes.endsWith(ending))
            continue;
        struct stat st {};
        if (::fstatat(dirFd, entry->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode))
            continue;
        names.append(fileNameFromNative(bytes));
    }
    ::closedir(dir);
    return names;
}

#endif
