#pragma once

#include "platform/DesktopService.h"

#include <QString>
#include <QStringList>

class Reporter;
class SnippetFiles;
struct AppFolders;
struct SnippetModel;
struct TextTables;

// Where the commands box shows its entries (the window's combo box).
class CommandsBoxView {
public:
    virtual ~CommandsBoxView() = default;
    // Replaces the entries and selects the first without running it.
    virtual void setEntries(const QStringList& entries) = 0;
};

// The commands box: its entries and what choosing one does.
class CommandsBox {
public:
    CommandsBox(const AppFolders& folders, const TextTables& texts, Reporter& reporter,
                DesktopService& desktop, SnippetFiles& files, const SnippetModel& snippets)
        : m_folders(folders), m_texts(texts), m_reporter(reporter), m_desktop(desktop), m_files(files),
          m_snippets(snippets)
    {
    }

    void attach(CommandsBoxView* view) { m_view = view; }

    // The entries of the commands box: the ten fixed entries of the active command table in table
    // order, then LoadSnippetFilePrefix + name for each found snippet file, in list order, the
    // name as the system shows it.
    QStringList CommandsBoxEntries() const;

    // Rebuilds the commands box from CommandsBoxEntries; the view selects entry 0 without
    // running it. Without a view nothing happens.
    void FillCommandsBox();

    // Runs the chosen entry. Compared exactly with the active command table, in this order: a
    // separator adds SeparatorSelected to the information list; the two help documents and the
    // five folders are opened through the desktop, and a failure adds
    // ShellExecuteError + OpenFailureText(result) to the information list, except that
    // a guide that finds no handler for PDF files (NoHandler or HandlerIncomplete, at once or later) is opened in the
    // web browser, and without one a message box says that a PDF viewer is needed; the re-read
    // entry finds the snippet files again and refills the box. Otherwise, when the text contains
    // the load prefix, its last (length - prefix length) characters name the snippet file to load
    // (a found name that is not valid UTF-8 is matched as it shows, entryIndex telling apart names
    // that show alike). Anything else, the empty text included, does nothing.
    void RunSelectedCommand(const QString& entryText, int entryIndex = -1);

private:
    void openPath(const QString& path);
    void openGuide(const QString& path);
    void openGuideInBrowser(const QString& path);
    void reportOpenFailure(OpenResult result);
    QString snippetFileOfEntry(const QString& shown, int entryIndex) const;

    const AppFolders& m_folders;
    const TextTables& m_texts;
    Reporter& m_reporter;
    DesktopService& m_desktop;
    SnippetFiles& m_files;
    const SnippetModel& m_snippets;
    CommandsBoxView* m_view = nullptr;
};

// The English text that follows ShellExecuteError for an open's result ("OK" when it opened).
QString OpenFailureText(OpenResult result);
