#pragma once

#include "program/StartUp.h"

#include <QString>

#include <functional>
#include <memory>

class DesktopService;
class InputPlatform;
class QWidget;
class Reporter;
struct Settings;

// What the program needs of the desktop it runs on: whether its display can be used at all, a way
// to tell the user something before any window exists, the input platform (the keys typed anywhere
// and the paste), and what is asked of the desktop once the settings are read. One implementation
// per kind of desktop, chosen when the program is built (Linux: X11 and Wayland; Windows); each
// chooses its backend at start.
class DesktopSession {
public:
    // What start() needs of the program.
    struct Parts {
        Settings& settings;
        Reporter& reporter;
        bool startUpInfoLineSaid = false; // a line about the display system was said at start
        QWidget* mainWindow = nullptr;
        std::function<void()> saveSettings; // writes the settings file now
        std::function<void()> startEntry;   // what a shortcut of the desktop does
    };

    // Before the application object exists: whether the display can be used, said on standard
    // error when not. May choose Qt's display system for the application made later (through the
    // environment and `argv`). -1: go on; otherwise the exit code. `startUpInfoLine`: a line for
    // the information list, empty when none.
    static int prepareDisplay(const SplitArguments& split, int argc, char** argv, QString& startUpInfoLine);
    // Said where the user sees it also without a terminal (a start from a key or the desktop's
    // menu): on standard error, and as the desktop's notification or a message box.
    static void tell(const QString& text);
    // Once the application object exists: the session's input platform. Never null.
    static std::unique_ptr<DesktopSession> open();
    // What opens documents and folders with the desktop's default handlers.
    static std::unique_ptr<DesktopService> documentOpener();

    virtual ~DesktopSession() = default;
    InputPlatform& input() { return *m_input; }
    // Asks what there is to ask of the desktop, once the settings are read, and says how this
    // session pastes.
    virtual void start(Parts parts) = 0;

protected:
    explicit DesktopSession(std::unique_ptr<InputPlatform> input) : m_input(std::move(input)) {}
    std::unique_ptr<InputPlatform> m_input;
};

// One line on standard error, at once.
void SayOnStandardError(const QString& text);
