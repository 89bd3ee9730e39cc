#pragma once

#include "delivery/NumberEntryEngine.h"
#include "platform/InputPlatform.h"

#include <functional>
#include <memory>

class Delivery;
class MonotonicClock;
class Timer;
class Reporter;
struct Settings;
struct TextTables;

// The number entry of a session whose keys the program cannot see in other programs' windows (a
// Wayland session): `quillbox --entry`, run by the desktop's shortcut, opens a small entry window,
// which the desktop gives the focus because the user's own key started it.
//
// Keys in the entry window: digits of the main keyboard build the number, two are delivered at
// once, one when the entry's delay has run out or on Enter; Escape, any other key, or the window
// losing the focus end the entry with nothing delivered. Modifiers change nothing.
// Either way the window closes, so the desktop gives the focus back to the editor. A delivered
// snippet goes to the clipboard and the primary selection, then, once none of the program's
// windows has the focus any more, the paste keys go to the editor. Where no paste keys can be
// sent, or only X11 ones and the editor is a native Wayland program, the snippet waits on the
// clipboard and one line says so; another line says so when the focus does not come back to
// another window within the wait.
class OwnWindowEntry {
public:
    // How long the paste waits for the focus to leave the entry window.
    static constexpr int FocusWaitMilliseconds = 1500;
    // How often it looks.
    static constexpr int FocusPollMilliseconds = 5;
    // How long the entry window stays open after the snippet went on the clipboard.
    static constexpr int SelectionHandOverMilliseconds = 30;

    // Every delay runs on `clock`: the event loop's, or one a test moves by hand.
    OwnWindowEntry(InputPlatform& input, Delivery& delivery, Reporter& reporter, const TextTables& texts,
                   const Settings& settings, MonotonicClock& clock);
    ~OwnWindowEntry();
    OwnWindowEntry(const OwnWindowEntry&) = delete;
    OwnWindowEntry& operator=(const OwnWindowEntry&) = delete;

    // Starts an entry (the window opens); one already running starts over.
    void Start();
    // A key pressed in the entry window, as a virtual key (VirtualKeys.h).
    void KeyDown(int virtualKey);
    // The entry window lost the focus while the entry ran: it ends, nothing delivered.
    void FocusLost();

    bool running() const { return m_engine.running(); }
    const NumberEntry& entry() const { return m_engine.entry(); }
    // Whether a paste waits for the focus to leave the program's windows.
    bool pasteWaiting() const;

    // Told whenever the entry starts, takes a digit or ends (phase None: the window closes).
    void setChangeObserver(std::function<void(const NumberEntry&)> observer)
    {
        m_observer = std::move(observer);
    }

private:
    void finish(bool deliver);
    void closeWindow();
    void lookForEditor();
    void changed();

    InputPlatform& m_input;
    Delivery& m_delivery;
    Reporter& m_reporter;
    const TextTables& m_texts;
    MonotonicClock& m_clock;
    NumberEntryEngine m_engine;
    std::unique_ptr<Timer> m_closing;
    std::unique_ptr<Timer> m_focusWait;
    qint64 m_focusDeadline = 0; // on m_clock
    int m_caretLeft = 0;        // Left presses after the paste keys ("@@cursor@@")
    std::function<void(const NumberEntry&)> m_observer;
};
