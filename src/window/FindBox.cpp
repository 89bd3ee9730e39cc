#include "window/FindBox.h"

#include "common/AppFolders.h"
#include "common/FormatZeroPadded.h"
#include "delivery/Delivery.h"
#include "platform/FileWatchService.h"
#include "snippets/SnippetFile.h"
#include "snippets/SnippetFiles.h"
#include "snippets/SnippetList.h"
#include "snippets/SnippetModel.h"
#include "texts/Reporter.h"
#include "texts/TextTables.h"
#include "window/CommandsBox.h"

QString FindHitLine(const FindHit& hit)
{
    return hit.shownName + QStringLiteral(" \u00B7 #") + FormatZeroPadded(hit.slot, 2) + QStringLiteral(": ") +
           hit.firstLine;
}

FindBox::FindBox(const AppFolders& folders, SnippetList& list, SnippetFiles& files, Delivery& delivery,
                 CommandsBox& commands, Reporter& reporter, const TextTables& texts, FileWatchService& watch)
    : m_folders(folders), m_list(list), m_files(files), m_delivery(delivery), m_commands(commands),
      m_reporter(reporter), m_texts(texts), m_watch(watch), m_index(folders.snippetFolder())
{
    m_index.setUpdated([this] { Refind(); });
    m_files.setFolderObserver([this] { folderChanged(); });
}

void FindBox::Prepare()
{
    m_index.refresh();
}

void FindBox::folderChanged()
{
    if (!m_index.started())
        return;
    // As the active file's check does: only the last change of a burst reads, once the files are quiet.
    m_watch.runLater(SnippetFiles::QuietMilliseconds, [this, change = ++m_changesSeen] {
        if (change == m_changesSeen)
            m_index.refresh();
    });
}

void FindBox::FindTextChanged(const QString& text)
{
    // A new search looks at the files again: a set written in place by another program is
    // seen even where the folder's watch says nothing.
    if (m_query.isEmpty() && !text.isEmpty())
        m_index.refresh();
    m_query = text;
    Refind();
}

void FindBox::Refind()
{
    const SnippetModel& model = m_list.model();
    m_hits = m_query.isEmpty() ? std::vector<FindHit>()
                               : m_index.find(m_query, &m_active.follow(model), model.ActiveFileName, MaxHits);
    if (m_view)
        m_view->showHits(HitLines(), m_query.isEmpty());
}

QStringList FindBox::HitLines() const
{
    QStringList lines;
    lines.reserve(qsizetype(m_hits.size()));
    for (const FindHit& hit : m_hits)
        lines << FindHitLine(hit);
    return lines;
}

bool FindBox::DeliverHit(int row)
{
    if (row < 0 || row >= int(m_hits.size()))
        return false;
    const FindHit hit = m_hits.at(size_t(row));
    if (hit.activeSet)
        return m_delivery.DeliverSlot(hit.slot);
    // Another set: its slot as the file holds it now.
    SnippetSet other;
    int found = 0;
    const QString path = m_folders.snippetFolder() + hit.fileName;
    const FileResult read = ReadSnippetFileQuietly(other, path, found);
    if (!read.ok) {
        ReportSnippetReadError(m_reporter, path, read.error);
        return false;
    }
    other.ActiveFilePath = path;
    other.LastReadCount = found;
    other.FinishLoading();
    const bool delivered = m_delivery.DeliverSlotOf(other, hit.slot);
    if (!m_reporter.askYesNo(m_texts.notice(Notice::SwitchToSetQuestion).arg(hit.shownName)))
        return delivered;
    // The same road as choosing the set in the commands box, its save question included.
    const QStringList& names = m_list.model().SnippetFileNames;
    const qsizetype at = names.indexOf(hit.fileName);
    m_commands.RunSelectedCommand(m_texts.command(Cmd::LoadSnippetFilePrefix) + hit.shownName,
                                  at < 0 ? -1 : FixedCommandCount + int(at));
    Refind();
    return delivered;
}

void FindBox::Clear()
{
    m_query.clear();
    Refind();
}
