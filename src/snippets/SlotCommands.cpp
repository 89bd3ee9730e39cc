/*
 * Runs the slot commands that start from a list line or from the undo history. Edits and clears
 * that would change something go through StoreInSlot, which records them; undo and redo let
 * SetHistory replace the slots, then showChange brings the list, tool tips and Paste field up to
 * date. Two further functions convert line breaks on the way to the editor and back.
 */
#include "snippets/SlotCommands.h"

#include "common/FormatZeroPadded.h"
#include "snippets/Editing.h"
#include "snippets/SnippetList.h"
#include "snippets/SnippetModel.h"
#include "texts/Reporter.h"

namespace {

SetChange showChange(SnippetList& list, const SetChange& change, const SetHistory::Slots& before)
{
    if (change.slot == 0)
        return change;
    const SnippetModel& set = list.model();
    // change.slot names only the lowest changed slot, but undoing an "up" can alter two, so each
    // slot is compared.
    for (int n = 1; n <= SlotCount; ++n) {
        const QString& was = before[size_t(n)];
        const QString& now = set.slot(n);
        if (!was.isSharedWith(now) && was != now)
            list.slotTextChanged(n);
    }
    list.RebuildSnippetList();
    const int p = set.FirstEmptySlot();
    // These commands also set PasteNumber when first run; the others only show the number.
    const bool remembers = change.command == SetCommand::Insert || change.command == SetCommand::Up ||
                           change.command == SetCommand::Down;
    if (remembers)
        list.PasteNumber = p;
    list.showPasteField(p);
    return change;
}

} // namespace

bool IsSlotLine(int line)
{
    return line >= 1 && line <= SlotCount;
}

QString EditorTextOf(const QString& slotText)
{
    if (!slotText.contains(QLatin1String("\r\n")))
        return slotText; // shared, not copied: a huge snippet goes to the editor as it is
    QString text = slotText;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text;
}

QString SlotTextFromEditor(const QString& editorText, const QString& oldSlotText)
{
    if (!oldSlotText.contains(QLatin1String("\r\n")))
        return editorText;
    QString text = editorText;
    // Reducing to LF first keeps a CR LF already in the text from becoming CR CR LF.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    return text;
}

bool ConfirmEditedText(Reporter& reporter, int slot, const QString& oldText, const QString& newText)
{
    if (!newText.startsWith(EmptyMarker) || newText == oldText)
        return true;
    return reporter.askYesNo(reporter.notice(Notice::EditedTextIsEmpty).arg(FormatZeroPadded(slot, 2)));
}

bool StoreEditedSlot(SnippetList& list, int line, const QString& text)
{
    // The range test comes first, so slot() is not asked for a line outside 1..51.
    if (!IsSlotLine(line) || list.model().slot(line) == text)
        return false;
    StoreInSlot(list, line, text, SetCommand::Edit);
    return true;
}

bool ClearSlotLine(SnippetList& list, int line)
{
    if (!IsSlotLine(line) || list.model().slot(line) == EmptyMarker)
        return false;
    StoreInSlot(list, line, EmptyMarker, SetCommand::Clear);
    return true;
}

SetChange UndoSetChange(SnippetList& list)
{
    // Taken before the call, because Undo overwrites the slots that showChange needs for its
    // comparison.
    const SetHistory::Slots before = list.model().SnippetSlots;
    return showChange(list, list.history().Undo(list.model()), before);
}

SetChange RedoSetChange(SnippetList& list)
{
    const SetHistory::Slots before = list.model().SnippetSlots;
    return showChange(list, list.history().Redo(list.model()), before);
}
