#pragma once

#include "platform/InputPlatform.h"

#include <QObject>
#include <QSet>
#include <QStringList>

// Scripted keys and windows. Every action is recorded as a readable line: "activate 7",
// "click 401,301", "paste keys".
//
// Activation runs as a window manager runs it: asynchronously. A requested window comes to the
// front on the next turn of the event loop, and its `done` follows; a test can hold the requests
// back (holdActivations) and let them go (finishActivations), or have them refused
// (activationRefused: the window never comes, and `done` learns so once its time is up).
class FakeInputPlatform final : public InputPlatform {
public:
    bool available() const override { return isAvailable; }
    UnavailableReason unavailableReason() const override
    {
        return isAvailable ? UnavailableReason{} : reason;
    }
    bool seesKeysOfEveryWindow() const override { return isAvailable && seesEveryWindow; }
    PasteWay pasteWay() const override { return isAvailable ? paste : PasteWay::None; }

    std::vector<KeyEvent> takeKeyEvents() override;
    void setKeyListener(std::function<void()> arrived) override { m_listener = std::move(arrived); }
    bool grabKeyboard() override;
    std::vector<KeyEvent> releaseKeyboard() override;
    void replayKey(const KeyEvent& event) override;
    WindowId focusedWindow() override { return foreground; }
    bool isOwnWindow(WindowId window) override
    {
        return window != 0 && (window == ownWindow || otherOwnWindows.contains(window));
    }
    bool focusInTransit() override { return inTransit; }
    bool windowExists(WindowId window) override
    {
        return window != 0 && (windows.contains(window) || isOwnWindow(window));
    }
    void activate(WindowId window, int timeoutMs = 0, ActivationDone done = {}) override;
    void sendPasteKeys() override;
    // Recorded as "caret left N".
    void sendCaretLeft(int presses) override;
    void whenSelectionFetched(WindowId window, int timeoutMs, FetchDone done) override;
    // Ends every wait for a fetch: the editor fetched the selection (true), or the time is up.
    void selectionFetched(bool fetched);

    // Test controls. Each key goes into the key history, with the virtual key as the physical key.
    void press(int virtualKey);   // goes down
    void release(int virtualKey); // goes up
    void tap(int virtualKey);     // pressed and released
    void repeat(int virtualKey);  // a held key's auto-repeat: no new press
    void click();                 // a pointer button
    // Tells the listener that keys arrived, as the event loop does when they come.
    void keysArrived()
    {
        if (m_listener && !m_history.empty())
            m_listener();
    }
    void addWindow(WindowId window) { windows.insert(window); }
    void closeWindow(WindowId window);
    // Brings every held request's window to the front now, each followed by its `done`.
    void finishActivations();
    // Ends every waiting request now as when its time is up: the window did not come.
    void expireActivations();
    // Requests not yet granted (held, refused, or not yet reached by the event loop).
    int pendingActivations() const { return int(m_pending.size()); }

    bool isAvailable = true;
    UnavailableReason reason{Unavailability::Unknown, {}};
    WindowId foreground = 0;
    bool inTransit = false; // the window manager hands the focus over: no window named active yet
    WindowId ownWindow = 0;
    QSet<WindowId> otherOwnWindows; // the program's further windows (an entry window, say)
    bool seesEveryWindow = true;    // false: a Wayland session
    PasteWay paste = PasteWay::X11Keys;
    QSet<WindowId> windows;
    bool holdActivations = false;
    bool activationRefused = false;
    bool grabRefused = false; // another program holds the keyboard
    bool grabbed = false;
    QStringList calls;

private:
    struct Pending {
        int id;
        WindowId window;
        ActivationDone done;
    };
    // The requests waiting now: granting or ending one may add or end others.
    std::vector<int> pendingIds() const;
    void grant(int id);
    void end(int id, bool inFront);

    std::vector<KeyEvent> m_history;
    std::vector<FetchDone> m_fetchWaits;
    std::function<void()> m_listener;
    std::vector<Pending> m_pending;
    int m_nextId = 1;
    QObject m_context; // the timers die with the fake
};
