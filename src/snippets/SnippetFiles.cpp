#include "snippets/SnippetFiles.h"

#include "common/AppFolders.h"
#include "common/FileNames.h"
#include "common/HelpFiles.h"
#include "settings/Settings.h"
#include "snippets/SnippetFile.h"
#include "snippets/SnippetList.h"
#include "snippets/SnippetModel.h"
#include "texts/Reporter.h"
#include "texts/TextTables.h"

#include <QDir>
#include <QFileInfo>

#include <dirent.h>
#include <sys/stat.h>

QString SampleSnippet()
{
    return QStringLiteral("Musterstadt, den @@d.monat.yyyy@@") + QLatin1Char('\t') +
           QStringLiteral("Mit freundlichen Grüßen");
}

QString InformationSeparator()
{
    return QString(300, QLatin1Char('-'));
}

QStringList FindSnippetFiles(const QString& folder)
{
    // Read straight from the system rather than through QDir, which drops names that are not
    // valid UTF-8: those are kept by their bytes (FileNames.h). Hidden names count like any
    // other; directories (and links to them), devices and pipes are left out, so reading a
    // found file never blocks.
    QStringList names;
    DIR* dir = ::opendir(nativeFileName(folder).constData());
    if (!dir)
        return names;
    const int dirFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray bytes(entry->d_name);
        if (bytes.size() <= 4 || !bytes.endsWith(".txt"))
            continue;
        struct stat st {};
        if (::fstatat(dirFd, entry->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode))
            continue;
        names.append(fileNameFromNative(bytes));
    }
    ::closedir(dir);
    return names;
}

SnippetModel& SnippetFiles::model()
{
    return m_list.model();
}

void SnippetFiles::ReportSnippetFiles(bool atStartup)
{
    if (atStartup)
        m_reporter.info.Clear();
    else
        m_reporter.AppendInfoLine(InformationSeparator());
    m_reporter.AppendInfoLine(m_texts.message(Msg::FoundSnippetFiles));
    const QString folder = QLatin1Char('.') + AppFolders::snippetSub();
    for (const QString& name : model().SnippetFileNames)
        m_reporter.AppendInfoLine(folder + displayFileName(name));
}

bool SnippetFiles::OfferToSaveModifiedSet()
{
    const SnippetSet& set = model();
    if (!set.SnippetsModified)
        return true;
    const QString question = set.ActiveFileName + m_texts.message(Msg::FileModifiedQuestion);
    return !m_reporter.askYesNo(question) || WriteSnippetFile(set, m_reporter, set.ActiveFilePath);
}

bool SnippetFiles::LoadSnippetFile(const QString& fileName)
{
    SnippetSet& set = model();
    // A save that fails keeps the set and its file: switching now would lose the changes.
    if (!OfferToSaveModifiedSet())
        return false;

    const QString path = m_folders.snippetFolder() + fileName;
    int found = 0;
    const FileResult read = ReadSnippetFileQuietly(set, path, found);
    if (!read.ok) {
        // Nothing of the set changed; the previous file stays active.
        m_reporter.reportFileError(path, read.error);
        return false;
    }

    set.SnippetsModified = false;
    set.ActiveFilePath = path;
    m_reporter.AppendInfoLine(displayFileName(path));
    m_list.RefillSnippetList();
    for (int n = 1; n <= 50; ++n)
        m_list.slotTextChanged(n);
    return true;
}

void SnippetFiles::RereadSnippetFiles()
{
    model().SnippetFileNames = FindSnippetFiles(m_folders.snippetFolder());
    ReportSnippetFiles(false);
}

void SnippetFiles::StartUpFiles(Settings& settings, TextTables& texts)
{
    const AppFolders& folders = m_folders;
    const QString subFolders[] = {AppFolders::snippetSub(), AppFolders::helpSub(), AppFolders::settingsSub(),
                                  AppFolders::userFilesSub()};
    for (const QString& sub : subFolders) {
        const QString path = folders.appFolder + sub;
        // A folder that cannot be made is not reported: the file operations on it report.
        if (!QFileInfo::exists(path))
            QDir().mkdir(path);
    }
    // The guides the commands box opens: handed out when missing, a user's own copy kept.
    WriteMissingHelpFiles(folders.appFolder + AppFolders::helpSub());

    const QString defaultFile = folders.defaultSnippetFile();
    const QString settingsFile = folders.settingsFile();
    const bool defaultExisted = QFileInfo::exists(defaultFile);
    const bool settingsExisted = QFileInfo::exists(settingsFile);

    SnippetModel& set = model();
    set.SnippetFileNames = FindSnippetFiles(folders.snippetFolder());

    if (set.SnippetFileNames.isEmpty()) {
        for (int n = 1; n <= SlotCount; ++n)
            set.setSlot(n, EmptyMarker);
        set.setSlot(1, SampleSnippet());
        WriteSnippetFile(set, m_reporter, defaultFile);
        set.ActiveFilePath = defaultFile;
    } else if (defaultExisted) {
        set.ActiveFilePath = defaultFile;
    } else {
        set.ActiveFilePath = folders.snippetFolder() + set.SnippetFileNames.first();
    }

    if (settingsExisted)
        ReadSettings(settings, texts, m_reporter, settingsFile);
    texts.ApplyLanguage();

    ReadSnippetFile(set, m_reporter, set.ActiveFilePath);
    m_list.RefillSnippetList();
    ReportSnippetFiles(true);
}
