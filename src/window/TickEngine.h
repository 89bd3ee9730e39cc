#pragma once

#include <QtGlobal>

class AltGrEntry;
class Reporter;
class WindowEntry;
struct DialogState;
struct Settings;
struct TextTables;

// Debounce of the activity lamp.
enum class LampState { Idle = 0, TurningActive = 1, TurningIdle = 2, Active = 3 };

// The window's 500 ms tick: it counts the ticks, keeps the lamp (amber while an entry waits)
// and the hover effect, and gives both number entries their turn.
class TickEngine {
public:
    TickEngine(DialogState& dialog, Reporter& reporter, const TextTables& texts, const Settings& settings,
               WindowEntry& windowEntry, AltGrEntry& altGrEntry);

    // One 500 ms tick, in its fixed order: count, activity lamp, first-tick work (start-position
    // message, then the mouse hook), hover clean-up, the AltGr steps while the option is on or
    // an entry runs, and the window entry's deadline.
    void RunTick();

    // A key press seen by the dialog or one of its controls: the window entry's, on this tick.
    // True when the entry used it up (its Enter), so it means nothing else.
    bool WindowEntryKeyDown(int virtualKey);

    quint64 TickCount() const { return m_tickCount; }
    LampState lamp() const { return m_lamp; }

private:
    void updateLamp();
    // Whether an entry (AltGr or the window's) waits for its number: the lamp shows that.
    bool entryWaits() const;
    // Paints the lamp for an entry that starts, goes on or ends, with the digit typed so far.
    void showEntry();
    void firstTick();

    DialogState& m_dialog;
    Reporter& m_reporter;
    const TextTables& m_texts;
    const Settings& m_settings;
    WindowEntry& m_windowEntry;
    AltGrEntry& m_altGrEntry;

    quint64 m_tickCount = 0;
    LampState m_lamp = LampState::Idle;
    bool m_mouseHookInstalled = false;
};
