#include "snippets/RecoveryCopy.h"

#include "common/AppFolders.h"
#include "common/FileNames.h"
#include "common/SystemFiles.h"
#include "platform/Clock.h"
#include "snippets/SnippetFile.h"
#include "snippets/SnippetFiles.h"
#include "snippets/SnippetList.h"
#include "snippets/SnippetModel.h"
#include "texts/Reporter.h"
#include "texts/TextTables.h"

#include <QFileInfo>


namespace {

const QString SetKey = QStringLiteral("Set = ");
const QString ChangedKey = QStringLiteral("Changed = ");
const QString TimeFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss");

// Whether the two slot tables hold the same texts; shared texts are not compared character by
// character, so a huge unchanged snippet costs nothing on each tick.
bool sameSlots(const std::array<QString, SlotCount + 1>& a, const std::array<QString, SlotCount + 1>& b)
{
    for (int n = 1; n <= SlotCount; ++n) {
        if (!a[size_t(n)].isSharedWith(b[size_t(n)]) && a[size_t(n)] != b[size_t(n)])
            return false;
    }
    return true;
}

// The value of `key` among the lines before the first entry; empty when there is none.
QString headerValue(const QString& text, const QString& key)
{
    qsizetype at = 0;
    while (at < text.size() && text.at(at) != QLatin1Char('#')) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), at);
        if (end < 0)
            end = text.size();
        const QString line = text.mid(at, end - at).trimmed();
        if (line.startsWith(key))
            return line.mid(key.size());
        at = end + 1;
    }
    return {};
}

} // namespace

QString RecoveryCopy::path() const
{
    return m_folders.appFolder + AppFolders::settingsSub() + QStringLiteral("Unsaved changes.txt");
}

SnippetSet& RecoveryCopy::model()
{
    return m_list.model();
}

QByteArray RecoveryCopy::copyBytes(const QDateTime& changed) const
{
    const SnippetSet& set = m_list.model();
    const QString header = SetKey +
                           QString::fromLatin1(nativeFileName(set.ActiveFilePath).toPercentEncoding("/+ ")) +
                           QLatin1Char('\n') + ChangedKey + changed.toString(TimeFormat) + QLatin1Char('\n');
    // The header as the snippet file's own text (FF FE, UTF-16LE, CR LF), then its entries.
    QByteArray bytes = encodeUnicodeText(header);
    bytes += SnippetFileBytes(set).mid(2);
    return bytes;
}

bool RecoveryCopy::Update()
{
    const SnippetSet& set = model();
    if (!set.ChangedInWindow()) {
        if (m_held || m_tried)
            remove();
        return true;
    }
    // Each version of the window is written once: a folder that takes no file is not tried
    // again on every tick, only with the next change.
    if (m_tried && m_heldPath == set.ActiveFilePath && sameSlots(m_heldSlots, set.SnippetSlots))
        return m_held;
    const FileResult written = replaceFileSafely(path(), copyBytes(m_clock.localNow()));
    m_tried = true;
    m_held = written.ok;
    m_heldPath = set.ActiveFilePath;
    m_heldSlots = set.SnippetSlots;
    return written.ok;
}

void RecoveryCopy::Discard()
{
    remove();
}

void RecoveryCopy::remove()
{
    removeFile(path());
    m_held = false;
    m_tried = false;
    m_heldPath.clear();
    m_heldSlots = {};
}

void RecoveryCopy::OfferAtStart()
{
    const TextFileRead read = readUnicodeTextFile(path());
    if (!read.result.ok)
        return; // none, or one that cannot be read: left as it is
    const QString named =
        fileNameFromNative(QByteArray::fromPercentEncoding(headerValue(read.text, SetKey).toLatin1()));
    // The copy belongs to this folder's sets, wherever the folder was when it was written (moved,
    // or copied to another machine).
    const QString setPath =
        named.isEmpty() ? QString() : m_folders.snippetFolder() + QFileInfo(named).fileName();
    const QDateTime changed = QDateTime::fromString(headerValue(read.text, ChangedKey), TimeFormat);
    SnippetSet copy;
    const int found = ParseSnippetEntries(read.text, copy);
    if (setPath.isEmpty() || found <= 0) {
        remove(); // not a copy of ours: nothing in it could be restored
        return;
    }

    const QString name = displayFileName(QFileInfo(setPath).fileName());
    const QString when = changed.isValid()
                             ? changed.toString(m_texts.isEnglish() ? QStringLiteral("yyyy-MM-dd HH:mm")
                                                                    : QStringLiteral("dd.MM.yyyy HH:mm"))
                             : QStringLiteral("?");
    if (!m_reporter.askYesNo(m_reporter.notice(Notice::RestoreUnsavedQuestion).arg(name, when))) {
        remove();
        return;
    }

    SnippetSet& set = model();
    if (setPath != set.ActiveFilePath && QFileInfo(setPath).isFile()) {
        // Just started, the window holds nothing of the user's: no question before the switch.
        if (!set.ChangedInWindow())
            set.SnippetsModified = false;
        m_files.LoadSnippetFile(QFileInfo(setPath).fileName());
    }
    if (setPath != set.ActiveFilePath) {
        // The set's file is gone (or cannot be read): the window holds its changes under its
        // name, and a save writes the file again.
        set.ActiveFilePath = setPath;
        set.ActiveFileName = displayFileName(QFileInfo(setPath).fileName());
    }
    for (int n = 1; n <= qMin(found, SlotCount); ++n)
        set.setSlot(n, copy.slot(n));
    for (int n = found + 1; n <= SlotCount; ++n)
        set.setSlot(n, EmptyMarker);
    set.SnippetsModified = true;
    m_list.RebuildSnippetList();
    for (int n = 1; n <= 50; ++n)
        m_list.slotTextChanged(n);
    m_reporter.AppendInfoLine(m_reporter.notice(Notice::UnsavedChangesRestored).arg(name));
    // The copy stays until the restored changes are saved or given up.
    m_held = true;
    m_tried = true;
    m_heldPath = set.ActiveFilePath;
    m_heldSlots = set.SnippetSlots;
}
