#include "program/DesktopSession.h"

#include "platform/InputPlatform.h"
#include "platform/windows/WindowsDesktopService.h"
#include "platform/windows/WindowsInputPlatform.h"
#include "texts/Reporter.h"

#include <windows.h>

namespace {

class WindowsDesktopSession final : public DesktopSession {
public:
    explicit WindowsDesktopSession(std::unique_ptr<InputPlatform> input) : DesktopSession(std::move(input)) {}

    // Windows asks nothing of the program at start: the hooks see every window's keys, and
    // SendInput reaches every window that does not run elevated.
    void start(Parts parts) override
    {
        if (const auto line = SessionNotice(false, m_input->seesKeysOfEveryWindow(), m_input->pasteWay()))
            parts.reporter.AppendInfoLine(parts.reporter.notice(*line));
    }
};

} // namespace

// Windows has one display system, always there once the user is logged on.
int DesktopSession::prepareDisplay(const SplitArguments& split, int argc, char** argv, QString& startUpInfoLine)
{
    (void)split;
    (void)argc;
    (void)argv;
    startUpInfoLine.clear();
    return -1;
}

// A program started from the Start menu or a shortcut key has no console: a message box says it.
void DesktopSession::tell(const QString& text)
{
    SayOnStandardError(text);
    MessageBoxW(nullptr, reinterpret_cast<const wchar_t*>(text.utf16()), L"Quillbox",
                MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND);
}

std::unique_ptr<DesktopSession> DesktopSession::open()
{
    return std::make_unique<WindowsDesktopSession>(createWindowsInputPlatform());
}

std::unique_ptr<DesktopService> DesktopSession::documentOpener()
{
    return std::make_unique<WindowsDesktopService>();
}
