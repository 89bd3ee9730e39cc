#include "delivery/AltGrEntry.h"

#include "delivery/Delivery.h"
#include "delivery/Placeholders.h"
#include "platform/VirtualKeys.h"
#include "settings/Settings.h"
#include "texts/Reporter.h"
#include "texts/TextTables.h"

#include <algorithm>
#include <iterator>
#include <optional>

namespace {

bool isEntryModifier(int virtualKey)
{
    return isTapModifier(virtualKey) || virtualKey == vk::Shift;
}

qint64 tickTime(quint64 tick)
{
    return qint64(tick) * TickMilliseconds;
}

} // namespace

AltGrEntry::AltGrEntry(InputPlatform& input, Delivery& delivery, Reporter& reporter, const TextTables& texts,
                       const Settings& settings, const Clock& clock)
    : m_input(input), m_delivery(delivery), m_reporter(reporter), m_texts(texts), m_settings(settings),
      m_clock(clock),
      m_engine(
          m_ticks, [&settings] { return settings.AltGrDelayTicks * TickMilliseconds; },
          [this](EntryEnd how) { endEntry(how); })
{
    m_input.setKeyListener([this] { KeysArrived(); });
}

AltGrEntry::~AltGrEntry()
{
    m_input.setKeyListener({});
}

void AltGrEntry::setRunning(bool running)
{
    if (m_runningObserver)
        m_runningObserver(running);
}

void AltGrEntry::StartEntryNow()
{
    // Still holding the keyboard for keys of the last entry: those go on first.
    if (m_input.available() && !entryRunning() && !m_draining)
        startEntry();
}

void AltGrEntry::startEntry()
{
    m_engine.start();
    m_passOn.clear();
    m_heldModifiers.clear();
    m_firstDigit.clear();

    const WindowId focused = m_input.focusedWindow();
    // Our own window in front: the digits are typed into it, there is nothing to take or give back.
    if (focused != 0 && focused == m_ownWindow) {
        m_editor = 0;
        m_hold = Hold::None;
        setRunning(true);
        return;
    }
    // Somebody else holds the keyboard (an open menu, say): the keys are theirs. Taking the focus
    // instead would leave the menu open and let the digits and what follows drive it.
    if (!m_input.grabKeyboard()) {
        m_engine.end();
        m_reporter.AppendInfoLine(m_texts.notice(Notice::KeyboardHeldElsewhere));
        return;
    }
    m_hold = Hold::Grab;
    m_editor = focused != 0 && !m_input.isOwnWindow(focused) ? focused : 0;
    m_reporter.AppendInfoLine(m_texts.message(Msg::AltGrRecognized) +
                              MakeTimestamp(QStringLiteral("datetime"), QStringLiteral(" "),
                                            QStringLiteral("-"), QStringLiteral("."), m_clock));
    setRunning(true);
}

// One key of a running entry; answers how it ends the entry, if it does.
std::optional<EntryEnd> AltGrEntry::takeEntryKey(const KeyEvent& event)
{
    if (event.virtualKey == vk::PointerButton)
        return EntryEnd::Cancel;
    if (isEntryModifier(event.virtualKey) && !event.autoRepeat) {
        // Held modifiers go on with a key passed on: Shift and a letter are a capital.
        const auto it = std::find_if(m_heldModifiers.begin(), m_heldModifiers.end(),
                                     [&event](const KeyEvent& held) { return held.key == event.key; });
        if (event.down && it == m_heldModifiers.end())
            m_heldModifiers.push_back(event);
        else if (!event.down && it != m_heldModifiers.end())
            m_heldModifiers.erase(it);
        return std::nullopt;
    }
    if (!event.down && !m_firstDigit.empty() && m_firstDigit.size() < 2 &&
        event.key == m_firstDigit.front().key)
        m_firstDigit.push_back(event);
    if (!event.down || event.autoRepeat)
        return std::nullopt;
    const bool firstDigit = m_engine.entry().phase == EntryPhase::AwaitFirstDigit &&
                            event.virtualKey >= vk::Digit0 && event.virtualKey <= vk::Digit9;
    const std::optional<EntryEnd> how = m_engine.keyDown(event.virtualKey);
    if (firstDigit)
        m_firstDigit = {event};
    // No number yet and Enter, or any other key: meant for the editor.
    if (how == EntryEnd::OtherKey)
        passOnFrom(event);
    return how;
}

void AltGrEntry::passOnFrom(const KeyEvent& event)
{
    // A digit that did not become a number was the user's text.
    m_passOn = m_firstDigit;
    m_passOn.insert(m_passOn.end(), m_heldModifiers.begin(), m_heldModifiers.end());
    m_passOn.push_back(event);
}

void AltGrEntry::takeEvents(std::vector<KeyEvent> events)
{
    // What follows in this batch and was typed while the keyboard was held reached no window:
    // it goes on with the keys passed on.
    const auto passOnRest = [this, &events](size_t from) {
        std::copy_if(events.begin() + qsizetype(from), events.end(), std::back_inserter(m_passOn),
                     [](const KeyEvent& event) { return event.held; });
    };
    for (size_t i = 0; i < events.size(); ++i) {
        const KeyEvent& event = events[i];
        if (m_draining) {
            // Still held for the keys passed on: whatever comes is theirs.
            if (event.held)
                m_passOn.push_back(event);
            if (!passedOnKeyDown()) {
                passOnRest(i + 1);
                finishDraining();
                return;
            }
            continue;
        }
        if (!entryRunning()) {
            if (endsModifierTap(m_gesture, event) && m_settings.AltGrOption)
                startEntry();
            continue;
        }
        const std::optional<EntryEnd> end = takeEntryKey(event);
        if (!end)
            continue;
        passOnRest(i + 1);
        endEntry(*end);
        return;
    }
}

void AltGrEntry::endEntry(EntryEnd how)
{
    // Reset first: a clipboard box opened by the delivery runs further ticks and keys, and an
    // entry started while it is open must survive the box rather than be taken for this one.
    const NumberEntry finished = m_engine.end();
    const Hold hold = m_hold;
    m_hold = Hold::None;
    setRunning(false);

    // What the user had on the clipboard comes back once the editor has the snippet, if asked for.
    m_restore = {};
    if (how == EntryEnd::Deliver && hold == Hold::Grab && m_settings.RestoreClipboard)
        m_restore = m_delivery.clipboardContents();
    // The text goes to the PRIMARY selection too: some editors paste that on Shift+Insert.
    const bool delivered =
        how == EntryEnd::Deliver &&
        m_delivery.DeliverEnteredNumber(finished.phase, finished.firstDigit, finished.secondDigit,
                                        /*slot51Unexpanded*/ true, ClipboardTarget::ClipboardAndSelection,
                                        /*zeroNeedsSelection*/ true);
    // An entry started while a box was open owns the keyboard now.
    if (entryRunning())
        return;
    switch (hold) {
    case Hold::Grab:
        // A key still down when it is sent again would count as held, not as typed: the
        // keyboard stays taken until every key passed on is up, then they all go on, in order.
        m_draining = true;
        m_drainPaste = delivered;
        m_drainCaretLeft = delivered ? m_delivery.caretLeftPresses() : 0;
        m_drainUntil = m_tick + DrainTicks;
        if (!passedOnKeyDown())
            finishDraining();
        break;
    case Hold::None:
        m_passOn.clear(); // our own window had the keys
        break;
    }
}

bool AltGrEntry::editorStillFocused()
{
    const WindowId editor = m_editor;
    if (editor != 0 && m_input.focusedWindow() == editor)
        return true;
    // Pasted into whatever has the focus now, the snippet would land where nobody asked for it.
    if (editor == 0 || !m_input.windowExists(editor))
        m_reporter.AppendInfoLine(m_texts.notice(Notice::NotPastedEditorGone));
    else
        m_reporter.AppendInfoLine(m_texts.notice(Notice::NotPastedFocusMoved));
    return false;
}

bool AltGrEntry::passedOnKeyDown() const
{
    TypedKeys typed;
    typed.take(m_passOn);
    return !typed.finish().empty();
}

void AltGrEntry::finishDraining()
{
    m_draining = false;
    const bool paste = m_drainPaste && editorStillFocused();
    if (paste && (m_restore.clipboard || m_restore.selection)) {
        // Timed by the editor's own request, so the paste is never robbed of its text; a clipboard
        // manager asking meanwhile does not count. Not fetched: the snippet stays for Ctrl+V.
        m_input.whenSelectionFetched(m_editor, RestoreWaitMilliseconds,
                                     [&delivery = m_delivery, contents = m_restore](bool fetched) {
                                         if (fetched)
                                             delivery.restoreClipboard(contents);
                                     });
    }
    m_restore = {};
    std::vector<KeyEvent> passOn;
    passOn.swap(m_passOn);
    m_input.handBackKeyboard(std::move(passOn), paste);
    // The caret goes back to where the snippet's "@@cursor@@" stood, within its last line.
    const int caretLeft = m_drainCaretLeft;
    m_drainCaretLeft = 0;
    if (paste && caretLeft > 0)
        m_input.sendCaretLeft(caretLeft);
}

QString AltGrEntry::unavailableLine() const
{
    const UnavailableReason reason = m_input.unavailableReason();
    switch (reason.why) {
    case Unavailability::NoX11Display:
        return m_texts.notice(Notice::NoX11Display);
    case Unavailability::WaylandWithoutX:
        return m_texts.notice(Notice::WaylandWithoutX);
    case Unavailability::DisplayCannotBeOpened:
        return m_texts.notice(Notice::DisplayCannotBeOpened).arg(reason.detail);
    case Unavailability::DisplayLacksXTest:
        return m_texts.notice(Notice::DisplayLacksXTest);
    case Unavailability::NotX11:
        return m_texts.notice(Notice::NotX11).arg(reason.detail);
    case Unavailability::None:
    case Unavailability::Unknown:
        break;
    }
    return m_texts.notice(Notice::AltGrUnavailable);
}

void AltGrEntry::KeysArrived()
{
    if ((m_settings.AltGrOption || entryRunning() || m_draining) && m_input.available())
        takeEvents(m_input.takeKeyEvents());
}

void AltGrEntry::RunAltGrSteps(quint64 tick, WindowId ownWindow)
{
    m_tick = tick;
    m_ownWindow = ownWindow;
    // Keys taken on this tick count from it; the entry's delay runs out only after them.
    m_ticks.moveTo(tickTime(tick));
    // Without global keys no entry can start, so there is nothing to deliver or paste.
    if (!m_input.available())
        return;
    // Keys the platform did not tell about (a backend that only polls) count as much.
    takeEvents(m_input.takeKeyEvents());
    // A key held down for long (its repeats are not passed on) lets the keyboard go after a while.
    if (m_draining && tick >= m_drainUntil)
        finishDraining();
    if (!entryRunning())
        return;
    if (m_ticks.runDue() > 0)
        return; // the delay ran out: the entry ended
    if (m_hold == Hold::Grab && m_editor != 0 && m_input.focusedWindow() != m_editor)
        endEntry(EntryEnd::Cancel); // the user went elsewhere: the number is not for that window
}

void AltGrEntry::AltGrOptionChanged(bool on)
{
    m_input.setTapMayStartEntry(on);
    if (on) {
        if (!m_input.available())
            m_reporter.AppendInfoLine(unavailableLine());
        // Keys typed while the option was off start nothing now.
        m_input.takeKeyEvents();
        m_gesture = ModifierGesture{};
        return;
    }
    // An entry left standing while the option is off would hold the keyboard: end it now and give
    // it back.
    if (m_draining) {
        m_drainPaste = false;
        finishDraining();
    }
    if (!entryRunning())
        return;
    m_engine.end();
    const Hold hold = m_hold;
    m_hold = Hold::None;
    m_passOn.clear();
    setRunning(false);
    if (hold == Hold::Grab)
        m_input.releaseKeyboard();
}
