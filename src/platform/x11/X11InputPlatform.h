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
// - windows: the window manager's _NET_ACTIVE_WINDOW, _NET_FRAME_EXTENTS and _NET_WM_PID;
// - synthesised input: XTEST.
// A window that vanishes between two calls is an answer (nullopt, 0, false), never an error.
class X11InputPlatform final : public InputPlatform {
public:
    enum class KeySource { RawEvents, PollKeymap };

    struct OpenResult {
        std::unique_ptr<X11InputPlatform> platform; // null on failure
        QString failure;                            // one line for the user; empty on success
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

    // Down now (0x8000) and pressed since the last query of this key (0x0001), then clears the
    // latter. Known keys: Shift, Ctrl, Alt, Insert and the digit row 0x30..0x39 (a digit on either
    // Shift level counts, keypad digits never do); every other key answers 0.
    unsigned asyncKeyState(int virtualKey) override;
    // Raw key events in order, each with the virtual key its key's first level names (Ctrl,
    // Alt, AltGr for ISO_Level3_Shift or Mode_switch, Shift, Insert), a digit-row key as its
    // digit, every other key as vk::OtherKey; the keycode as the physical key. Repeats of a held
    // key are flagged. Without raw events: the changes seen by polling the keymap, so quick taps
    // are missing.
    std::vector<KeyEvent> takeKeyEvents() override;

    // The window manager's active client window; 0 when there is none, when it no longer exists, or
    // without an EWMH window manager.
    WindowId foregroundWindow() override;
    // True for a window registered with addOwnWindow and for one whose _NET_WM_PID is this
    // process; false for 0 and for a vanished window.
    bool isOwnWindow(WindowId window) override;
    // X11 has no input queues to join: succeeds and does nothing.
    bool attachInput(WindowId window, bool attach) override;
    // Gives the window the keyboard focus; 0 and a vanished or unmapped window are ignored.
    void setFocus(WindowId window) override;
    // Asks the window manager to activate the window, as a pager does (_NET_ACTIVE_WINDOW with
    // the server's current time), and answers the window that was active before (0 when none).
    // 0 asks for nothing. The change itself happens asynchronously.
    WindowId setActiveWindow(WindowId window) override;
    // The frame rectangle, window manager decorations included (right and bottom exclusive);
    // nullopt for 0 and for a vanished window.
    std::optional<ScreenRect> windowRect(WindowId window) override;

    // The pointer position in screen pixels; (0, 0) if it cannot be read.
    QPoint cursorPos() override;
    // Moves the pointer as the user would (XTEST).
    void setCursorPos(QPoint point) override;
    // Presses or releases the left button where the pointer is.
    void sendLeftButton(bool down) override;
    // Presses or releases the key for Shift, Ctrl, Alt, Insert or a digit row key (the key, not a
    // character: a digit that needs Shift on this layout gets no Shift added). Others: nothing.
    void sendKey(int virtualKey, bool down) override;

    // Counts a window as this program's even without a matching _NET_WM_PID. 0 is ignored.
    void addOwnWindow(WindowId window);
    // Where key state comes from on this display.
    KeySource keySource() const;

private:
    struct State;
    explicit X11InputPlatform(std::unique_ptr<State> state);

    std::unique_ptr<State> m_state;
};
