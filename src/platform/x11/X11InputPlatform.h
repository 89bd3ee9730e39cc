#pragma once

#include "platform/InputPlatform.h"

#include <QString>

#include <memory>

// The real backend on an X11 display, on connections of its own (never the toolkit's):
// - keys: raw key events of every window, read on a second connection and drained without
//   blocking on each query; without XInput2 the keymap is polled instead, which misses taps
//   that start and end between two queries;
// - AltGr (ISO_Level3_Shift or Mode_switch, on whichever keys the mapping puts them) counts as
//   both Ctrl and Alt, as the program expects from AltGr;
// - windows: the window manager's _NET_ACTIVE_WINDOW and _NET_WM_PID;
// - synthesised input: XTEST.
// A window that vanishes between two calls is an answer (nullopt, 0, false), never an error.
class X11InputPlatform final : public InputPlatform {
public:
    enum class KeySource { RawEvents, PollKeymap };

    struct OpenResult {
        std::unique_ptr<X11InputPlatform> platform; // null on failure
        UnavailableReason failure;                  // why not; None on success
    };

    // Opens the display named by DISPLAY twice. Fails when DISPLAY is unset or empty, the display
    // cannot be opened, or it lacks XTEST. Keys come from raw events when the server offers
    // XInput2 and `preferred` is RawEvents, otherwise from polling the keymap.
    static OpenResult open(KeySource preferred = KeySource::RawEvents);
    ~X11InputPlatform() override;
    X11InputPlatform(const X11InputPlatform&) = delete;
    X11InputPlatform& operator=(const X11InputPlatform&) = delete;

    // Always true: an X11InputPlatform exists only on an open display.
    bool available() const override { return true; }

    // Raw key events in order, each with the virtual key its key's first level names (Ctrl,
    // Alt, AltGr for ISO_Level3_Shift or Mode_switch, Shift, Insert), a digit-row key as its
    // digit, every other key as vk::OtherKey; the keycode as the physical key. Repeats of a held
    // key are flagged. Without raw events: the changes seen by polling the keymap, so quick taps
    // are missing.
    std::vector<KeyEvent> takeKeyEvents() override;
    // Told as raw events arrive on the backend's own connection (pointer buttons included).
    void setKeyListener(std::function<void()> arrived) override;
    // Holds the keyboard. False when another program holds it. A key typed on a keyboard of its
    // own (not through XTEST) has its keyboards held one by one, so the keys this backend sends
    // through XTEST still reach the focused window; otherwise the whole keyboard is grabbed.
    bool grabKeyboard() override;
    std::vector<KeyEvent> releaseKeyboard() override;
    // With the keyboards held one by one: the paste keys and the kept keys go to the focused
    // window while the keyboards are still held, the keys wait for the window to fetch the pasted
    // selection (half a second at most), and keys typed meanwhile follow them in order before the
    // keyboards go. Otherwise as the interface says.
    void handBackKeyboard(std::vector<KeyEvent> keys, bool paste) override;
    // The physical key again, through XTEST.
    void replayKey(const KeyEvent& event) override;

    // The window manager's active client window; 0 when there is none, when it no longer exists, or
    // without an EWMH window manager.
    WindowId focusedWindow() override;
    // True for a window registered with addOwnWindow and for one whose _NET_WM_PID is this
    // process; false for 0 and for a vanished window.
    bool isOwnWindow(WindowId window) override;
    bool focusInTransit() override;
    bool windowExists(WindowId window) override;
    // Asks the window manager to activate the window, as a pager does (_NET_ACTIVE_WINDOW with
    // the server's current time); `done` learns the outcome by looking at _NET_ACTIVE_WINDOW
    // every 20 ms.
    void activate(WindowId window, int timeoutMs = 0, ActivationDone done = {}) override;
    // Shift+Insert through XTEST, on the keys the current mapping puts them on.
    void sendPasteKeys() override;
    // XTEST presses of Left; during a hand-back, sent right before the keys handed back.
    void sendCaretLeft(int presses) override;
    // Told by the toolkit's connection, which owns the selections: a request from any window of
    // the program that made `window` counts.
    void whenSelectionFetched(WindowId window, int timeoutMs, FetchDone done) override;

    // Counts a window as this program's even without a matching _NET_WM_PID. 0 is ignored.
    void addOwnWindow(WindowId window);
    // Where key state comes from on this display.
    KeySource keySource() const;

private:
    struct State;
    explicit X11InputPlatform(std::unique_ptr<State> state);

    std::unique_ptr<State> m_state;
};
