#pragma once

#include "common/UnicodeTextFile.h"

#include <QString>
#include <QStringList>

class Program;
struct SnippetSet;

// The snippet file as text: 51 entries "#NN: " + slot text + LF (LF becomes CR LF on disk).
QString SnippetFileText(const SnippetSet& set);

// Splits decoded file text into entry texts: CR LF folded to LF, text before the first "#"
// line dropped, trailing LFs of each entry removed. Every entry line counts, also past 51.
QStringList ParseSnippetEntries(const QString& text);

// Writes slots 1 to 51 to the file, replacing it safely. A failure is reported with
// FileOpenError and the error number, leaves the old file and answers false.
bool WriteSnippetFile(Program& program, const QString& path);

// Reads the file into slots 1..found (at most 51) and answers the number of entry lines
// found; 0 when it cannot be opened (reported, nothing changes, LastReadCount kept).
int ReadSnippetFile(Program& program, const QString& path);

// The read half without reporting: for callers that decide themselves what a failure means.
FileResult ReadSnippetFileQuietly(SnippetSet& set, const QString& path, int& found);
