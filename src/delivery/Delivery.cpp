/*
 * Resolves a slot number, the list's selection or a finished number entry to a snippet and hands
 * its text to the clipboard. The slot checks come first, then deliverExpanded fills in
 * placeholders, or is skipped where text must go out as written. Both routes meet in put, which
 * keeps the caret count for the later paste and reports success through Copied. Refusals on the
 * way return false, so a caller can tell whether there is anything to paste.
 */
#include "delivery/Delivery.h"

#include "common/FormatZeroPadded.h"
#include "delivery/Clipboard.h"
#include "delivery/Placeholders.h"
#include "snippets/SnippetList.h"
#include "snippets/SnippetModel.h"
#include "texts/Reporter.h"
#include "texts/TextTables.h"

#include <algorithm>

namespace {

constexpr int HighestEnteredSlot = 51;

// A list line "#NN: text" carries its snippet behind the first five characters; the header
// line (the file name and ":") normally does not start with "#" and is taken whole.
QString lineSnippet(const QString& line)
{
    // For "#07: text" the five characters dropped are "#07: ", which leaves "text".
    if (line.startsWith(QLatin1Char('#')))
        return line.mid(5);
    return line;
}

} // namespace

QString CopiedPreview(const QString& text, int length)
{
    if (text.size() <= length)
        return text;
    qsizetype cut = length;
    // With length 40 and a surrogate pair at indexes 39 and 40, the cut moves back to 39, so the
    // pair is left out whole. The ellipsis comes on top of the length.
    if (cut > 0 && text[cut - 1].isHighSurrogate())
        --cut;
    return text.left(cut) + QChar(0x2026);
}

void Delivery::Copied(int line, const QString& text, bool inActiveSet)
{
    // Both values go into one arg call, so a "%1" inside the snippet's own text is not taken for a
    // placeholder.
    const QString notice = m_texts.notice(Notice::SnippetCopied)
                               .arg(FormatZeroPadded(line, 2), CopiedPreview(text, CopiedPreviewLength));
    m_reporter.AppendInfoLine(notice);
    if (m_copiedObserver)
        m_copiedObserver(line, inActiveSet, notice);
}

bool Delivery::put(int line, const QString& text, ClipboardTarget target, int caretLeft, bool inActiveSet)
{
    const bool taken = PutTextOnClipboard(m_clipboard, m_reporter, m_texts, text, target);
    // Set only here: a delivery rejected before this point leaves the previous count standing, so
    // read it only after one that answered true.
    m_caretLeft = taken ? caretLeft : 0;
    if (taken)
        Copied(line, text, inActiveSet);
    return taken;
}

bool Delivery::deliverExpanded(int line, const QString& text, ClipboardTarget target, bool inActiveSet)
{
    // "@@clipboard@@" takes what the clipboard holds before the snippet replaces it.
    const ExpandedSnippet expanded =
        ExpandSnippet(text, m_clock, [this] { return m_clipboard.readText().value_or(QString()); });
    return put(line, expanded.text, target, CaretLeftPresses(expanded), inActiveSet);
}

bool Delivery::emptySlot(int n)
{
    if (n < 1 || n > SlotCount || !m_list.model().IsEmptySlot(n))
        return false;
    // The word that marks the slot is no snippet: nothing goes anywhere, and the user learns why.
    m_reporter.AppendInfoLine(m_texts.notice(Notice::EmptySlotNotDelivered).arg(FormatZeroPadded(n, 2)));
    return true;
}

bool Delivery::DeliverSlot(int n, ClipboardTarget target)
{
    if (n < 1 || n > SlotCount || emptySlot(n))
        return false;
    return deliverExpanded(n, m_list.model().slot(n), target);
}

bool Delivery::DeliverSlotOf(const SnippetSet& set, int n, ClipboardTarget target)
{
    if (n < 1 || n > SlotCount)
        return false;
    // emptySlot asks the active list's model, so the other set needs its own check.
    if (set.IsEmptySlot(n)) {
        m_reporter.AppendInfoLine(m_texts.notice(Notice::EmptySlotNotDelivered).arg(FormatZeroPadded(n, 2)));
        return false;
    }
    return deliverExpanded(n, set.slot(n), target, false);
}

bool Delivery::DeliverSelectedLine(ClipboardTarget target)
{
    const int selected = m_list.selectedLine();
    if (emptySlot(selected))
        return false;
    const QString text = lineSnippet(m_list.SnippetListLineText(SelectedLine));
    // No line selected: the header line is the one handed over.
    const int line = std::max(selected, 0);
    // Slot 51 is the overflow slot: " Sel >>" hands it over exactly as written.
    if (selected == SlotCount)
        return put(line, text, target);
    return deliverExpanded(line, text, target);
}

void Delivery::DeliverDoubleClickedLine()
{
    const int selected = m_list.selectedLine();
    if (emptySlot(selected))
        return;
    deliverExpanded(std::max(selected, 0), lineSnippet(m_list.SnippetListLineText(SelectedLine)));
}

void Delivery::wrongInput(int number)
{
    m_reporter.AppendInfoLine(m_texts.message(Msg::WrongInputHead) + QString::number(HighestEnteredSlot) +
                              m_texts.message(Msg::WrongInputTail) + QString::number(number));
}

bool Delivery::DeliverEnteredNumber(EntryPhase phase, int firstDigit, int secondDigit, bool slot51Unexpanded,
                                    ClipboardTarget target, bool zeroNeedsSelection)
{
    switch (phase) {
    case EntryPhase::None:
    case EntryPhase::AwaitFirstDigit:
        return false;
    case EntryPhase::AwaitSecondDigit:
        // Still waiting for a second digit means just one was typed.
        if (firstDigit == 0) {
            if (zeroNeedsSelection && m_list.selectedLine() < 0) {
                wrongInput(0);
                return false;
            }
            return DeliverSelectedLine(target);
        }
        if (firstDigit >= 1 && firstDigit <= 9)
            return DeliverSlot(firstDigit, target);
        return false;
    case EntryPhase::TwoDigits: {
        // A leading zero is fine: 0 then 7 gives slot 7, while 0 then 0 gives 0 and ends as wrong
        // input.
        const int n = 10 * firstDigit + secondDigit;
        // This way bypasses DeliverSlot, so it has to do the empty-slot check itself.
        if (n == HighestEnteredSlot && slot51Unexpanded)
            return !emptySlot(n) && put(n, m_list.model().slot(HighestEnteredSlot), target);
        if (n >= 1 && n <= HighestEnteredSlot)
            return DeliverSlot(n, target);
        wrongInput(n);
        return false;
    }
    }
    return false;
}
