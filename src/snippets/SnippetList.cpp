#include "snippets/SnippetList.h"

#include "common/DisplayText.h"
#include "common/FormatZeroPadded.h"
#include "common/Program.h"

QString SnippetLine(const QString& slotText, int n)
{
    const QString prefix = QLatin1Char('#') + FormatZeroPadded(n, 2) + QLatin1String(": ");
    QString line;
    line.reserve(prefix.size() + slotText.size());
    line += prefix;
    line += slotText;
    return line;
}

QString SnippetListHeader(const Program& program)
{
    return program.snippets.ActiveFileName + QLatin1Char(':');
}

QStringList SnippetListLines(const Program& program)
{
    QStringList lines;
    lines.reserve(SlotCount + 1);
    lines.append(CutForDisplay(SnippetListHeader(program)));
    for (int n = 1; n <= SlotCount; ++n) {
        const QString& text = program.snippets.slot(n);
        // Cut the slot before the prefix goes on, so no full copy of a huge snippet is made.
        lines.append(CutForDisplay(SnippetLine(CutForDisplay(text, DisplayLength + 1), n)));
    }
    return lines;
}

void RefillSnippetList(Program& program)
{
    SnippetSet& set = program.snippets;
    set.FinishLoading();
    // Unlike LastOccupiedSlot and FirstEmptySlot, a search that finds nothing keeps the number.
    for (int n = SlotCount; n >= 1; --n) {
        if (!set.IsEmptySlot(n)) {
            program.MoveNumber = n;
            break;
        }
    }
    for (int n = 1; n <= SlotCount; ++n) {
        if (set.IsEmptySlot(n)) {
            program.PasteNumber = n;
            break;
        }
    }
    if (!program.snippetList)
        return;
    program.snippetList->setLines(SnippetListLines(program));
    program.snippetList->showMoveField(program.MoveNumber);
    program.snippetList->showPasteField(program.PasteNumber);
}

void RebuildSnippetList(Program& program)
{
    if (program.snippetList)
        program.snippetList->setLines(SnippetListLines(program));
}

void SnippetListSelectionChanged(Program& program, int line)
{
    if (line < 0 || line > SlotCount || !program.snippetList)
        return;
    if (program.snippets.IsEmptySlot(line))
        program.snippetList->showPasteField(line);
    else
        program.snippetList->showMoveField(line);
}

QString SnippetListLineText(const Program& program, int index)
{
    if (index == SelectedLine)
        index = program.snippetList ? program.snippetList->selectedLine() : -1;
    if (index < 0)
        index = 0;
    if (index == 0)
        return SnippetListHeader(program);
    if (index <= SlotCount)
        return SnippetLine(program.snippets.slot(index), index);
    return QString();
}
