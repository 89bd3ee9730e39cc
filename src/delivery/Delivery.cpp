#include "delivery/Delivery.h"

#include "common/Program.h"
#include "delivery/Clipboard.h"
#include "delivery/Placeholders.h"
#include "snippets/SnippetList.h"

namespace {

constexpr int HighestEnteredSlot = 51;

// A list line "#NN: text" carries its snippet behind the first five characters; the header
// line (the file name and ":") normally does not start with "#" and is taken whole.
QString lineSnippet(const QString& line)
{
    if (line.startsWith(QLatin1Char('#')))
        return line.mid(5);
    return line;
}

int selectedListLine(const Program& program)
{
    return program.snippetList ? program.snippetList->selectedLine() : -1;
}

void deliverExpanded(Program& program, const QString& text, ClipboardTarget target = ClipboardTarget::Clipboard)
{
    PutTextOnClipboard(program, ExpandPlaceholders(text, program.services.clock), target);
}

void appendWrongInputLine(Program& program, int number)
{
    const TextTables& t = program.texts;
    program.info.AppendInfoLine(t.message(Msg::WrongInputHead) + QString::number(HighestEnteredSlot) +
                                t.message(Msg::WrongInputTail) + QString::number(number));
}

} // namespace

void DeliverSlot(Program& program, int n, ClipboardTarget target)
{
    if (n < 1 || n > SlotCount)
        return;
    deliverExpanded(program, program.snippets.slot(n), target);
}

void DeliverSelectedLine(Program& program, ClipboardTarget target)
{
    const int selected = selectedListLine(program);
    const QString text = lineSnippet(SnippetListLineText(program, SelectedLine));
    // Slot 51 is the overflow slot: " Sel >>" hands it over exactly as written.
    if (selected == SlotCount)
        PutTextOnClipboard(program, text, target);
    else
        deliverExpanded(program, text, target);
}

void DeliverDoubleClickedLine(Program& program)
{
    deliverExpanded(program, lineSnippet(SnippetListLineText(program, SelectedLine)));
}

bool DoubleClickHitsSnippetList(const Program& program, QPoint screenPos)
{
    return program.dialog.snippetListRect.containsInclusive(screenPos.x(), screenPos.y());
}

void DeliverEnteredNumber(Program& program, EntryPhase phase, int firstDigit, int secondDigit,
                          bool slot51Unexpanded, ClipboardTarget target)
{
    switch (phase) {
    case EntryPhase::None:
    case EntryPhase::AwaitFirstDigit:
        return;
    case EntryPhase::AwaitSecondDigit:
        if (firstDigit == 0)
            DeliverSelectedLine(program, target);
        else if (firstDigit >= 1 && firstDigit <= 9)
            DeliverSlot(program, firstDigit, target);
        return;
    case EntryPhase::TwoDigits: {
        const int n = 10 * firstDigit + secondDigit;
        if (n == HighestEnteredSlot && slot51Unexpanded)
            PutTextOnClipboard(program, program.snippets.slot(HighestEnteredSlot), target);
        else if (n >= 1 && n <= HighestEnteredSlot)
            DeliverSlot(program, n, target);
        else
            appendWrongInputLine(program, n);
        return;
    }
    }
}
