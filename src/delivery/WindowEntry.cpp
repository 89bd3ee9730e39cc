#include "delivery/WindowEntry.h"

#include "delivery/Delivery.h"
#include "platform/VirtualKeys.h"
#include "settings/Settings.h"

void WindowEntry::notifyChange(const NumberEntry& before)
{
    const bool changed = before.phase != m_entry.phase || before.firstDigit != m_entry.firstDigit;
    if (changed && m_observer)
        m_observer(m_entry);
}

// Resets before delivering: a clipboard box opened by the delivery runs further ticks and key
// presses, and an entry started meanwhile must survive the box.
void WindowEntry::deliver(EntryPhase phase)
{
    const NumberEntry finished = m_entry;
    m_entry.reset();
    notifyChange(finished);
    m_delivery.DeliverEnteredNumber(phase, finished.firstDigit, finished.secondDigit, false);
}

void WindowEntry::RunDeadline(quint64 tick)
{
    if (tick != m_entry.deadline || m_entry.phase == EntryPhase::None)
        return;
    deliver(m_entry.phase);
}

bool WindowEntry::WindowEntryKeyDown(int virtualKey, quint64 tick)
{
    NumberEntry& entry = m_entry;
    const NumberEntry before = entry;
    if (virtualKey == vk::Control) {
        // Also a held Ctrl's key repeat: each one restarts the entry and pushes its deadline.
        entry.reset();
        entry.phase = EntryPhase::AwaitFirstDigit;
        entry.deadline = tick + quint64(m_settings.WindowEntryDelayTicks);
        notifyChange(before);
        return false;
    }
    if (virtualKey == vk::Insert)
        return false;
    const bool isDigit = virtualKey >= vk::Digit0 && virtualKey <= vk::Digit9;
    const int digit = virtualKey - vk::Digit0;
    switch (entry.phase) {
    case EntryPhase::AwaitFirstDigit:
        if (!isDigit)
            break;
        entry.firstDigit = digit;
        entry.deadline = tick + quint64(m_settings.WindowEntryDelayTicks);
        entry.phase = EntryPhase::AwaitSecondDigit;
        notifyChange(before);
        return false;
    case EntryPhase::AwaitSecondDigit:
        if (isDigit) {
            entry.secondDigit = digit;
            deliver(EntryPhase::TwoDigits);
            return false;
        }
        if (virtualKey == vk::Return) {
            deliver(EntryPhase::AwaitSecondDigit);
            return true;
        }
        break;
    case EntryPhase::None:
    case EntryPhase::TwoDigits:
        break;
    }
    entry.reset();
    notifyChange(before);
    return false;
}
