#include "snippets/SnippetFiles.h"

#include "common/AppFolders.h"
#include "common/FileNames.h"
#include "common/HelpFiles.h"
#include "common/SystemFiles.h"
#include "platform/Clock.h"
#include "platform/FileWatchService.h"
#include "settings/Settings.h"
#include "snippets/LastSet.h"
#include "snippets/SnippetFile.h"
#include "snippets/SnippetList.h"
#include "snippets/SnippetModel.h"
#include "texts/Reporter.h"
#include "texts/TextTables.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>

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
    // Hidden names count like any other; directories (and links to them), devices and pipes are
    // left out, so reading a found file never blocks.
    return regularFilesEndingIn(folder, QStringLiteral(".txt"));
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
    if (changedOnDisk())
        return SaveActiveSet();
    const QString question = set.ActiveFileName + m_texts.message(Msg::FileModifiedQuestion);
    return !m_reporter.askYesNo(question) || writeActiveSet();
}

bool SnippetFiles::SaveActiveSet()
{
    SnippetSet& set = model();
    if (!changedOnDisk())
        return writeActiveSet();

    const QString path = set.ActiveFilePath;
    const QString copy = copyName();
    const QString copyShown = displayFileName(QFileInfo(copy).fileName());
    if (m_reporter.askYesNo(m_reporter.notice(Notice::KeepWhichVersionQuestion).arg(set.ActiveFileName))) {
        // The window's version: the file's goes beside it first, byte for byte.
        if (!m_reporter.reportWrite(copy, copyFileSafely(path, copy)))
            return false;
        m_reporter.AppendInfoLine(m_reporter.notice(Notice::DiskVersionCopied).arg(copyShown));
        return writeActiveSet();
    }
    // The file's version: the window's goes beside it, and the window shows the file.
    if (!WriteSnippetFile(set, m_reporter, copy))
        return false;
    m_reporter.AppendInfoLine(m_reporter.notice(Notice::WindowVersionCopied).arg(copyShown));
    SnippetSet read;
    int found = 0;
    const FileResult result = ReadSnippetFileQuietly(read, path, found);
    if (!result.ok) {
        ReportSnippetReadError(m_reporter, path, result.error);
        return true; // both versions are on disk; the window keeps showing its own
    }
    showActiveFile(read, found);
    return true;
}

bool SnippetFiles::changedOnDisk()
{
    SnippetSet& set = model();
    const FileStamp stamp = fileStampOf(set.ActiveFilePath);
    // A file that is gone loses nothing by being written again.
    if (stamp == set.DiskStamp || !stamp.exists)
        return false;
    SnippetSet read;
    int found = 0;
    const FileResult result = ReadSnippetFileQuietly(read, set.ActiveFilePath, found);
    // Grown too large to read: a change all the same, never written over unasked. Anything else
    // that cannot be read (a folder in its place, say) cannot be written either: the write says why.
    if (!result.ok)
        return result.error == EFBIG;
    return !sameEntriesAsLastSeen(read);
}

bool SnippetFiles::writeActiveSet()
{
    SnippetSet& set = model();
    // Written back the way it came in: a set kept in UTF-8 with LF line ends stays so.
    const TextFileFormat format = SnippetFileFormatFor(set);
    if (!WriteSnippetFile(set, m_reporter, set.ActiveFilePath, format))
        return false;
    if (format.encoding != set.DiskFormat.encoding)
        m_reporter.AppendInfoLine(m_reporter.notice(Notice::SavedInStandardFormat).arg(set.ActiveFileName));
    set.RecordWritten(fileStampOf(set.ActiveFilePath), format);
    // Saved: the window holds what the file holds, so closing has nothing to ask.
    set.SnippetsModified = false;
    m_lastLine.clear();
    return true;
}

void SnippetFiles::showActiveFile(SnippetSet& read, int found)
{
    SnippetSet& set = model();
    for (int n = 1; n <= qMin(found, SlotCount); ++n)
        set.SnippetSlots[size_t(n)] = std::move(read.SnippetSlots[size_t(n)]);
    set.LastReadCount = read.LastReadCount;
    set.EntriesPastLastSlot = std::move(read.EntriesPastLastSlot);
    set.DiskFormat = read.DiskFormat;
    set.DiskContent = read.DiskContent;
    set.DiskStamp = read.DiskStamp;
    set.SnippetsModified = false;
    m_list.RefillSnippetList();
    for (int n = 1; n <= 50; ++n)
        m_list.slotTextChanged(n);
    m_lastLine.clear();
}

QString SnippetFiles::copyName()
{
    const QString path = model().ActiveFilePath;
    QString stem = path;
    if (stem.endsWith(QLatin1String(".txt")))
        stem.chop(4);
    const QString time = m_clock.localNow().toString(QStringLiteral("yyyy-MM-dd HH.mm.ss"));
    QString copy = stem + QStringLiteral(" (changed %1).txt").arg(time);
    for (int n = 2; fileStampOf(copy).exists; ++n)
        copy = stem + QStringLiteral(" (changed %1, %2).txt").arg(time).arg(n);
    return copy;
}

void SnippetFiles::followActiveFile()
{
    m_attempts = 0;
    m_lastLine.clear();
    m_watch.watch(model().ActiveFilePath, [this] {
        activeFileTouched();
        if (m_folderObserver)
            m_folderObserver();
    });
}

void SnippetFiles::activeFileTouched()
{
    ++m_changesSeen;
    m_attempts = 0;
    checkAfterQuietTime();
}

void SnippetFiles::checkAfterQuietTime()
{
    // A later change starts its own wait: only the last of a burst looks at the file.
    m_watch.runLater(QuietMilliseconds, [this, change = m_changesSeen] {
        if (change == m_changesSeen)
            CheckActiveFileOnDisk();
    });
}

void SnippetFiles::tryAgainLater(const FileStamp& stamp, const QString& line)
{
    if (++m_attempts < ReadAttempts)
        return checkAfterQuietTime();
    m_attempts = 0;
    // Gone for good: the window holds the only copy now, so closing asks before it is lost.
    if (!stamp.exists)
        model().SnippetsModified = true;
    if (!line.isEmpty())
        sayOnce(stamp, line);
}

void SnippetFiles::sayOnce(const FileStamp& stamp, const QString& line)
{
    // A file that stays as it is says nothing more until something else happens.
    const QString said = line + QLatin1Char('\n') + QString::number(stamp.changedNs);
    if (said != m_lastLine)
        m_reporter.AppendInfoLine(line);
    m_lastLine = said;
}

bool SnippetFiles::sameEntriesAsLastSeen(const SnippetSet& read)
{
    SnippetSet& set = model();
    SnippetSet padded = read;
    padded.FinishLoading();
    if (padded.SnippetSlots != set.DiskSlots || read.EntriesPastLastSlot != set.EntriesPastLastSlot)
        return false;
    set.DiskStamp = read.DiskStamp; // touched, or saved again as it was
    return true;
}

void SnippetFiles::CheckActiveFileOnDisk()
{
    SnippetSet& set = model();
    const QString path = set.ActiveFilePath;
    const QString& name = set.ActiveFileName;
    const FileStamp stamp = fileStampOf(path);
    if (stamp == set.DiskStamp) {
        m_attempts = 0;
        return;
    }
    if (!stamp.exists)
        return tryAgainLater(stamp, m_reporter.notice(Notice::SetFileGone).arg(name));

    SnippetSet read;
    int found = 0;
    const FileResult result = ReadSnippetFileQuietly(read, path, found);
    if (!result.ok)
        return tryAgainLater(stamp, m_reporter.notice(Notice::SetFileUnreadable).arg(name).arg(result.error));
    // Written to while it was read: what was read may be half of it.
    if (fileStampOf(path) != read.DiskStamp)
        return tryAgainLater(stamp, QString());
    // Emptied, or text without a single entry: an editor half-way through its save, or not a
    // snippet file any more. Either way it never replaces the snippets.
    if (read.DiskContent != SetFileContent::Entries)
        return tryAgainLater(stamp, m_reporter.notice(Notice::NoSnippetEntries).arg(name));

    m_attempts = 0;
    if (sameEntriesAsLastSeen(read))
        return;
    // Both changed: the window keeps its own; the next write asks which version to keep.
    if (set.ChangedInWindow())
        return sayOnce(stamp, m_reporter.notice(Notice::ChangedOnDiskAndInWindow).arg(name));
    showActiveFile(read, found);
    m_reporter.AppendInfoLine(m_reporter.notice(Notice::SetReadAgain).arg(name));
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
        ReportSnippetReadError(m_reporter, path, read.error);
        return false;
    }

    set.SnippetsModified = false;
    set.ActiveFilePath = path;
    m_reporter.AppendInfoLine(displayFileName(path));
    m_list.RefillSnippetList();
    for (int n = 1; n <= 50; ++n)
        m_list.slotTextChanged(n);
    reportContent();
    followActiveFile();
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
    bool reported = false;
    for (const QString& sub : subFolders) {
        const QString path = folders.appFolder + sub;
        const int failure = makeFolder(path);
        const bool made = failure == 0 || failure == EEXIST;
        const int error = made ? ENOTDIR : failure; // a file in the folder's place: made, but no folder
        if (QFileInfo(path).isDir())
            continue;
        // The first folder that cannot be made is said with its cause; what then fails for
        // want of it (the default set, the settings) would only name a missing file.
        if (!reported)
            m_reporter.LimitedMessageBox(
                m_reporter.notice(Notice::FolderCannotBeMade)
                    .arg(QDir::toNativeSeparators(QDir::cleanPath(path)), errnoText(error))
                    .arg(error));
        reported = true;
    }
    const bool snippetFolderThere = QFileInfo(folders.snippetFolder()).isDir();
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
        if (snippetFolderThere)
            WriteSnippetFile(set, m_reporter, defaultFile);
        set.ActiveFilePath = defaultFile;
        // The set just made is listed under "Found Snippet Files:" and offered in the commands
        // box, as every set on the disk is (none when it could not be written).
        set.SnippetFileNames = FindSnippetFiles(folders.snippetFolder());
    } else if (defaultExisted) {
        set.ActiveFilePath = defaultFile;
    } else {
        set.ActiveFilePath = folders.snippetFolder() + set.SnippetFileNames.first();
    }

    if (settingsExisted)
        ReadSettings(settings, texts, m_reporter, settingsFile);
    texts.ApplyLanguage();
    const QStringList restored = offerKeptVersions();

    // The set used last comes back when it can be read; otherwise the set chosen above opens, and
    // one line says so. A kept name that is no plain file name is no set of ours: ignored.
    bool lastSetRead = false;
    QString lastSetLine;
    if (snippetFolderThere && settings.ReopenLastSet && PlainSetName(settings.LastSet)) {
        const QString name = CheckedLastSetName(settings.LastSet, set.SnippetFileNames);
        int found = 0;
        const QString path = folders.snippetFolder() + name;
        if (!name.isEmpty() && ReadSnippetFileQuietly(set, path, found).ok) {
            set.ActiveFilePath = path;
            lastSetRead = true;
        } else {
            lastSetLine = texts.notice(Notice::LastSetNotOpened)
                              .arg(settings.LastSet, displayFileName(QFileInfo(set.ActiveFilePath).fileName()));
        }
    }

    if (snippetFolderThere && !lastSetRead)
        ReadSnippetFile(set, m_reporter, set.ActiveFilePath);
    else if (!snippetFolderThere)
        set.DiskContent = SetFileContent::Unread; // as a failed read: nothing to save, nothing asked
    m_list.RefillSnippetList();
    ReportSnippetFiles(true);
    for (const QString& line : restored)
        m_reporter.AppendInfoLine(line);
    if (!lastSetLine.isEmpty())
        m_reporter.AppendInfoLine(lastSetLine);
    reportContent();
    followActiveFile();
}

QStringList SnippetFiles::offerKeptVersions()
{
    QStringList lines;
    // Sets of this folder only, each by the file it ends at: another folder's program asks for its own.
    QStringList files;
    for (const QString& name : model().SnippetFileNames)
        files << QFileInfo(m_folders.snippetFolder() + name).canonicalFilePath();
    for (const KeptInPlaceVersion& kept : keptInPlaceVersions()) {
        const QString file = QFileInfo(kept.file).canonicalFilePath();
        if (file.isEmpty() || !files.contains(file))
            continue;
        const QString name = displayFileName(QFileInfo(file).fileName());
        const QString when = kept.saved.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!m_reporter.askYesNo(m_reporter.notice(Notice::InPlaceSaveIncompleteQuestion).arg(name, when))) {
            dropKeptVersion(kept);
            continue;
        }
        if (m_reporter.reportWrite(kept.file, restoreKeptVersion(kept)))
            lines << m_reporter.notice(Notice::PreviousVersionRestored).arg(name);
    }
    return lines;
}

void SnippetFiles::reportContent()
{
    const SnippetSet& set = model();
    if (set.DiskContent == SetFileContent::NoEntries)
        m_reporter.AppendInfoLine(m_reporter.notice(Notice::NoSnippetEntries).arg(set.ActiveFileName));
    if (set.LastReadCount > SlotCount)
        m_reporter.AppendInfoLine(m_reporter.notice(Notice::MoreEntriesThanSlots)
                                      .arg(set.ActiveFileName)
                                      .arg(set.LastReadCount)
                                      .arg(SlotCount));
}
