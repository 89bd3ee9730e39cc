#pragma once

#include <QString>
#include <QStringList>

// The few file-system calls the program makes beside reading and replacing files
// (UnicodeTextFile.h), each with the system's own calls: on Linux by a name's bytes, so a name
// that is not valid UTF-8 still works (FileNames.h); on Windows by the wide-character calls, so
// any name works, with the long-path prefix where a path is too long for the plain calls.

// Makes one folder (its parent must exist). 0 when it was made, else the errno of the failure:
// EEXIST when something of that name stands there already (a folder, or a file in the way).
int makeFolder(const QString& path);

// The system's words for an errno value from these calls (ENOTDIR: "Not a directory"), for messages.
// Not qt_error_string, which on Windows reads the number as a Windows error code.
QString errnoText(int error);

// Removes a file; false when there was none or it could not be removed.
bool removeFile(const QString& path);

// The names of the regular files in the folder that end in `suffix` and are longer than it,
// in the order the system delivers them. Folders (and links to them), devices and pipes are
// left out, so reading a name found here never blocks. Linux compares the suffix exactly,
// Windows regardless of case, as its file names are. Empty when the folder cannot be read.
QStringList regularFilesEndingIn(const QString& folder, const QString& suffix);

#ifdef _WIN32
#include <string>

// The path as the wide-character calls take it: native separators, absolute, and with the
// "\\?\" prefix when it is longer than the plain calls allow (260 characters).
std::wstring windowsPath(const QString& path);
// The errno that stands for a Windows error code (ERROR_FILE_NOT_FOUND: ENOENT, ERROR_ACCESS_DENIED:
// EACCES, a sharing or lock violation: EBUSY, ...); EIO for one with no closer match.
int errnoOfWindowsError(unsigned long error);
#endif
