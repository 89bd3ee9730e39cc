#pragma once

#include <QString>
#include <QStringList>

class Program;

// Names of ".txt" files in the folder (case-sensitive ending, longer than 4 characters,
// directories skipped) in the order the system delivers them.
QStringList FindSnippetFiles(const QString& folder);

// Writes the discovery report to the information list: at start-up it first empties the
// list, otherwise it first adds the separator; then the heading and one line per file.
void ReportSnippetFiles(Program& program, bool atStartup);

// Switches the active file to the named file of the snippet folder, asking first whether
// to save a modified set. Answers false when the switch was abandoned (a failed save after
// Yes, or an unreadable file), in which case the previous set and file stay active.
bool LoadSnippetFile(Program& program, const QString& fileName);

// Finds the snippet files again, reports them and refills the commands box.
void RereadSnippetFiles(Program& program);

// Start-up, from creating the sub-folders to reading the first file into the slots:
// creates missing folders in order, finds the files, creates the default file with the
// sample snippet when there is none, chooses the active file, reads the settings when the
// file existed, applies the language, reads the active file and refills the list, lists
// the found files and fills the commands box.
void StartUpFiles(Program& program);

// The sample snippet a new default file receives in slot 1.
QString SampleSnippet();
