#include "snippets/Editing.h"

#include "common/Program.h"
#include "delivery/Clipboard.h"
#include "settings/ToolTips.h"
#include "snippets/SnippetFile.h"
#include "snippets/SnippetList.h"

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The slot number a field's text names, or 0 when the text names none.
int slotNumberFromText(const QString& text)
{
    if (text.isEmpty())
        return 0;
    const QString trimmed = text.trimmed();
    for (QChar c : trimmed) {
        if (!isAsciiDigit(c) && c != QLatin1Char(' '))
            return 0;
    }
    // Leading digits only. Once past the last slot the number can only grow, so stopping there
    // keeps a long run of digits from wrapping round into a valid slot.
    int number = 0;
    for (QChar c : trimmed) {
        if (!isAsciiDigit(c))
            break;
        number = number * 10 + (c.unicode() - '0');
        if (number > SlotCount)
            return 0;
    }
    return number;
}

int readNumberField(Program& program, bool moveField)
{
    SnippetListView* view = program.snippetList;
    const QString text = view ? (moveField ? view->moveFieldText() : view->pasteFieldText()) : QString();
    const int number = slotNumberFromText(text);
    if (number >= 1 && number <= SlotCount)
        return number;

    const SnippetSet& set = program.snippets;
    const int fallback = moveField ? set.LastOccupiedSlot() : set.FirstEmptySlot();
    (moveField ? program.MoveNumber : program.PasteNumber) = fallback;
    if (view) {
        if (moveField)
            view->showMoveField(fallback);
        else
            view->showPasteField(fallback);
    }
    return fallback;
}

void showMoveField(Program& program, int number)
{
    if (program.snippetList)
        program.snippetList->showMoveField(number);
}

void showPasteField(Program& program, int number)
{
    if (program.snippetList)
        program.snippetList->showPasteField(number);
}

// After a move or an insert the next empty slot becomes the remembered Paste number.
void rememberFirstEmptySlot(Program& program)
{
    program.PasteNumber = program.snippets.FirstEmptySlot();
    showPasteField(program, program.PasteNumber);
}

void exchangeSlots(SnippetSet& set, int a, int b)
{
    set.SnippetSlots.at(size_t(a)).swap(set.SnippetSlots.at(size_t(b)));
}

} // namespace

int ReadMoveField(Program& program)
{
    return readNumberField(program, true);
}

int ReadPasteField(Program& program)
{
    return readNumberField(program, false);
}

void OnUpButton(Program& program)
{
    const int n = ReadMoveField(program);
    if (n == 1)
        return;
    program.snippets.SnippetsModified = true;
    exchangeSlots(program.snippets, n - 1, n);
    RebuildSnippetList(program);
    RefreshSnippetToolTip(program, n - 1);
    RefreshSnippetToolTip(program, n);
    // The field follows the snippet so that repeated clicks keep moving it.
    showMoveField(program, n - 1);
    rememberFirstEmptySlot(program);
}

void OnDownButton(Program& program)
{
    const int n = ReadMoveField(program);
    if (n == SlotCount)
        return;
    program.snippets.SnippetsModified = true;
    exchangeSlots(program.snippets, n, n + 1);
    RebuildSnippetList(program);
    RefreshSnippetToolTip(program, n + 1);
    RefreshSnippetToolTip(program, n);
    if (n < SlotCount - 1)
        showMoveField(program, n + 1);
    rememberFirstEmptySlot(program);
}

void OnInsertButton(Program& program)
{
    const int i = program.snippets.FirstEmptySlot();
    program.snippets.SnippetsModified = true;
    program.snippets.setSlot(i, ReadTextFromClipboard(program));
    RefreshSnippetToolTip(program, i);
    RebuildSnippetList(program);
    rememberFirstEmptySlot(program);
}

void OnReplaceButton(Program& program)
{
    const int n = ReadPasteField(program);
    program.snippets.SnippetsModified = true;
    program.snippets.setSlot(n, ReadTextFromClipboard(program));
    RefreshSnippetToolTip(program, n);
    const int p = program.snippets.FirstEmptySlot();
    RebuildSnippetList(program);
    // Shown only: the remembered Paste number stays as it was.
    showPasteField(program, p);
}

bool OnSaveButton(Program& program)
{
    return WriteSnippetFile(program, program.snippets.ActiveFilePath);
}
