#pragma once

#include <QString>
#include <QStringList>

struct AppFolders;
struct Settings;
struct SnippetModel;
struct TextTables;
class Reporter;
class SnippetList;

// Names of the ".txt" files in the folder, in the order the system delivers them (unsorted):
// directories are skipped, and so are names of 4 characters or fewer and names whose last
// four characters are not exactly ".txt" (case-sensitive). A missing folder gives none.
QStringList FindSnippetFiles(const QString& folder);

// The snippet files of the application folder: finding them, reporting them, switching the
// active set, and the files' part of the start-up.
class SnippetFiles {
public:
    SnippetFiles(const AppFolders& folders, SnippetList& list, Reporter& reporter, const TextTables& texts)
        : m_folders(folders), m_list(list), m_reporter(reporter), m_texts(texts)
    {
    }

    // Writes the discovery report to the information list: at start-up it first empties the
    // list (whatever "Stop LB2" says), otherwise it first adds the 300-hyphen separator; then the
    // heading FoundSnippetFiles and one line "./_SnippetFiles/<name>" per file, in list order.
    void ReportSnippetFiles(bool atStartup);

    // While the set is modified, asks "<name> was modified. Would you like to save the changes?"
    // and saves on Yes. Answers false only when the user said Yes and the save failed (reported),
    // so the caller keeps the set rather than lose its changes.
    bool OfferToSaveModifiedSet();

    // Switches the active file to the named file of the snippet folder, asking first whether to
    // save a modified set. A switch that goes ahead clears SnippetsModified, adds the new path to
    // the information list, refills the snippet list and refreshes the 50 snippet tool tips.
    // Answers false when the switch was abandoned (the save after Yes failed, or the chosen file
    // cannot be read; both reported): the previous file, slots and SnippetsModified stay.
    bool LoadSnippetFile(const QString& fileName);

    // Finds the snippet files again and reports them (after the separator). The active file, the
    // slots and SnippetsModified stay as they are; the caller refills the commands box.
    void RereadSnippetFiles();

    // Start-up from creating the sub-folders to reporting the found files. Creates the four
    // sub-folders when missing (snippet files, help, settings, user files), hands out the guides
    // the program carries where they are missing, notes whether the default and the settings file
    // exist, finds the snippet files, writes the default file with the sample snippet when none
    // was found, chooses the active file (the default file when it existed, else the first
    // found), reads the settings when that file existed, applies the language, reads the active
    // file, refills the list and reports the found files. Failures are reported and start-up goes
    // on; the caller fills the commands box.
    void StartUpFiles(Settings& settings, TextTables& texts);

private:
    SnippetModel& model();

    const AppFolders& m_folders;
    SnippetList& m_list;
    Reporter& m_reporter;
    const TextTables& m_texts;
};

// The sample snippet a new default file receives in slot 1.
QString SampleSnippet();

// The line of 300 hyphens that precedes every later listing of the found files.
QString InformationSeparator();
