#pragma once

#include <QString>
#include <QStringList>

class Program;

// Names of the ".txt" files in the folder, in the order the system delivers them (unsorted):
// directories are skipped, and so are names of 4 characters or fewer and names whose last
// four characters are not exactly ".txt" (case-sensitive). A missing folder gives none.
QStringList FindSnippetFiles(const QString& folder);

// Writes the discovery report to the information list: at start-up it first empties the
// list (whatever "Stop LB2" says), otherwise it first adds the 300-hyphen separator; then the
// heading FoundSnippetFiles and one line "./_SnippetFiles/<name>" per file, in list order.
void ReportSnippetFiles(Program& program, bool atStartup);

// While the set is modified, asks "<name> was modified. Would you like to save the changes?"
// and saves on Yes. Answers false only when the user said Yes and the save failed (reported),
// so the caller keeps the set rather than lose its changes.
bool OfferToSaveModifiedSet(Program& program);

// Switches the active file to the named file of the snippet folder, asking first whether to
// save a modified set. A switch that goes ahead clears SnippetsModified, adds the new path to
// the information list, refills the snippet list and refreshes the 50 snippet tool tips.
// Answers false when the switch was abandoned (the save after Yes failed, or the chosen file
// cannot be read; both reported): the previous file, slots and SnippetsModified stay.
bool LoadSnippetFile(Program& program, const QString& fileName);

// Finds the snippet files again, reports them (after the separator) and refills the
// commands box. The active file, the slots and SnippetsModified stay as they are.
void RereadSnippetFiles(Program& program);

// Start-up from creating the sub-folders to filling the commands box; the caller has set
// program.folders.appFolder. Creates the four sub-folders when missing (snippet files, help,
// settings, user files), hands out the guides the program carries where they are missing,
// notes whether the default and the settings file exist, finds the
// snippet files, writes the default file with the sample snippet when none was found,
// chooses the active file (the default file when it existed, else the first found), reads
// the settings when that file existed, applies the language, reads the active file, refills
// the list, reports the found files and fills the commands box. Failures are reported and
// start-up goes on.
void StartUpFiles(Program& program);

// The sample snippet a new default file receives in slot 1.
QString SampleSnippet();

// The line of 300 hyphens that precedes every later listing of the found files.
QString InformationSeparator();
