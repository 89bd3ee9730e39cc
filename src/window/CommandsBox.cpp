#include "window/CommandsBox.h"

#include "common/AppFolders.h"
#include "common/FileNames.h"
#include "platform/DesktopService.h"
#include "snippets/SnippetFiles.h"
#include "snippets/SnippetModel.h"
#include "texts/Reporter.h"
#include "texts/TextTables.h"

void CommandsBox::reportOpenFailure(int ShellExecuteResult)
{
    m_reporter.AppendInfoLine(m_texts.message(Msg::ShellExecuteError) +
                              ShellExecuteErrorText(ShellExecuteResult));
}

void CommandsBox::openPath(const QString& path)
{
    // The handler is not waited for: when it fails after starting, the line comes then.
    const int ShellExecuteResult =
        m_desktop.openPath(path, [this](int lateResult) { reportOpenFailure(lateResult); });
    if (ShellExecuteResult > 32)
        return;
    reportOpenFailure(ShellExecuteResult);
}

namespace {

// The handler could not start, or the desktop knows none for the file's type.
bool noHandler(int result)
{
    return result == 27 || result == 31;
}

} // namespace

// A plain desktop has no PDF viewer; every desktop has a browser, which shows PDF files.
void CommandsBox::openGuide(const QString& path)
{
    const int result = m_desktop.openPath(path, [this, path](int lateResult) {
        if (noHandler(lateResult))
            openGuideInBrowser(path);
        else
            reportOpenFailure(lateResult);
    });
    if (result > 32)
        return;
    if (noHandler(result))
        openGuideInBrowser(path);
    else
        reportOpenFailure(result);
}

void CommandsBox::openGuideInBrowser(const QString& path)
{
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const auto viewerNeeded = [this, name] {
        m_reporter.showOk(m_texts.notice(Notice::PdfViewerNeeded).arg(name));
    };
    const int result = m_desktop.openInWebBrowser(path, [viewerNeeded](int) { viewerNeeded(); });
    if (result <= 32)
        viewerNeeded();
}

QStringList CommandsBox::CommandsBoxEntries() const
{
    QStringList entries;
    entries.reserve(FixedCommandCount + m_snippets.SnippetFileNames.size());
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
    const int atEntry = entryIndex - FixedCommandCount;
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
        m_files.RereadSnippetFiles();
        FillCommandsBox();
    } else {
        const QString& prefix = texts.command(Cmd::LoadSnippetFilePrefix);
        if (!prefix.isEmpty() && entryText.contains(prefix))
            m_files.LoadSnippetFile(
                snippetFileOfEntry(entryText.right(entryText.size() - prefix.size()), entryIndex));
    }
}

QString ShellExecuteErrorText(int code)
{
    switch (code) {
    case 0:
        return QStringLiteral("The operating system is out of memory or resources.");
    case 2:
        return QStringLiteral("The specified file was not found.");
    case 3:
        return QStringLiteral("The specified path was not found.");
    case 5:
        return QStringLiteral("The operating system denied access to the specified file.");
    case 8:
        return QStringLiteral("There was not enough memory to complete the operation.");
    case 11:
        return QStringLiteral("The .exe file is invalid (non-Win32 .exe or error in .exe image).");
    case 26:
        return QStringLiteral("A sharing violation occurred.");
    case 27:
        return QStringLiteral("The file name association is incomplete or invalid.");
    case 28:
        return QStringLiteral("The DDE transaction could not be completed because the request timed out.");
    case 29:
        return QStringLiteral("The DDE transaction failed.");
    case 30:
        return QStringLiteral("The DDE transaction could not be completed because other DDE transactions "
                              "were being processed.");
    case 31:
        return QStringLiteral("There is no application associated with the given file name extension. This "
                              "error will also be returned if you attempt to print a file that is not "
                              "printable.");
    case 32:
        return QStringLiteral("The specified DLL was not found.");
    default:
        return code > 32 ? QStringLiteral("OK") : QStringLiteral("The return value is unknown");
    }
}
