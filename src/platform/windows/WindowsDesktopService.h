#pragma once

#include "platform/DesktopService.h"

// Opens documents and folders with the handler the Windows shell has for them (ShellExecuteExW,
// no command shell in between). The shell answers at once; a handler that fails after it started
// reports nothing here, so failedLater is never called.
class WindowsDesktopService final : public DesktopService {
public:
    OpenResult openPath(const QString& path, LateFailure failedLater = {}) override;
    // The handler of the "http" protocol (the user's default browser), given the file's path.
    OpenResult openInWebBrowser(const QString& path, LateFailure failedLater = {}) override;
};
