/*
 * Builds the entry texts of the commands box and turns a chosen entry's text back into an action.
 * Fixed commands are recognised by their text alone, compared with the same table that filled the
 * box; the index serves only to tell snippet files apart. Folders go through openPath, the guides
 * through openGuide with the web browser as fallback, and snippet files are handed to m_files. An
 * open can fail at once or later through a callback, and both cases are handled alike.
 */
#include "window/CommandsBox.h"

#include "common/AppFolders.h"
#include "common/FileNames.h"
#include "platform/DesktopService.h"
#include "snippets/SnippetFiles.h"
#include "snippets/SnippetModel.h"
#include "texts/Reporter.h"
#include "texts/TextTables.h"

#include <QFileInfo>

void CommandsBox::reportOpenFailure(OpenResult failure)
{
    m_reporter.AppendInfoLine(m_texts.message(Msg::ShellExecuteError) + OpenFailureText(failure));
}

// An early failure comes back as the return value, a late one through the callback. The callback
// holds this, so the box has to exist for as long as the desktop may still call it.
void CommandsBox::openPath(const QString& path)
{
    // The handler is not waited for: when it fails after starting, the line comes then.
    const OpenResult result =
        m_desktop.openPath(path, [this](OpenResult lateFailure) { reportOpenFailure(lateFailure); });
    if (result != OpenResult::Opened)
        reportOpenFailure(result);
}

namespace {

// The handler could not start, or the desktop knows none for the file's type.
bool noHandler(OpenResult result)
{
    return result == OpenResult::HandlerIncomplete || result == OpenResult::NoHandler;
}

} // namespace

// A plain desktop has no PDF viewer; every desktop has a browser, which shows PDF files.
void CommandsBox::openGuide(const QString& path)
{
    // The path is captured by value: a late failure can arrive after this function has returned,
    // when the caller's string may be gone.
    const OpenResult result = m_desktop.openPath(path, [this, path](OpenResult lateFailure) {
        if (noHandler(lateFailure))
            openGuideInBrowser(path);
        else
            reportOpenFailure(lateFailure);
    });
    if (result == OpenResult::Opened)
        return;
    if (noHandler(result))
        openGuideInBrowser(path);
    else
        reportOpenFailure(result);
}

void CommandsBox::openGuideInBrowser(const QString& path)
{
    const QString name = QFileInfo(path).fileName(); // after the last separator: on Windows "\\" as well
    const auto viewerNeeded = [this, name] {
        m_reporter.showOk(m_texts.notice(Notice::PdfViewerNeeded).arg(name));
    };
    // The reason for a browser failure is dropped: whichever it is, at once or later, the user
    // gets the same viewer message.
    const OpenResult result = m_desktop.openInWebBrowser(path, [viewerNeeded](OpenResult) { viewerNeeded(); });
    if (result != OpenResult::Opened)
        viewerNeeded();
}

QStringList CommandsBox::CommandsBoxEntries() const
{
    QStringList entries;
    entries.reserve(FixedCommandCount + m_snippets.SnippetFileNames.size());
    // The cast relies on the fixed commands being numbered from 0 in table order. Each lands at
    // index k, so the snippet file at list position i lands at FixedCommandCount + i, which
    // snippetFileOfEntry undoes.
    for (int k = 0; k < FixedCommandCount; ++k)
        entries.append(m_texts.command(Cmd(k)));
    const QString& prefix = m_texts.command(Cmd::LoadSnippetFilePrefix);
    for (const QString& name : m_snippets.SnippetFileNames)
        entries.append(prefix + displayFileName(name));
    return entries;
}

void CommandsBox::FillCommandsBox()
{
    if (m_view)
        m_view->setEntries(CommandsBoxEntries());
}

// The found name an entry text stands for. A name that is not valid UTF-8 shows in the box
// as the system decodes it, so the entry is matched with the found names as they show;
// among names that show alike, the one at the chosen entry's place. A name not found (typed
// by hand) is taken as it is.
QString CommandsBox::snippetFileOfEntry(const QString& shown, int entryIndex) const
{
    const QStringList& names = m_snippets.SnippetFileNames;
    // With ten fixed entries, entry 12 is found name 2. The default index -1 gives a negative
    // place and leaves the match to the search below.
    const int atEntry = entryIndex - FixedCommandCount;
    // The shown text is compared too, because the index alone could point at another name once the
    // list has changed since the box was filled.
    if (atEntry >= 0 && atEntry < names.size() && displayFileName(names.at(atEntry)) == shown)
        return names.at(atEntry);
    for (const QString& name : names) {
        if (displayFileName(name) == shown)
            return name;
    }
    return shown;
}

void CommandsBox::RunSelectedCommand(const QString& entryText, int entryIndex)
{
    const TextTables& texts = m_texts;
    const QString& app = m_folders.appFolder;
    const auto is = [&](Cmd key) { return entryText == texts.command(key); };

    if (is(Cmd::CommandSeparator))
        m_reporter.AppendInfoLine(texts.message(Msg::SeparatorSelected));
    else if (is(Cmd::OpenHelpPdf))
        openGuide(app + AppFolders::helpSub() + QStringLiteral("Help.pdf"));
    else if (is(Cmd::OpenHilfePdf))
        openGuide(app + AppFolders::helpSub() + QStringLiteral("Hilfe.pdf"));
    else if (is(Cmd::OpenAppFolder))
        openPath(app);
    else if (is(Cmd::OpenHelpFolder))
        openPath(app + AppFolders::helpSub());
    else if (is(Cmd::OpenSettingsFolder))
        openPath(app + AppFolders::settingsSub());
    else if (is(Cmd::OpenSnippetFilesFolder))
        openPath(app + AppFolders::snippetSub());
    else if (is(Cmd::OpenUserFilesFolder))
        openPath(app + AppFolders::userFilesSub());
    else if (is(Cmd::RereadSnippetFiles)) {
        // The order matters: the refill builds its entries from the found names, so the files have
        // to be looked up again first.
        m_files.RereadSnippetFiles();
        FillCommandsBox();
    } else {
        const QString& prefix = texts.command(Cmd::LoadSnippetFilePrefix);
        // An empty prefix is contained in every text and would turn any unknown entry into a load.
        // With a prefix of 5 characters, a text of 12 passes on its last 7.
        if (!prefix.isEmpty() && entryText.contains(prefix))
            m_files.LoadSnippetFile(
                snippetFileOfEntry(entryText.right(entryText.size() - prefix.size()), entryIndex));
    }
}

QString OpenFailureText(OpenResult result)
{
    switch (result) {
    case OpenResult::Opened:
        return QStringLiteral("OK");
    case OpenResult::OutOfResources:
        return QStringLiteral("The operating system is out of memory or resources.");
    case OpenResult::FileNotFound:
        return QStringLiteral("The specified file was not found.");
    case OpenResult::PathNotFound:
        return QStringLiteral("The specified path was not found.");
    case OpenResult::AccessDenied:
        return QStringLiteral("The operating system denied access to the specified file.");
    case OpenResult::OutOfMemory:
        return QStringLiteral("There was not enough memory to complete the operation.");
    case OpenResult::BadProgram:
        return QStringLiteral("The .exe file is invalid (non-Win32 .exe or error in .exe image).");
    case OpenResult::SharingViolation:
        return QStringLiteral("A sharing violation occurred.");
    case OpenResult::HandlerIncomplete:
        return QStringLiteral("The file name association is incomplete or invalid.");
    case OpenResult::HandlerTimedOut:
        return QStringLiteral("The DDE transaction could not be completed because the request timed out.");
    case OpenResult::HandlerFailed:
        return QStringLiteral("The DDE transaction failed.");
    case OpenResult::HandlerBusy:
        return QStringLiteral("The DDE transaction could not be completed because other DDE transactions "
                              "were being processed.");
    case OpenResult::NoHandler:
        return QStringLiteral("There is no application associated with the given file name extension. This "
                              "error will also be returned if you attempt to print a file that is not "
                              "printable.");
    case OpenResult::LibraryMissing:
        return QStringLiteral("The specified DLL was not found.");
    // Without a default label the compiler can warn when a new result has no text; Unknown and
    // values outside the enumeration reach the final return.
    case OpenResult::Unknown:
        break;
    }
    return QStringLiteral("The return value is unknown");
}
