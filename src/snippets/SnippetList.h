#pragma once

#include <QString>
#include <QStringList>

class Program;

// Line n of the snippet list: "#", n as two digits, ": ", then the slot text exactly as
// stored (CR, LF and TAB kept, placeholders unexpanded).
QString SnippetLine(const QString& slotText, int n);
// The header line: ActiveFileName followed by ":".
QString SnippetListHeader(const Program& program);
// Header line and the 51 slot lines, in list order, as the list shows them: each cut for
// display (CutForDisplay), so a huge snippet costs the list no more than a short one. The
// full text of a line is SnippetListLineText's.
QStringList SnippetListLines(const Program& program);

// Full refresh after a read: FinishLoading; MoveNumber becomes the highest occupied slot and
// PasteNumber the lowest empty one (each kept when there is none); the lines replace the
// list's content and both fields show the remembered numbers. Without a view only the data
// changes.
void RefillSnippetList(Program& program);
// Redraws the lines from the slots; fields, numbers, slots and flags stay as they are.
void RebuildSnippetList(Program& program);
// The user selected line i (0 is the header): an empty slot's number goes to the Paste field,
// any other (the header's 0 included) to the Move field. The remembered numbers stay. A line
// outside 0..51 (none selected) changes nothing.
void SnippetListSelectionChanged(Program& program, int line);

// Asks SnippetListLineText for the selected line.
constexpr int SelectedLine = -2;
// The full text of a line, as delivery takes it (never cut for display). SelectedLine asks the
// view for its selection; a negative index (no selection included) means the header line.
// The text is built from the slots, which the list always mirrors; an index past the last
// line gives the empty text.
QString SnippetListLineText(const Program& program, int index);
