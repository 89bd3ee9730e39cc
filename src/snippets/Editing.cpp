#include "snippets/Editing.h"

#include "platform/ClipboardService.h"
#include "snippets/SnippetFile.h"
#include "snippets/SnippetList.h"
#include "snippets/SnippetModel.h"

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

int readNumberField(SnippetList& list, bool moveField)
{
    SnippetListView* view = list.view();
    const QString text = view ? (moveField ? view->moveFieldText() : view->pasteFieldText()) : QString();
    const int number = slotNumberFromText(text);
    if (number >= 1 && number <= SlotCount)
        return number;

    const SnippetSet& set = list.model();
    const int fallback = moveField ? set.LastOccupiedSlot() : set.FirstEmptySlot();
    (moveField ? list.MoveNumber : list.PasteNumber) = fallback;
    if (view) {
        if (moveField)
            view->showMoveField(fallback);
        else
            view->showPasteField(fallback);
    }
    return fallback;
}

// After a move or an insert the next empty slot becomes the remembered Paste number.
void rememberFirstEmptySlot(SnippetList& list)
{
    list.PasteNumber = list.model().FirstEmptySlot();
    list.showPasteField(list.PasteNumber);
}

void exchangeSlots(SnippetSet& set, int a, int b)
{
    set.SnippetSlots.at(size_t(a)).swap(set.SnippetSlots.at(size_t(b)));
}

} // namespace

int ReadMoveField(SnippetList& list)
{
    return readNumberField(list, true);
}

int ReadPasteField(SnippetList& list)
{
    return readNumberField(list, false);
}

void OnUpButton(SnippetList& list)
{
    const int n = ReadMoveField(list);
    if (n == 1)
        return;
    SnippetModel& set = list.model();
    const SetHistory::Before before = SetHistory::Snapshot(set);
    set.SnippetsModified = true;
    exchangeSlots(set, n - 1, n);
    list.history().Record(SetCommand::Up, before, set);
    list.RebuildSnippetList();
    list.slotTextChanged(n - 1);
    list.slotTextChanged(n);
    // The field follows the snippet so that repeated clicks keep moving it.
    list.showMoveField(n - 1);
    rememberFirstEmptySlot(list);
}

void OnDownButton(SnippetList& list)
{
    const int n = ReadMoveField(list);
    if (n == SlotCount)
        return;
    SnippetModel& set = list.model();
    const SetHistory::Before before = SetHistory::Snapshot(set);
    set.SnippetsModified = true;
    exchangeSlots(set, n, n + 1);
    list.history().Record(SetCommand::Down, before, set);
    list.RebuildSnippetList();
    list.slotTextChanged(n + 1);
    list.slotTextChanged(n);
    if (n < SlotCount - 1)
        list.showMoveField(n + 1);
    rememberFirstEmptySlot(list);
}

int OnInsertButton(SnippetList& list, ClipboardService& clipboard)
{
    SnippetModel& set = list.model();
    const int i = set.FirstEmptySlot();
    const SetHistory::Before before = SetHistory::Snapshot(set);
    set.SnippetsModified = true;
    set.setSlot(i, ReadTextFromClipboard(clipboard));
    list.history().Record(SetCommand::Insert, before, set);
    list.slotTextChanged(i);
    list.RebuildSnippetList();
    rememberFirstEmptySlot(list);
    return i;
}

int OnReplaceButton(SnippetList& list, ClipboardService& clipboard)
{
    const int n = ReadPasteField(list);
    StoreInSlot(list, n, ReadTextFromClipboard(clipboard), SetCommand::Replace);
    return n;
}

void StoreInSlot(SnippetList& list, int n, const QString& text, SetCommand command)
{
    SnippetModel& set = list.model();
    const SetHistory::Before before = SetHistory::Snapshot(set);
    set.SnippetsModified = true;
    set.setSlot(n, text);
    list.history().Record(command, before, set);
    list.slotTextChanged(n);
    const int p = set.FirstEmptySlot();
    list.RebuildSnippetList();
    // Shown only: the remembered Paste number stays as it was.
    list.showPasteField(p);
}

bool OnSaveButton(const SnippetSet& set, Reporter& reporter)
{
    return WriteSnippetFile(set, reporter, set.ActiveFilePath);
}

QString ReadTextFromClipboard(ClipboardService& clipboard)
{
    const std::optional<QString> text = clipboard.readText();
    if (!text)
        return EmptyMarker;
    return *text; // possibly empty: the clipboard holds no text
}
