#include "snippets/SnippetFiles.h"

#include "common/FileNames.h"
#include "common/HelpFiles.h"
#include "common/Program.h"
#include "platform/MessageBoxService.h"
#include "settings/CommandsBox.h"
#include "settings/Settings.h"
#include "settings/ToolTips.h"
#include "snippets/SnippetFile.h"
#include "snippets/SnippetList.h"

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

void ReportSnippetFiles(Program& program, bool atStartup)
{
    if (atStartup)
        program.info.Clear();
    else
        program.info.AppendInfoLine(InformationSeparator());
    program.info.AppendInfoLine(program.texts.message(Msg::FoundSnippetFiles));
    const QString folder = QLatin1Char('.') + AppFolders::snippetSub();
    for (const QString& name : program.SnippetFileNames)
        program.info.AppendInfoLine(folder + displayFileName(name));
}

bool OfferToSaveModifiedSet(Program& program)
{
    const SnippetSet& set = program.snippets;
    if (!set.SnippetsModified)
        return true;
    const QString question = set.ActiveFileName + program.texts.message(Msg::FileModifiedQuestion);
    return !program.services.boxes.askYesNo(question) || WriteSnippetFile(program, set.ActiveFilePath);
}

bool LoadSnippetFile(Program& program, const QString& fileName)
{
    SnippetSet& set = program.snippets;
    // A save that fails keeps the set and its file: switching now would lose the changes.
    if (!OfferToSaveModifiedSet(program))
        return false;

    const QString path = program.folders.snippetFolder() + fileName;
    int found = 0;
    const FileResult read = ReadSnippetFileQuietly(set, path, found);
    if (!read.ok) {
        // Nothing of the set changed; the previous file stays active.
        LimitedMessageBox(program, FileOpenErrorText(program, path, read.error));
        return false;
    }

    set.SnippetsModified = false;
    set.ActiveFilePath = path;
    program.info.AppendInfoLine(displayFileName(path));
    RefillSnippetList(program);
    for (int n = 1; n <= 50; ++n)
        RefreshSnippetToolTip(program, n);
    return true;
}

void RereadSnippetFiles(Program& program)
{
    program.SnippetFileNames = FindSnippetFiles(program.folders.snippetFolder());
    ReportSnippetFiles(program, false);
    FillCommandsBox(program);
}

void StartUpFiles(Program& program)
{
    const AppFolders& folders = program.folders;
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

    program.SnippetFileNames = FindSnippetFiles(folders.snippetFolder());

    SnippetSet& set = program.snippets;
    if (program.SnippetFileNames.isEmpty()) {
        for (int n = 1; n <= SlotCount; ++n)
            set.setSlot(n, EmptyMarker);
        set.setSlot(1, SampleSnippet());
        WriteSnippetFile(program, defaultFile);
        set.ActiveFilePath = defaultFile;
    } else if (defaultExisted) {
        set.ActiveFilePath = defaultFile;
    } else {
        set.ActiveFilePath = folders.snippetFolder() + program.SnippetFileNames.first();
    }

    if (settingsExisted)
        ReadSettings(program, settingsFile);
    program.texts.ApplyLanguage();

    ReadSnippetFile(program, set.ActiveFilePath);
    RefillSnippetList(program);
    ReportSnippetFiles(program, true);
    FillCommandsBox(program);
}
