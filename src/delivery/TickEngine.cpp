#include "delivery/TickEngine.h"

#include "common/Hover.h"
#include "common/Program.h"
#include "delivery/AltGrEntry.h"
#include "delivery/Delivery.h"
#include "platform/MessageBoxService.h"
#include "platform/VirtualKeys.h"

namespace {

constexpr Rgb LampActive{0, 255, 0};
constexpr Rgb LampIdle{229, 229, 229};

void paintLamp(Program& program, Rgb colour)
{
    if (program.dialogView)
        program.dialogView->paintLamp(colour);
}

// The lamp changes colour only after the new situation has held on two consecutive ticks.
void updateLamp(Program& program)
{
    const bool inFront = program.dialogView && program.dialogView->isActiveWindow();
    LampState& lamp = program.engine.lamp;
    switch (lamp) {
    case LampState::Idle:
        if (inFront)
            lamp = LampState::TurningActive;
        break;
    case LampState::TurningActive:
        if (inFront)
            paintLamp(program, LampActive);
        lamp = inFront ? LampState::Active : LampState::Idle;
        break;
    case LampState::TurningIdle:
        if (!inFront)
            paintLamp(program, LampIdle);
        lamp = inFront ? LampState::Active : LampState::Idle;
        break;
    case LampState::Active:
        if (!inFront)
            lamp = LampState::TurningIdle;
        break;
    }
}

void firstTick(Program& program)
{
    const int code = program.dialog.startPositionCode;
    if (code == 1 || code == 2)
        program.services.boxes.showOk(program.texts.message(Msg::StartXCorrected));
    else if (code == 3 || code == 4)
        program.services.boxes.showOk(program.texts.message(Msg::StartYCorrected));
    // Ticks that ran while the box was open saw a count above 1 and installed nothing.
    if (program.dialogView && !program.engine.mouseHookInstalled) {
        program.dialogView->installMouseHook();
        program.engine.mouseHookInstalled = true;
    }
}

void windowEntryDeadline(Program& program)
{
    NumberEntry& entry = program.engine.WindowEntry;
    if (program.engine.TickCount != entry.deadline)
        return;
    // Reset before delivering: a clipboard box opened by the delivery runs further ticks and
    // key presses, and an entry started meanwhile must survive the box.
    const NumberEntry finished = entry;
    entry.reset();
    DeliverEnteredNumber(program, finished.phase, finished.firstDigit, finished.secondDigit, false);
}

} // namespace

void RunTick(Program& program)
{
    EngineState& engine = program.engine;
    ++engine.TickCount;
    updateLamp(program);
    if (engine.TickCount == 1)
        firstTick(program);
    // Asking where the pointer is costs a round trip to the display: skip it once tracking
    // has stopped, which is where an idle program spends its ticks.
    if (program.dialogView && program.dialog.pointerOverButton > -2)
        HoverCleanUp(program, program.dialogView->cursorPos());
    if (program.settings.AltGrOption)
        RunAltGrSteps(program);
    windowEntryDeadline(program);
}

void WindowEntryKeyDown(Program& program, int virtualKey)
{
    NumberEntry& entry = program.engine.WindowEntry;
    if (virtualKey == vk::Control) {
        // Also a held Ctrl's key repeat: each one restarts the entry and pushes its deadline.
        entry.reset();
        entry.phase = EntryPhase::AwaitFirstDigit;
        entry.deadline = program.engine.TickCount + quint64(program.settings.WindowEntryDelayTicks);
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
        entry.deadline = program.engine.TickCount + quint64(program.settings.WindowEntryDelayTicks);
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
