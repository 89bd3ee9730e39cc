#include "platform/windows/WindowsDesktopService.h"

#include <QDir>
#include <QFileInfo>

#include <windows.h>
#include <shellapi.h>
#include <shlwapi.h>

#include <iterator>
#include <optional>

namespace {

const wchar_t* wide(const QString& text)
{
    return reinterpret_cast<const wchar_t*>(text.utf16());
}

// Runs the shell's "open" on `file` (with `parameters` for a program), and says what happened.
OpenResult shellOpen(const QString& file, const QString& parameters = QString())
{
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    info.lpFile = wide(file);
    info.lpParameters = parameters.isEmpty() ? nullptr : wide(parameters);
    info.nShow = SW_SHOWNORMAL;
    if (ShellExecuteExW(&info))
        return OpenResult::Opened;
    // Without SEE_MASK_FLAG_NO_UI's dialog, the result is in hInstApp as ShellExecute's code.
    const auto code = reinterpret_cast<INT_PTR>(info.hInstApp);
    if (code > 32 || code <= 0) {
        switch (GetLastError()) {
        case ERROR_FILE_NOT_FOUND:
            return OpenResult::FileNotFound;
        case ERROR_PATH_NOT_FOUND:
            return OpenResult::PathNotFound;
        case ERROR_ACCESS_DENIED:
            return OpenResult::AccessDenied;
        case ERROR_NO_ASSOCIATION:
            return OpenResult::NoHandler;
        case ERROR_NOT_ENOUGH_MEMORY:
            return OpenResult::OutOfMemory;
        case ERROR_SHARING_VIOLATION:
            return OpenResult::SharingViolation;
        case ERROR_DLL_NOT_FOUND:
            return OpenResult::LibraryMissing;
        default:
            return OpenResult::Unknown;
        }
    }
    return OpenResultOfShellCode(code);
}

// Where the path is missing, in the terms of the error texts: a missing document in an
// existing folder is "file not found"; a missing folder, or a document in one, "path not found".
std::optional<OpenResult> missing(const QString& path)
{
    const QFileInfo info(path);
    if (info.exists())
        return std::nullopt;
    const bool wantsFolder = path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\'));
    if (wantsFolder || !QFileInfo(info.absolutePath()).isDir())
        return OpenResult::PathNotFound;
    return OpenResult::FileNotFound;
}

} // namespace

OpenResult WindowsDesktopService::openPath(const QString& path, LateFailure failedLater)
{
    (void)failedLater;
    if (const auto gone = missing(path))
        return *gone;
    return shellOpen(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
}

OpenResult WindowsDesktopService::openInWebBrowser(const QString& path, LateFailure failedLater)
{
    (void)failedLater;
    if (const auto gone = missing(path))
        return *gone;
    // The browser is the program registered for http; the file goes to it as its argument.
    wchar_t browser[MAX_PATH * 2];
    DWORD size = DWORD(std::size(browser));
    if (FAILED(AssocQueryStringW(ASSOCF_NONE, ASSOCSTR_EXECUTABLE, L"http", L"open", browser, &size)))
        return OpenResult::NoHandler;
    const QString argument = QLatin1Char('"') + QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()) +
                             QLatin1Char('"');
    return shellOpen(QString::fromWCharArray(browser), argument);
}
