#pragma once

#include <QString>
#include <QStringList>

class Program;

// The entries of the commands box: the ten fixed entries of the active command table in table
// order, then LoadSnippetFilePrefix + name for each found snippet file, in list order, the
// name as the system shows it.
QStringList CommandsBoxEntries(const Program& program);

// Rebuilds the commands box from CommandsBoxEntries; the view selects entry 0 without
// running it. Without a view nothing happens.
void FillCommandsBox(Program& program);

// Runs the chosen entry. Compared exactly with the active command table, in this order: a
// separator adds SeparatorSelected to the information list; the two help documents and the
// five folders are opened through the desktop, and a result of 32 or less adds
// ShellExecuteError + ShellExecuteErrorText(result) to the information list; the re-read
// entry finds the snippet files again. Otherwise, when the text contains the load prefix, its
// last (length - prefix length) characters name the snippet file to load (a found name that
// is not valid UTF-8 is matched as it shows, entryIndex telling apart names that show
// alike). Anything else, the empty text included, does nothing.
void RunSelectedCommand(Program& program, const QString& entryText, int entryIndex = -1);

// The English text for a desktop-open result code: a fixed text for 0, 2, 3, 5, 8, 11 and
// 26 to 32, "OK" above 32, "The return value is unknown" for any other value.
QString ShellExecuteErrorText(int code);
