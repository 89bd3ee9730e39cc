#pragma once

#include "delivery/NumberEntry.h"

class Delivery;
struct Settings;

// Ctrl and a number typed into the program's own window.
class WindowEntry {
public:
    WindowEntry(Delivery& delivery, const Settings& settings) : m_delivery(delivery), m_settings(settings) {}

    // A key press seen by the dialog or one of its controls (virtual-key code, see VirtualKeys.h),
    // on the given tick: Ctrl starts an entry, digits of the main keyboard fill it, Insert is
    // ignored, anything else resets it. Never consumes the key.
    void WindowEntryKeyDown(int virtualKey, quint64 tick);
    // The tick's part: on the entry's deadline, delivers what was typed.
    void RunDeadline(quint64 tick);

    const NumberEntry& entry() const { return m_entry; }

private:
    Delivery& m_delivery;
    const Settings& m_settings;
    NumberEntry m_entry;
};
