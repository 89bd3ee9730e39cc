#include "delivery/AltGrEntry.h"

#include "common/Program.h"
#include "delivery/Delivery.h"
#include "delivery/Placeholders.h"
#include "platform/InputPlatform.h"
#include "platform/VirtualKeys.h"

namespace {

// An entry runs this many ticks from AltGr and again from its first digit.
constexpr quint64 EntryDelayTicks = 99;
// Shift+Insert follows the delivery on the next tick.
constexpr quint64 PasteDelayTicks = 1;
// Down now and pressed since the previous query of that key: a fresh press, seen at a tick.
constexpr unsigned FreshPress = vk::DownNow | vk::PressedSinceLastQuery;

bool isFreshPress(InputPlatform& input, int virtualKey)
{
    return input.asyncKeyState(virtualKey) == FreshPress;
}

// Every query clears that key's pressed bit, so the keys after the first fresh digit are left
// unasked on purpose: a second digit held at the same tick is still fresh on the next one.
int pollDigit(InputPlatform& input)
{
    for (int key = vk::Digit0; key <= vk::Digit9; ++key) {
        if (isFreshPress(input, key))
            return key - vk::Digit0;
    }
    return -1;
}

void clickAt(InputPlatform& input, QPoint point)
{
    input.setCursorPos(point);
    input.sendLeftButton(true);
    input.sendLeftButton(false);
}

void watchForAltGr(Program& program)
{
    InputPlatform& input = program.services.input;
    EngineState& engine = program.engine;

    // AltGr reads as Ctrl plus Alt; Alt is asked only once Ctrl has passed.
    if (!isFreshPress(input, vk::Control) || !isFreshPress(input, vk::Menu))
        return;

    engine.AltGrEntry.reset();
    engine.AltGrEntry.phase = EntryPhase::AwaitFirstDigit;
    engine.AltGrEntry.deadline = engine.TickCount + EntryDelayTicks;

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

void entryStep(Program& program)
{
    NumberEntry& entry = program.engine.AltGrEntry;
    switch (entry.phase) {
    case EntryPhase::None:
        watchForAltGr(program);
        break;
    case EntryPhase::AwaitFirstDigit: {
        const int digit = pollDigit(program.services.input);
        if (digit >= 0) {
            entry.firstDigit = digit;
            entry.phase = EntryPhase::AwaitSecondDigit;
            entry.deadline = program.engine.TickCount + EntryDelayTicks;
        }
        break;
    }
    case EntryPhase::AwaitSecondDigit: {
        const int digit = pollDigit(program.services.input);
        if (digit >= 0) {
            entry.secondDigit = digit;
            entry.phase = EntryPhase::TwoDigits;
        }
        break;
    }
    case EntryPhase::TwoDigits:
        break;
    }
}

// Hands the activation back and clicks the editor into the front, one pixel inside the corner
// that our window does not cover. A box opened here runs nested ticks, so everything they may
// look at (the paste tick, the cleared flag) is settled before it opens.
void giveFocusBack(Program& program, EntryPhase phase)
{
    InputPlatform& input = program.services.input;
    EngineState& engine = program.engine;

    engine.FocusTaken = false;
    input.setActiveWindow(engine.PreviousActiveWindow);

    // No editor was recorded, or it has gone: there is nowhere sensible to click, and a paste
    // would land in whatever happens to be in front.
    const std::optional<ScreenRect> editor =
        engine.EditorWindow != 0 ? input.windowRect(engine.EditorWindow) : std::nullopt;
    if (!editor)
        return;

    // A rejected number still pastes: the editor then receives what the clipboard held.
    if (phase == EntryPhase::AwaitSecondDigit || phase == EntryPhase::TwoDigits)
        engine.PasteTick = engine.TickCount + PasteDelayTicks;

    // Only the horizontal positions decide.
    const int mainRight = program.dialog.mainRect.right;
    if (mainRight < editor->left)
        engine.EditorClickPoint = QPoint(editor->left + 1, editor->top + 1);
    else if (mainRight < editor->right - 1)
        engine.EditorClickPoint = QPoint(editor->right - 1, editor->top + 1);
    else
        LimitedMessageBox(program, program.texts.message(Msg::WindowCoversEditor));

    clickAt(input, engine.EditorClickPoint);
}

void deadlineStep(Program& program)
{
    EngineState& engine = program.engine;
    if (engine.TickCount != engine.AltGrEntry.deadline)
        return;

    const NumberEntry entry = engine.AltGrEntry;
    DeliverEnteredNumber(program, entry.phase, entry.firstDigit, entry.secondDigit,
                         /*slot51Unexpanded*/ true);
    if (engine.FocusTaken)
        giveFocusBack(program, entry.phase);
    engine.AltGrEntry.reset();
}

void pasteStep(Program& program, quint64 tick)
{
    EngineState& engine = program.engine;
    if (engine.PasteTick == 0 || tick != engine.PasteTick)
        return;

    InputPlatform& input = program.services.input;
    input.sendKey(vk::Shift, true);
    input.sendKey(vk::Insert, true);
    input.sendKey(vk::Insert, false);
    input.sendKey(vk::Shift, false);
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
    // Without global keys no entry can start, so there is nothing to deliver, click or paste.
    if (!program.services.input.available())
        return;

    // A box opened by the deadline step runs further ticks before it returns. The paste tick
    // may be among them; it is served there, and this tick must not send Shift+Insert again
    // just because the count has meanwhile reached the paste tick.
    const quint64 tick = program.engine.TickCount;
    entryStep(program);
    deadlineStep(program);
    pasteStep(program, tick);
}

void AltGrOptionChanged(Program& program, bool on)
{
    if (on) {
        if (!program.services.input.available())
            program.info.AppendInfoLine(unavailableLine(program));
        return;
    }

    // An entry left standing while the option is off could miss its deadline for good and
    // block AltGr from then on; end it now and hand back a focus it took.
    EngineState& engine = program.engine;
    engine.AltGrEntry.reset();
    if (engine.FocusTaken) {
        engine.FocusTaken = false;
        program.services.input.setActiveWindow(engine.PreviousActiveWindow);
    }
}
