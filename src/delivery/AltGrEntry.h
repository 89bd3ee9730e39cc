#pragma once

#include "delivery/NumberEntry.h"
#include "platform/InputPlatform.h"

#include <QPoint>

class Clock;
class Delivery;
class Reporter;
struct Settings;
struct TextTables;

// Where the program's own window is, as the entry needs it to take the keyboard.
struct EntryWindow {
    WindowId window = 0; // the program's main window
    QPoint clickPoint;   // a point of it whose click gives it the focus (the information list)
};

// The number entry typed into any program after a tap of AltGr, and the paste that follows it.
class AltGrEntry {
public:
    // How long the paste waits for the window manager to bring the editor to the front.
    static constexpr int ActivationWaitMilliseconds = 2000;

    AltGrEntry(InputPlatform& input, Delivery& delivery, Reporter& reporter, const TextTables& texts,
               const Settings& settings, const Clock& clock)
        : m_input(input), m_delivery(delivery), m_reporter(reporter), m_texts(texts), m_settings(settings),
          m_clock(clock)
    {
    }

    // The AltGr steps of one tick, in order:
    // - the entry: the key events since the previous tick, in the order typed. In no entry, a tap
    //   of AltGr (or of Ctrl and Alt together) with no other key pressed while it was down starts
    //   one; then every press of a main-keyboard digit counts (keypad digits and auto-repeats never
    //   do). One digit waits for the entry delay; a second digit completes the entry at once;
    // - the deadline: delivery (to the CLIPBOARD and the PRIMARY selection), and the focus handed
    //   back by asking the window manager to activate the editor; the paste keys follow as soon
    //   as the editor is in front. An editor that is gone, unknown or does not come to the front
    //   in time gets no paste, and one information line says why.
    // Does nothing at all where global keys cannot be read.
    void RunAltGrSteps(quint64 tick, const EntryWindow& own);

    // Whether the paste keys wait for their editor to come to the front.
    bool AltGrPastePending() const { return m_pasteTarget != 0; }

    // The "AltGr" option was switched (the caller keeps the setting). Off: an entry in progress
    // and a waiting paste are dropped and a taken focus is given back. On: keys typed while it was
    // off are forgotten; where global keys cannot be read one info line gives the platform's
    // reason (a fixed sentence if it has none).
    void AltGrOptionChanged(bool on);

    const NumberEntry& entry() const { return m_entry; }

private:
    void startEntry(quint64 tick, const EntryWindow& own);
    void takeKeyEvent(const KeyEvent& event, quint64 tick, const EntryWindow& own);
    void deadlineStep(quint64 tick);
    void giveFocusBack(EntryPhase phase);
    void editorActivated(WindowId editor, bool inFront);
    QString notPastedLine(bool editorGone) const;
    QString unavailableLine() const;

    InputPlatform& m_input;
    Delivery& m_delivery;
    Reporter& m_reporter;
    const TextTables& m_texts;
    const Settings& m_settings;
    const Clock& m_clock;

    NumberEntry m_entry;
    ModifierGesture m_gesture;
    WindowId m_editorWindow = 0;
    WindowId m_previousActiveWindow = 0;
    bool m_focusTaken = false;
    // The editor whose paste waits for it to come to the front; 0 when none waits.
    WindowId m_pasteTarget = 0;
};
