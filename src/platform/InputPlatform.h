#pragma once

#include <QString>

#include <functional>
#include <vector>

// A top-level window of any application; 0 is "none".
using WindowId = unsigned long long;

// One press or release of a physical key, as the keyboard reported it; or a press of a pointer
// button (vk::PointerButton, the wheel's steps included), which has no release here.
struct KeyEvent {
    int virtualKey = 0;      // see VirtualKeys.h; vk::OtherKey for a key the program has no name for
    bool down = false;       // pressed (true) or released
    bool autoRepeat = false; // a held key's repeated press: no new press
    unsigned key = 0;        // which physical key, to pair a release with its press and to send it again
    unsigned long time = 0;  // when, in the display's milliseconds (0: not known)
    bool held = false;       // typed while the keyboard was held: it reached no window
};

// The keys to send so that a window sees `events` as typed: a release only after its press (the
// others ended a press the window never saw), no auto-repeats and no pointer buttons, and every
// press released by the end, so no key is left down.
std::vector<KeyEvent> keysAsTyped(const std::vector<KeyEvent>& events);

// keysAsTyped for keys that come in several batches: a release sent in a later batch pairs with
// its press sent in an earlier one.
class TypedKeys {
public:
    // What of `events` to send now.
    std::vector<KeyEvent> take(const std::vector<KeyEvent>& events);
    // The releases of every key sent down and not yet up.
    std::vector<KeyEvent> finish();

private:
    std::vector<KeyEvent> m_down;
};

// Why a session offers no global keys or synthesised input; the program words it for the user.
enum class Unavailability {
    None,
    Unknown,
    NoX11Display,
    WaylandWithoutX,
    DisplayCannotBeOpened, // detail: the display's name
    DisplayLacksXTest,
    NotX11, // detail: the display system
};
struct UnavailableReason {
    Unavailability why = Unavailability::None;
    QString detail;
};

// How the paste keys reach the window that has the focus.
enum class PasteWay {
    None,            // not at all: the snippet waits on the clipboard
    X11Keys,         // synthesised X11 key events: X11 programs only
    VirtualKeyboard, // the compositor's virtual keyboard: every program of the session
    RemoteDesktop,   // the desktop's remote-desktop permission (a portal): every program of the session
    SendInput,       // Windows' SendInput: every program of the desktop that does not run elevated
};

// What the program asks of the desktop beyond its own window: the keys typed anywhere, which
// window has the focus, bringing a window to the front, and the paste into it.
// Everything here may fail quietly: a vanished window is an answer, never a crash.
class InputPlatform {
public:
    // Runs once, from the event loop: true when the window came to the front with the focus,
    // false when it did not within the time given or vanished meanwhile.
    using ActivationDone = std::function<void(bool inFront)>;

    virtual ~InputPlatform() = default;

    // False when this session offers no global keys or synthesised input (no X display, say).
    virtual bool available() const = 0;
    // Why it is not available; None when it is.
    virtual UnavailableReason unavailableReason() const { return {}; }

    // Whether the key history sees the keys typed into every window of the session, so a tap can
    // be recognised and the keyboard taken anywhere. False in a Wayland session, where keys typed
    // into native Wayland programs never reach us: an entry there needs a window of its own.
    virtual bool seesKeysOfEveryWindow() const { return available(); }
    // How sendPasteKeys reaches the focused window.
    virtual PasteWay pasteWay() const { return available() ? PasteWay::X11Keys : PasteWay::None; }

    // The key history: every key press and release of the whole session since the last look,
    // oldest first, then forgets them. Where presses cannot be seen one by one this answers what
    // it can (at worst nothing). A long-unasked history keeps only its most recent events.
    virtual std::vector<KeyEvent> takeKeyEvents() = 0;
    // Called from the event loop as soon as new events reached the key history, so a gesture is
    // acted on when it happens rather than at the next look. Empty: nobody is told.
    virtual void setKeyListener(std::function<void()> arrived) { (void)arrived; }

    // Whether a tap may start an entry from now on (the "AltGr" option). A backend that decides
    // inside its own key hook whether to keep the keys that follow a tap from the focused window is
    // told here; the others look at the keys only when asked and ignore it.
    virtual void setTapMayStartEntry(bool may) { (void)may; }

    // Takes the whole keyboard (an active grab): from now on every key reaches the key history
    // and none the window that has the focus, which keeps it. False when the keyboard cannot be
    // had (another program holds it, an open menu for instance).
    virtual bool grabKeyboard() { return false; }
    // Gives the keyboard back to the focused window. Answers the keys typed while it was held that
    // the key history has not handed out yet, and takes them out of it: none of them reached any
    // window. Keys typed after the release stay in the history (the focused window has them).
    virtual std::vector<KeyEvent> releaseKeyboard() { return {}; }
    // Sends a key of the history again, as typed, to the window that has the focus.
    virtual void replayKey(const KeyEvent& event) { (void)event; }
    // Ends a hold of the keyboard: the paste keys first when `paste` is set, then `keys` and the
    // keys typed since that the key history has not handed out, to the window that has the focus,
    // as typed (see keysAsTyped), then the keyboard goes back. Where the backend can, the keys sent
    // here and the keys typed meanwhile keep their order, and they wait for the focused window to
    // fetch the pasted selection (a short while at most). Here: released first, then sent.
    virtual void handBackKeyboard(std::vector<KeyEvent> keys, bool paste);

    // The window that has the focus (the window manager's active window); 0 when none is known.
    virtual WindowId focusedWindow() = 0;
    // Whether the window belongs to this program.
    virtual bool isOwnWindow(WindowId window) = 0;
    // Whether the window still exists.
    virtual bool windowExists(WindowId window) = 0;

    // Whether the window manager is still handing the focus to a window: the keyboard's focus is
    // on a window of the session that is not named the active one yet. Keys sent now may reach no
    // window at all.
    virtual bool focusInTransit() { return false; }
    // Asks the window manager to bring the window to the front with the focus. The change is
    // asynchronous; when `done` is given it runs once, from the event loop, as soon as the window
    // has the focus or once `timeoutMs` have passed without it. 0 asks for nothing.
    virtual void activate(WindowId window, int timeoutMs = 0, ActivationDone done = {}) = 0;

    // The keys that paste the selection into the focused window (Shift+Insert).
    virtual void sendPasteKeys() = 0;
    // Moves the focused window's caret `presses` characters to the left: as many presses of the Left
    // arrow key, sent as the program's own keys, after the paste keys just sent (by sendPasteKeys
    // or handBackKeyboard). They wait for the focused window to fetch the pasted selection where
    // the backend can tell (a short while at most), so they never overtake the paste. Here: none.
    virtual void sendCaretLeft(int presses) { (void)presses; }
    // Runs `done` once, from the event loop: true a moment after the program that owns `window`
    // asked for the text of the CLIPBOARD or PRIMARY selection this program holds (the editor
    // fetching a pasted snippet), false once `timeoutMs` have passed without that. Here: false at
    // once, as nothing tells.
    using FetchDone = std::function<void(bool fetched)>;
    virtual void whenSelectionFetched(WindowId window, int timeoutMs, FetchDone done)
    {
        (void)window;
        (void)timeoutMs;
        done(false);
    }
};
