#pragma once

#include "common/ScreenRect.h"
#include <QPoint>
#include <QString>
#include <optional>
#include <vector>

// A top-level window of any application; 0 is "none".
using WindowId = unsigned long long;

// One press or release of a physical key, as the keyboard reported it.
struct KeyEvent {
    int virtualKey = 0;      // see VirtualKeys.h; vk::OtherKey for a key the program has no name for
    bool down = false;       // pressed (true) or released
    bool autoRepeat = false; // a held key's repeated press: no new press
    unsigned key = 0;        // which physical key, to pair a release with its press
};

// Global keyboard state, other applications' windows and synthesised input.
// Everything here may fail quietly: a vanished window is an answer, never a crash.
class InputPlatform {
public:
    virtual ~InputPlatform() = default;

    // False when this session offers no global keys or synthesised input (no X display, say).
    virtual bool available() const = 0;
    // Why it is not available, in one line for the user; empty when it is.
    virtual QString unavailableReason() const { return {}; }

    // Bit 0x8000: the key is down now; bit 0x0001: it was pressed since the last query of this key.
    virtual unsigned asyncKeyState(int virtualKey) = 0;
    // Every key press and release of the whole session since the last call, oldest first, then
    // forgets them. Where presses cannot be seen one by one this answers what it can (at worst
    // nothing). A long-unasked history keeps only its most recent events.
    virtual std::vector<KeyEvent> takeKeyEvents() { return {}; }

    virtual WindowId foregroundWindow() = 0;
    // Whether the window belongs to this program.
    virtual bool isOwnWindow(WindowId window) = 0;
    // Joins this program's input with the window's owner for a focus change; true on success.
    virtual bool attachInput(WindowId window, bool attach) = 0;
    virtual void setFocus(WindowId window) = 0;
    // Activates the window and answers the window that was active before (0 when unknown).
    virtual WindowId setActiveWindow(WindowId window) = 0;
    // The window's frame rectangle on the screen; nullopt when it no longer exists.
    virtual std::optional<ScreenRect> windowRect(WindowId window) = 0;

    virtual QPoint cursorPos() = 0;
    virtual void setCursorPos(QPoint point) = 0;
    virtual void sendLeftButton(bool down) = 0;
    virtual void sendKey(int virtualKey, bool down) = 0;
};
