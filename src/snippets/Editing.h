#pragma once

#include "snippets/SetHistory.h"

#include <QString>

class ClipboardService;
class Reporter;
class SnippetList;
struct SnippetSet;

// The editing buttons under the snippet list: "up" (1104) and "down" (1105) move the snippet
// named in the Move field, "insert" (1106) and "replc" (1107) take the clipboard's text,
// "save" (1109) writes the set to the active file. None of them shows a message of its own.

// The Move field as a slot number 1..51. Its text, trimmed of white space at both ends, may
// hold only "0123456789 "; the number is its leading digits ("1 2" is 1, "007" is 7). A valid
// number is returned and the field is left exactly as typed. Anything else (an empty field,
// 0, 52 and above however many digits, a sign, a point, letters, a tab between digits) falls
// back silently to LastOccupiedSlot (51 on an all-empty set): that becomes MoveNumber, is
// shown in the field and returned. Without a snippet list the field counts as empty.
int ReadMoveField(SnippetList& list);

// The Paste field, by the same rules as ReadMoveField; the fallback is FirstEmptySlot (51 on
// a full set) and becomes PasteNumber.
int ReadPasteField(SnippetList& list);

// "up": the snippet of slot n (ReadMoveField) changes place with slot n - 1, and the Move
// field shows n - 1 so that the next click moves it further (MoveNumber stays). On slot 1
// nothing changes, SnippetsModified included. Otherwise sets SnippetsModified, redraws the
// list (no line selected), refreshes the tool tips of n - 1 and n, and makes FirstEmptySlot
// the PasteNumber shown in the Paste field. An empty slot moves like any other.
void OnUpButton(SnippetList& list);

// "down": the mirror of "up" with slot n + 1; on slot 51 nothing changes. Tool tips of n + 1,
// then n. The Move field shows n + 1, except after moving slot 50, when it keeps its text
// (the snippet is now in slot 51, which cannot move further down).
void OnDownButton(SnippetList& list);

// "insert": stores the clipboard's text in FirstEmptySlot (slot 51, overwritten, on a full
// set), whatever the Paste field says. Sets SnippetsModified, refreshes that slot's tool tip,
// redraws the list and makes the new FirstEmptySlot the PasteNumber shown in the Paste field.
// A clipboard that cannot be opened gives "empty" (the slot stays empty); one without text
// gives the empty text (the slot becomes occupied). Answers the slot it filled.
int OnInsertButton(SnippetList& list, ClipboardService& clipboard);

// "replc": stores the clipboard's text in the slot of ReadPasteField, with the clipboard
// rules of OnInsertButton. Sets SnippetsModified, refreshes that slot's tool tip, redraws the
// list and shows FirstEmptySlot in the Paste field without making it the PasteNumber. Answers
// the slot it filled.
int OnReplaceButton(SnippetList& list, ClipboardService& clipboard);

// What "replc" does once it has its text, for every command that puts a text into one slot
// (replc, edit, clear): stores the text in slot n, notes the change in the undo history as
// `command`, sets SnippetsModified, refreshes that slot's tool tip, redraws the list and shows
// FirstEmptySlot in the Paste field without making it the PasteNumber.
void StoreInSlot(SnippetList& list, int n, const QString& text, SetCommand command);

// The bare write of "save": slots 1..51 to the active file in the standard format, nothing else
// changed (SnippetsModified included). A failure shows the file-open error box (through the
// error-box limit) and answers false; the old file stays as it was. The window's "save" goes
// through SnippetFiles::SaveActiveSet, which also keeps the file's own format and the entries
// past slot 51, looks for changes made on disk meanwhile, and clears SnippetsModified.
bool OnSaveButton(const SnippetSet& set, Reporter& reporter);

// The clipboard's text; the empty text when it holds none; "empty" when it cannot be opened.
QString ReadTextFromClipboard(ClipboardService& clipboard);
