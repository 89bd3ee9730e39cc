#pragma once

#include "delivery/NumberEntryEngine.h"
#include "platform/ClipboardService.h"
#include "platform/InputPlatform.h"
#include "platform/ModifierTap.h"
#include "platform/ManualClock.h"

#include <functional>
#include <optional>
#include <vector>

class Clock;
class Delivery;
class Reporter;
struct Settings;
struct TextTables;

// The number entry typed into any program after a tap of AltGr (or of Ctrl and Alt together),
// and the paste that follows it.
//
// The entry starts the moment the tap's key event arrives. It takes the whole keyboard (an active
// grab), so the keys typed next reach the entry and none the editor, which keeps the focus;
// nothing is clicked and the pointer never moves. Keys during an entry:
// - digits of the main keyboard build the number: two are delivered at once, one when the entry's
//   delay has run out or on Enter;
// - Escape ends the entry; a pointer button, the wheel, or the editor losing the focus end it too;
// - modifiers (Shift, Ctrl, Alt, AltGr) and auto-repeats change nothing;
// - any other key ends the entry and is passed on to the editor as typed, with a digit typed
//   before it, so a stray tap never costs a keystroke. Keys passed on are sent once every one of
//   them is up again (a key sent while still held would count as held, not typed); until then
//   the keyboard stays taken.
// A delivered snippet goes to the CLIPBOARD and the PRIMARY selection, and the paste keys go to
// the window that had the focus at the tap if it still has it. A rejected number (0 without a
// selected line, 52 to 99) pastes nothing. With the "RestoreClipboard" setting, both get back
// what they held once the editor has fetched the snippet.
// Where the keyboard cannot be had (another program holds it: an open menu), no entry starts and
// the keys stay with that program; one information line says so.
class AltGrEntry {
public:
    // With the "RestoreClipboard" setting on, how long the clipboard waits for the editor to fetch
    // the snippet before it is put back.
    static constexpr int RestoreWaitMilliseconds = 500;

    AltGrEntry(InputPlatform& input, Delivery& delivery, Reporter& reporter, const TextTables& texts,
               const Settings& settings, const Clock& clock);
    ~AltGrEntry();
    AltGrEntry(const AltGrEntry&) = delete;
    AltGrEntry& operator=(const AltGrEntry&) = delete;

    // The tick's part, while the "AltGr" option is on or an entry runs: the keys not yet taken,
    // then the entry's deadline and, while the keyboard is held, whether the editor still has the
    // focus. `ownWindow` is the program's main window. Does nothing at all where global keys
    // cannot be read.
    void RunAltGrSteps(quint64 tick, WindowId ownWindow);
    // Keys arrived between two ticks: acted on at once, while the "AltGr" option is on or an
    // entry runs.
    void KeysArrived();
    // Starts an entry as a tap does (quillbox --entry), whether or not the "AltGr" option watches
    // for taps; nothing while one runs.
    void StartEntryNow();

    // Whether an entry runs now.
    bool entryRunning() const { return m_engine.running(); }
    // Told when an entry starts or ends, for the window's mark.
    void setRunningObserver(std::function<void(bool running)> observer)
    {
        m_runningObserver = std::move(observer);
    }
    // The "AltGr" option was switched (the caller keeps the setting). Off: an entry in progress is
    // ended and the keyboard is given back. On: keys
    // typed while it was off are forgotten; where global keys cannot be read one info line gives
    // the platform's reason.
    void AltGrOptionChanged(bool on);

    const NumberEntry& entry() const { return m_engine.entry(); }

private:
    // How the running entry holds the keyboard.
    enum class Hold { None, Grab };

    void takeEvents(std::vector<KeyEvent> events);
    void startEntry();
    // A key that is no part of the number (EntryEnd::OtherKey) is passed on to the editor.
    std::optional<EntryEnd> takeEntryKey(const KeyEvent& event);
    void endEntry(EntryEnd how);
    bool editorStillFocused();
    void passOnFrom(const KeyEvent& event);
    bool passedOnKeyDown() const;
    void finishDraining();
    void setRunning(bool running);
    QString unavailableLine() const;

    InputPlatform& m_input;
    Delivery& m_delivery;
    Reporter& m_reporter;
    const TextTables& m_texts;
    const Settings& m_settings;
    const Clock& m_clock;

    quint64 m_tick = 0;
    WindowId m_ownWindow = 0;
    ManualClock m_ticks; // the window's tick as time: TickMilliseconds a tick
    NumberEntryEngine m_engine;
    ModifierGesture m_gesture;
    Hold m_hold = Hold::None;
    WindowId m_editor = 0;          // the window that had the focus at the tap (0: none of another program)
    std::vector<KeyEvent> m_passOn; // typed while the keyboard was held, for the editor
    std::vector<KeyEvent> m_heldModifiers; // pressed during the entry and not yet released
    // The first digit's press (and release): the editor's, if no number follows.
    std::vector<KeyEvent> m_firstDigit;
    ClipboardContents m_restore; // the user's clipboard, to put back after the paste
    // After an entry, the keyboard stays taken until the keys passed on are up (or a while passed).
    static constexpr quint64 DrainTicks = 2;
    bool m_draining = false;
    bool m_drainPaste = false;
    int m_drainCaretLeft = 0; // Left presses after the paste ("@@cursor@@")
    quint64 m_drainUntil = 0;
    std::function<void(bool)> m_runningObserver;
};
