#include "delivery/OwnWindowEntry.h"

#include "delivery/Delivery.h"
#include "platform/MonotonicClock.h"
#include "platform/VirtualKeys.h"
#include "settings/Settings.h"
#include "texts/Reporter.h"
#include "texts/TextTables.h"

OwnWindowEntry::OwnWindowEntry(InputPlatform& input, Delivery& delivery, Reporter& reporter,
                               const TextTables& texts, const Settings& settings, MonotonicClock& clock)
    : m_input(input), m_delivery(delivery), m_reporter(reporter), m_texts(texts), m_clock(clock),
      m_engine(
          clock, [&settings] { return settings.AltGrDelayTicks * TickMilliseconds; },
          [this](EntryEnd how) { finish(how == EntryEnd::Deliver); }),
      m_closing(clock.createTimer([this] { closeWindow(); })),
      m_focusWait(clock.createTimer([this] { lookForEditor(); }))
{
}

OwnWindowEntry::~OwnWindowEntry() = default;

bool OwnWindowEntry::pasteWaiting() const
{
    return m_closing->isActive() || m_focusWait->isActive();
}

void OwnWindowEntry::Start()
{
    // A paste still waiting belongs to the entry before: this one is the user's latest wish.
    m_focusWait->stop();
    m_closing->stop();
    m_engine.start();
    changed();
}

void OwnWindowEntry::KeyDown(int virtualKey)
{
    if (!running())
        return;
    if (virtualKey == vk::Shift || virtualKey == vk::Control || virtualKey == vk::Alt ||
        virtualKey == vk::AltGr)
        return;
    // Enter before any digit, Escape and every other key cancel.
    const std::optional<EntryEnd> how = m_engine.keyDown(virtualKey);
    if (!how) {
        changed();
        return;
    }
    finish(*how == EntryEnd::Deliver);
}

void OwnWindowEntry::FocusLost()
{
    if (running())
        finish(false);
}

void OwnWindowEntry::finish(bool deliver)
{
    const NumberEntry finished = m_engine.end();
    // The snippet goes on the clipboard while the entry window still has the focus: XWayland
    // passes a selection on to native programs only from the window in front.
    const bool delivered = deliver && m_delivery.DeliverEnteredNumber(
                                          finished.phase, finished.firstDigit, finished.secondDigit,
                                          /*slot51Unexpanded*/ true, ClipboardTarget::ClipboardAndSelection,
                                          /*zeroNeedsSelection*/ true);
    m_caretLeft = delivered ? m_delivery.caretLeftPresses() : 0;
    if (!delivered) {
        changed(); // the window closes: the desktop gives the focus back to the editor
        return;
    }
    if (m_input.pasteWay() == PasteWay::None) {
        changed();
        m_reporter.AppendInfoLine(m_texts.notice(Notice::SnippetOnClipboardOnly));
        return;
    }
    // The window closes once the compositor has taken the selection over, then the paste waits
    // for the focus to be back in the editor.
    m_closing->start(SelectionHandOverMilliseconds);
}

void OwnWindowEntry::closeWindow()
{
    changed();
    m_focusDeadline = m_clock.nowMilliseconds() + FocusWaitMilliseconds;
    m_focusWait->startRepeating(FocusPollMilliseconds);
}

// The paste keys go to whatever has the focus: only once it is no window of ours, and not while
// the window manager hands the focus over to an X11 window (the keys would reach no window). X11
// paste keys reach only a window XWayland knows: a focus it cannot name is a native program's.
void OwnWindowEntry::lookForEditor()
{
    const WindowId focused = m_input.focusedWindow();
    const bool reachable = focused != 0
                               ? !m_input.isOwnWindow(focused)
                               : m_input.pasteWay() != PasteWay::X11Keys && !m_input.focusInTransit();
    if (reachable) {
        m_focusWait->stop();
        m_input.sendPasteKeys();
        if (m_caretLeft > 0)
            m_input.sendCaretLeft(m_caretLeft);
        return;
    }
    // Timed by the clock: a busy event loop looks less often than asked.
    if (m_clock.nowMilliseconds() >= m_focusDeadline) {
        m_focusWait->stop();
        // The focus is back with a native program that X11 paste keys cannot reach, or it is not
        // back at all.
        const bool nativeProgram = focused == 0 && !m_input.focusInTransit();
        m_reporter.AppendInfoLine(m_texts.notice(nativeProgram ? Notice::SnippetOnClipboardOnly
                                                               : Notice::FocusNotBackSnippetOnClipboard));
    }
}

void OwnWindowEntry::changed()
{
    if (m_observer)
        m_observer(m_engine.entry());
}
