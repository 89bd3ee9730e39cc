#pragma once

#include <QString>
#include <QStringList>

class Program;

// Line n of the snippet list: "#", two digits, ": ", the slot text as stored.
QString SnippetLine(const QString& slotText, int n);
// Header line and the 51 slot lines.
QStringList SnippetListLines(const Program& program);

// Full refresh after a read: FinishLoading, Move and Paste numbers from the slots, lines, fields.
void RefillSnippetList(Program& program);
// Redraws the lines from the slots; nothing else changes.
void RebuildSnippetList(Program& program);
// The user selected line i: an empty slot's number goes to the Paste field, any other to Move.
void SnippetListSelectionChanged(Program& program, int line);
// Text of a line as shown; a negative index means the header line. -2 asks for the selected line.
constexpr int SelectedLine = -2;
QString SnippetListLineText(const Program& program, int index);
