#pragma once

#include "snippets/SetHistory.h"

#include <QString>

class Reporter;
class SnippetList;

// Edit, clear, undo and redo of the snippet list. Line n of the list (1 to 51) shows slot n; line
// 0 is the header (the set's name) and -1 means no line is selected: edit and clear do nothing
// there.

// Whether a line of the snippet list shows a slot.
bool IsSlotLine(int line);

// A slot's text as the editor shows it: every CR LF as LF, everything else as stored (tabs,
// placeholders and all).
QString EditorTextOf(const QString& slotText);
// The editor's text as the slot keeps it: when the slot's text held CR LF line ends, every LF
// goes back to CR LF; otherwise the text is taken as it is.
QString SlotTextFromEditor(const QString& editorText, const QString& oldSlotText);

// Asked before an edited text is stored: a text that begins with "empty" makes the slot empty
// (never handed over), so the user is asked whether to store it all the same (Yes/No). A text
// equal to the slot's, or not beginning with "empty", is stored without a question. Answers
// whether to store it.
bool ConfirmEditedText(Reporter& reporter, int slot, const QString& oldText, const QString& newText);

// "Edit": stores the text in the slot of the line by the path of "replc" (StoreInSlot). A line
// that shows no slot, or a text equal to the slot's, changes nothing. Answers whether it stored.
bool StoreEditedSlot(SnippetList& list, int line, const QString& text);

// "Clear slot": the slot of the line becomes "empty", as the files mark an empty slot, by the
// path of "replc". A slot that holds exactly "empty" already, and a line that shows no slot,
// change nothing. Answers whether the slot changed.
bool ClearSlotLine(SnippetList& list, int line);

// Undo and redo of the window's changes to the set (SetHistory). The slots that changed get their
// tool tips again, the list is redrawn, and the Paste field shows FirstEmptySlot, which becomes
// the PasteNumber when the command undone or redone made it so (insert, up, down). Nothing to
// undo or redo changes nothing and answers slot 0.
SetChange UndoSetChange(SnippetList& list);
SetChange RedoSetChange(SnippetList& list);
