#include "snippets/SnippetList.h"

#include "common/DisplayText.h"
#include "common/FormatZeroPadded.h"
#include "snippets/SnippetModel.h"

QString SnippetLine(const QString& slotText, int n)
{
    const QString prefix = QLatin1Char('#') + FormatZeroPadded(n, 2) + QLatin1String(": ");
    QString line;
    line.reserve(prefix.size() + slotText.size());
    line += prefix;
    line += slotText;
    return line;
}

QString SnippetList::SnippetListHeader() const
{
    return m_model.ActiveFileName + QLatin1Char(':');
}

QStringList SnippetList::SnippetListLines() const
{
    QStringList lines;
    lines.reserve(SlotCount + 1);
    lines.append(CutForDisplay(SnippetListHeader()));
    for (int n = 1; n <= SlotCount; ++n) {
        const QString& text = m_model.slot(n);
        // Cut the slot before the prefix goes on, so no full copy of a huge snippet is made.
        lines.append(CutForDisplay(SnippetLine(CutForDisplay(text, DisplayLength + 1), n)));
    }
    return lines;
}

void SnippetList::RefillSnippetList()
{
    // Must run before the scans and the drawing: it fills the unread slots with "empty" and sets
    // ActiveFileName, which the header shows.
    m_model.FinishLoading();
    m_history.Clear();
    // Unlike LastOccupiedSlot and FirstEmptySlot, a search that finds nothing keeps the number.
    for (int n = SlotCount; n >= 1; --n) {
        if (!m_model.IsEmptySlot(n)) {
            MoveNumber = n;
            break;
        }
    }
    for (int n = 1; n <= SlotCount; ++n) {
        if (m_model.IsEmptySlot(n)) {
            PasteNumber = n;
            break;
        }
    }
    if (!m_view)
        return;
    m_view->setLines(SnippetListLines());
    m_view->showMoveField(MoveNumber);
    m_view->showPasteField(PasteNumber);
}

void SnippetList::RebuildSnippetList()
{
    if (m_view)
        m_view->setLines(SnippetListLines());
}

void SnippetList::SnippetListSelectionChanged(int line)
{
    if (line < 0 || line > SlotCount || !m_view)
        return;
    // Slot 0 holds the text "0", which does not begin with "empty", so the header line goes to the
    // Move field.
    if (m_model.IsEmptySlot(line))
        m_view->showPasteField(line);
    else
        m_view->showMoveField(line);
}

QString SnippetList::SnippetListLineText(int index) const
{
    // SelectedLine is itself negative, so it is resolved before the test below turns negative
    // indexes into the header.
    if (index == SelectedLine)
        index = selectedLine();
    if (index < 0)
        index = 0;
    if (index == 0)
        return SnippetListHeader();
    if (index <= SlotCount)
        return SnippetLine(m_model.slot(index), index);
    return QString();
}

int SnippetList::selectedLine() const
{
    return m_view ? m_view->selectedLine() : -1;
}

void SnippetList::showMoveField(int number)
{
    if (m_view)
        m_view->showMoveField(number);
}

void SnippetList::showPasteField(int number)
{
    if (m_view)
        m_view->showPasteField(number);
}

void SnippetList::slotTextChanged(int slot)
{
    if (m_slotObserver)
        m_slotObserver->slotTextChanged(slot);
}
