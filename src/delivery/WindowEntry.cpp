#include "delivery/WindowEntry.h"

#include "delivery/Delivery.h"
#include "platform/VirtualKeys.h"
#include "settings/Settings.h"

void WindowEntry::RunDeadline(quint64 tick)
{
    if (tick != m_entry.deadline)
        return;
    // Reset before delivering: a clipboard box opened by the delivery runs further ticks and
    // key presses, and an entry started meanwhile must survive the box.
    const NumberEntry finished = m_entry;
    m_entry.reset();
    m_delivery.DeliverEnteredNumber(finished.phase, finished.firstDigit, finished.secondDigit, false);
}

void WindowEntry::WindowEntryKeyDown(int virtualKey, quint64 tick)
{
    NumberEntry& entry = m_entry;
    if (virtualKey == vk::Control) {
        // Also a held Ctrl's key repeat: each one restarts the entry and pushes its deadline.
        entry.reset();
        entry.phase = EntryPhase::AwaitFirstDigit;
        entry.deadline = tick + quint64(m_settings.WindowEntryDelayTicks);
        return;
    }
    if (virtualKey == vk::Insert)
        return;
    const bool isDigit = virtualKey >= vk::Digit0 && virtualKey <= vk::Digit9;
    const int digit = virtualKey - vk::Digit0;
    switch (entry.phase) {
    case EntryPhase::AwaitFirstDigit:
        if (!isDigit)
            break;
        entry.firstDigit = digit;
        entry.deadline = tick + quint64(m_settings.WindowEntryDelayTicks);
        entry.phase = EntryPhase::AwaitSecondDigit;
        return;
    case EntryPhase::AwaitSecondDigit:
        if (!isDigit)
            break;
        entry.secondDigit = digit;
        entry.phase = EntryPhase::TwoDigits;
        return;
    case EntryPhase::None:
    case EntryPhase::TwoDigits:
        break;
    }
    entry.reset();
}
