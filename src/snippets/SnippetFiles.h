#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class Clock;
class FileWatchService;
struct AppFolders;
struct FileStamp;
struct Settings;
struct SnippetSet;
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
// The active set's file is followed on disk: a change made by another program (an editor, a
// synced folder) is read as soon as the file has been quiet for a moment, unless the window has
// changes of its own; and no write of the set ever goes over such a change unasked.
class SnippetFiles {
public:
    // How long the file must be quiet before a change is read: an editor's save in several steps
    // is read once, whole.
    static constexpr int QuietMilliseconds = 300;
    // How often a file caught half-written or unreadable is tried again before that is said.
    static constexpr int ReadAttempts = 10;

    SnippetFiles(const AppFolders& folders, SnippetList& list, Reporter& reporter, const TextTables& texts,
                 const Clock& clock, FileWatchService& watch)
        : m_folders(folders), m_list(list), m_reporter(reporter), m_texts(texts), m_clock(clock),
          m_watch(watch)
    {
    }

    // Writes the discovery report to the information list: at start-up it first empties the
    // list (whatever "Stop LB2" says), otherwise it first adds the 300-hyphen separator; then the
    // heading FoundSnippetFiles and one line "./_SnippetFiles/<name>" per file, in list order.
    void ReportSnippetFiles(bool atStartup);

    // While the set is modified, asks "<name> was modified. Would you like to save the changes?"
    // and saves on Yes. Answers false only when the user said Yes and the save failed (reported),
    // so the caller keeps the set rather than lose its changes. When the file changed on disk
    // since it was read or written, the question is instead which version to keep (SaveActiveSet).
    bool OfferToSaveModifiedSet();

    // Writes the slots to the active file, in the format the file came in (SnippetFileFormatFor)
    // and with the entries past slot 51 after them; a completed save clears SnippetsModified.
    // When the file changed on disk since the program read or wrote it, first asks which version
    // to keep: Yes keeps the window's (the file's version is copied beside it first), No keeps the
    // file's (the window's version is written beside it, in the standard format, then the file is
    // read into the window). Answers false when a write failed (reported).
    bool SaveActiveSet();

    // Looks at the active file after a change was seen: a file that changed is read again into
    // the slots, the list and the tool tips, with one information line, while the window has no
    // changes of its own (with them, one line says so and nothing is read). A file that is gone,
    // unreadable, without entries or changing while read is tried again after the quiet time,
    // ReadAttempts times; it never replaces the slots, and one line says so. A file still gone
    // then sets SnippetsModified: the window holds the only copy, so closing asks to save it.
    void CheckActiveFileOnDisk();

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
    // found), reads the settings when that file existed, applies the language, opens instead the
    // set used last when the settings ask for it and it can be read (when not, one information
    // line names the set opened instead), reads the active file, refills the list and reports the found files. Failures are reported and start-up goes
    // on; the caller fills the commands box.
    void StartUpFiles(Settings& settings, TextTables& texts);

    // Runs `seen` after each change the watch reports in the snippet folder or to the active file.
    void setFolderObserver(std::function<void()> seen) { m_folderObserver = std::move(seen); }

private:
    SnippetModel& model();

    // One information line when the active file holds text but no entry, or more entries than
    // the window shows.
    void reportContent();
    // For each set of the folder whose save in place did not complete: asks whether to put back
    // the version kept before it (Yes) or keep the file as it is (No; the kept version goes).
    // Answers the information lines to show once the list has been started.
    QStringList offerKeptVersions();
    // Watches the active file from now on.
    void followActiveFile();
    // A change seen: the check waits until the file was quiet for QuietMilliseconds.
    void activeFileTouched();
    // Looks at the file once it has been quiet for QuietMilliseconds.
    void checkAfterQuietTime();
    // Tries the check again later, or after the last attempt says `line` once.
    void tryAgainLater(const FileStamp& stamp, const QString& line);
    // Says a line about the file on disk, unless it was the last one said about this version.
    void sayOnce(const FileStamp& stamp, const QString& line);
    // Whether a fresh read holds the entries the program last read or wrote; if so, the file
    // was only touched or saved again as it was, and its stamp is noted.
    bool sameEntriesAsLastSeen(const SnippetSet& read);
    // Whether the file changed on disk since it was read or written; a change that left the
    // same entries only updates the stamp.
    bool changedOnDisk();
    // Writes the slots to the active file and notes the file as written.
    bool writeActiveSet();
    // Reads the active file into the window: slots, list, tips and SnippetsModified.
    void showActiveFile(SnippetSet& read, int found);
    // A free name beside the active file for a copy of one version, "<name> (changed <time>).txt".
    QString copyName();

    const AppFolders& m_folders;
    SnippetList& m_list;
    Reporter& m_reporter;
    const TextTables& m_texts;
    const Clock& m_clock;
    FileWatchService& m_watch;
    quint64 m_changesSeen = 0; // the check runs only for the last change of a burst
    int m_attempts = 0;
    QString m_lastLine; // the last line said about the file on disk, not said twice in a row
    std::function<void()> m_folderObserver;
};

// The sample snippet a new default file receives in slot 1.
QString SampleSnippet();

// The line of 300 hyphens that precedes every later listing of the found files.
QString InformationSeparator();
