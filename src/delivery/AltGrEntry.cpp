#include "delivery/AltGrEntry.h"

#include "common/Program.h"
#include "delivery/Delivery.h"
#include "delivery/Placeholders.h"
#include "platform/InputPlatform.h"
#include "platform/VirtualKeys.h"

#include <algorithm>

namespace {

// Shift+Insert may follow the delivery from the next tick on, once the editor is in front.
constexpr quint64 PasteDelayTicks = 1;
// How long the paste waits for the window manager to bring the editor to the front.
constexpr quint64 ActivationWaitTicks = 4;

bool isModifier(int virtualKey)
{
    return virtualKey == vk::Control || virtualKey == vk::Menu || virtualKey == vk::AltGr;
}

bool isDigitPress(const KeyEvent& event)
{
    return event.down && !event.autoRepeat && event.virtualKey >= vk::Digit0 && event.virtualKey <= vk::Digit9;
}

// Follows Ctrl, Alt and AltGr through one key event; true when this event ends a tap: AltGr, or
// Ctrl and Alt together, pressed and released again with no other key pressed meanwhile. A
// modifier that types a character (AltGr+Q, Ctrl+Alt+T) is therefore never a tap.
bool endsModifierTap(ModifierGesture& gesture, const KeyEvent& event)
{
    if (!isModifier(event.virtualKey)) {
        // A held key's repeats type characters too, with the modifier applied.
        if (event.down && !gesture.held.empty())
            gesture.otherKey = true;
        return false;
    }
    if (event.autoRepeat)
        return false;
    if (event.down) {
        if (gesture.held.empty())
            gesture = ModifierGesture{};
        if (std::find(gesture.held.begin(), gesture.held.end(), event.key) == gesture.held.end())
            gesture.held.push_back(event.key);
        gesture.ctrl = gesture.ctrl || event.virtualKey == vk::Control;
        gesture.alt = gesture.alt || event.virtualKey == vk::Menu;
        gesture.altGr = gesture.altGr || event.virtualKey == vk::AltGr;
        return false;
    }
    // The release of a key held since before we looked belongs to no gesture.
    const auto it = std::find(gesture.held.begin(), gesture.held.end(), event.key);
    if (it == gesture.held.end())
        return false;
    gesture.held.erase(it);
    return gesture.held.empty() && !gesture.otherKey && (gesture.altGr || (gesture.ctrl && gesture.alt));
}

void clickAt(InputPlatform& input, QPoint point)
{
    input.setCursorPos(point);
    input.sendLeftButton(true);
    input.sendLeftButton(false);
}

void startEntry(Program& program)
{
    InputPlatform& input = program.services.input;
    EngineState& engine = program.engine;

    engine.AltGrEntry.reset();
    engine.AltGrEntry.phase = EntryPhase::AwaitFirstDigit;
    engine.AltGrEntry.startTick = engine.TickCount;
    engine.AltGrEntry.deadline = engine.TickCount + quint64(program.settings.AltGrDelayTicks);

    WindowId candidate = 0;
    const WindowId foreground = input.foregroundWindow();
    if (foreground != 0 && !input.isOwnWindow(foreground) && input.attachInput(foreground, true)) {
        candidate = foreground;
        input.setFocus(foreground);
        input.attachInput(foreground, false);
    }
    engine.EditorWindow = candidate;

    engine.PreviousActiveWindow = input.setActiveWindow(program.dialog.mainWindow);
    // Already in front: the entry runs on, but there is no focus to take or give back.
    if (engine.PreviousActiveWindow == program.dialog.mainWindow)
        return;

    program.info.AppendInfoLine(program.texts.message(Msg::AltGrRecognized) +
                                MakeTimestamp(QStringLiteral("datetime"), QStringLiteral(" "),
                                              QStringLiteral("-"), QStringLiteral("."),
                                              program.services.clock));
    engine.FocusTaken = true;
    // A click on our own information list brings the window to the front, so the digits the
    // user types next land here and not in the editor.
    clickAt(input, QPoint(program.dialog.infoListRect.left, program.dialog.infoListRect.top));
}

// Takes one key event into the entry: the tap that starts it, the digits that fill it.
void takeKeyEvent(Program& program, const KeyEvent& event)
{
    EngineState& engine = program.engine;
    NumberEntry& entry = engine.AltGrEntry;
    const bool tapped = endsModifierTap(engine.AltGrGesture, event);
    switch (entry.phase) {
    case EntryPhase::None:
        if (tapped)
            startEntry(program);
        break;
    case EntryPhase::AwaitFirstDigit:
        if (isDigitPress(event)) {
            entry.firstDigit = event.virtualKey - vk::Digit0;
            entry.phase = EntryPhase::AwaitSecondDigit;
            entry.deadline = engine.TickCount + quint64(program.settings.AltGrDelayTicks);
        }
        break;
    case EntryPhase::AwaitSecondDigit:
        if (isDigitPress(event)) {
            entry.secondDigit = event.virtualKey - vk::Digit0;
            entry.phase = EntryPhase::TwoDigits;
            // Nothing can change a complete number any more: deliver it on this very tick, unless
            // the entry began on it too (tap and digits typed between two ticks). Our window was
            // asked to the front and clicked a moment ago; the window manager is still taking
            // those in, and asking it for the editor now would race them and leave us in front.
            entry.deadline = std::max(engine.TickCount, entry.startTick + 1);
        }
        break;
    case EntryPhase::TwoDigits:
        break;
    }
}

// Every key event since the previous tick, in the order typed: a tap or a digit between two
// ticks counts as much as one that is still down.
void entryStep(Program& program)
{
    for (const KeyEvent& event : program.services.input.takeKeyEvents())
        takeKeyEvent(program, event);
}

QString notPastedLine(const Program& program, bool editorGone)
{
    if (program.texts.isEnglish())
        return editorGone ? QStringLiteral("The snippet was not pasted: the editor window is gone.")
                          : QStringLiteral("The snippet was not pasted: the editor window did not come to "
                                           "the front.");
    return editorGone ? QStringLiteral("Der Textausschnitt wurde nicht eingefügt: das Editor Fenster ist "
                                       "nicht mehr da.")
                      : QStringLiteral("Der Textausschnitt wurde nicht eingefügt: das Editor Fenster kam "
                                       "nicht nach vorne.");
}

// Hands the focus back by asking the window manager to activate the editor, as a pager does.
// Nothing is clicked: a point on another program's frame may be its close button. The paste
// then waits until the editor is in front.
void giveFocusBack(Program& program, EntryPhase phase)
{
    InputPlatform& input = program.services.input;
    EngineState& engine = program.engine;

    engine.FocusTaken = false;
    const WindowId editor = engine.EditorWindow;
    const bool editorThere = editor != 0 && input.windowRect(editor).has_value();
    const WindowId back = editorThere ? editor : engine.PreviousActiveWindow;
    if (back != 0)
        input.setActiveWindow(back);

    // A rejected number still pastes: the editor then receives what the clipboard held.
    if (phase != EntryPhase::AwaitSecondDigit && phase != EntryPhase::TwoDigits)
        return;
    // A paste with no editor to go to would land in whatever happens to be in front.
    if (!editorThere) {
        program.info.AppendInfoLine(notPastedLine(program, true));
        return;
    }
    engine.PasteTarget = editor;
    engine.PasteTick = engine.TickCount + PasteDelayTicks;
    engine.PasteGiveUpTick = engine.TickCount + ActivationWaitTicks;
}

void deadlineStep(Program& program)
{
    EngineState& engine = program.engine;
    if (engine.TickCount != engine.AltGrEntry.deadline)
        return;

    const NumberEntry entry = engine.AltGrEntry;
    // The text goes to the PRIMARY selection too: some editors paste that on Shift+Insert.
    DeliverEnteredNumber(program, entry.phase, entry.firstDigit, entry.secondDigit,
                         /*slot51Unexpanded*/ true, ClipboardTarget::ClipboardAndSelection);
    if (engine.FocusTaken)
        giveFocusBack(program, entry.phase);
    engine.AltGrEntry.reset();
}

// Sends the pending Shift+Insert once its editor is in front; ends the wait when the editor is
// gone or has not come to the front in time.
void sendPendingPaste(Program& program)
{
    EngineState& engine = program.engine;
    if (engine.PasteTarget == 0)
        return;
    InputPlatform& input = program.services.input;
    const WindowId editor = engine.PasteTarget;
    if (!input.windowRect(editor)) {
        engine.PasteTarget = 0;
        program.info.AppendInfoLine(notPastedLine(program, true));
        return;
    }
    if (input.foregroundWindow() == editor) {
        engine.PasteTarget = 0;
        input.sendKey(vk::Shift, true);
        input.sendKey(vk::Insert, true);
        input.sendKey(vk::Insert, false);
        input.sendKey(vk::Shift, false);
        return;
    }
    if (engine.TickCount >= engine.PasteGiveUpTick) {
        engine.PasteTarget = 0;
        program.info.AppendInfoLine(notPastedLine(program, false));
    }
}

void pasteStep(Program& program, quint64 tick)
{
    if (tick >= program.engine.PasteTick)
        sendPendingPaste(program);
}

QString unavailableLine(const Program& program)
{
    const QString reason = program.services.input.unavailableReason().trimmed();
    if (!reason.isEmpty())
        return reason;
    if (program.texts.isEnglish())
        return QStringLiteral("AltGr entry is not available in this session: global keys cannot be read.");
    return QStringLiteral("Die AltGr Eingabe ist in dieser Sitzung nicht verfügbar: globale Tasten können "
                          "nicht gelesen werden.");
}

} // namespace

void RunAltGrSteps(Program& program)
{
    // Without global keys no entry can start, so there is nothing to deliver or paste.
    if (!program.services.input.available())
        return;

    // A box opened by the deadline step runs further ticks before it returns; the tick number
    // this tick started with decides whether it may paste.
    const quint64 tick = program.engine.TickCount;
    entryStep(program);
    deadlineStep(program);
    pasteStep(program, tick);
}

bool AltGrPastePending(const Program& program)
{
    return program.engine.PasteTarget != 0;
}

void RunAltGrFollowUp(Program& program)
{
    if (!program.settings.AltGrOption || !program.services.input.available())
        return;
    sendPendingPaste(program);
}

void AltGrOptionChanged(Program& program, bool on)
{
    InputPlatform& input = program.services.input;
    EngineState& engine = program.engine;
    if (on) {
        if (!input.available())
            program.info.AppendInfoLine(unavailableLine(program));
        // Keys typed while the option was off start nothing now.
        input.takeKeyEvents();
        engine.AltGrGesture = ModifierGesture{};
        return;
    }

    // An entry left standing while the option is off could miss its deadline for good and
    // block AltGr from then on; end it now, drop a waiting paste and hand back a taken focus.
    engine.AltGrEntry.reset();
    engine.PasteTarget = 0;
    if (engine.FocusTaken) {
        engine.FocusTaken = false;
        const WindowId back = engine.EditorWindow != 0 ? engine.EditorWindow : engine.PreviousActiveWindow;
        input.setActiveWindow(back);
    }
}
