/*
 * Draws list items whose text contains carriage return or line feed symbols, showing each symbol
 * as a small boxed CR or LF. Painting first cuts a long line to what the view can show, then
 * leaves lines without symbols to the style; for the others the style draws the background and the
 * text runs and boxes are drawn here. Painting and measuring both take the width of a mark from
 * the same helper, so the size hint agrees with what is drawn.
 */
#include "app/LineBreakDelegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>

namespace {

bool isBreakSymbol(QChar c)
{
    return c.unicode() == LineBreakDelegate::CarriageReturnSymbol ||
           c.unicode() == LineBreakDelegate::LineFeedSymbol;
}

bool hasBreakSymbol(const QString& text)
{
    for (QChar c : text) {
        if (isBreakSymbol(c))
            return true;
    }
    return false;
}

QString markLetters(QChar symbol)
{
    return symbol.unicode() == LineBreakDelegate::CarriageReturnSymbol ? QStringLiteral("CR")
                                                                       : QStringLiteral("LF");
}

// Both kinds of mark get the width of "CR" plus 4 pixels: on each side one for the gap around the
// box and one for its border.
int markWidth(const QFont& textFont)
{
    return QFontMetrics(LineBreakDelegate::markFont(textFont)).horizontalAdvance(QStringLiteral("CR")) + 4;
}

// The line's width with every symbol counted as a mark.
int lineWidth(const QString& text, const QFont& font)
{
    const QFontMetrics metrics(font);
    int width = 0;
    int runStart = 0;
    // The loop runs one step past the end so that the text after the last symbol is counted too.
    // For "ab", a symbol and "c", step 2 adds "ab" and a mark, and step 4 adds "c".
    for (int i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isBreakSymbol(text.at(i)))
            continue;
        width += metrics.horizontalAdvance(text.mid(runStart, i - runStart));
        if (i < text.size())
            width += markWidth(font);
        runStart = i + 1;
    }
    return width;
}

bool hasRightToLeft(const QString& text)
{
    for (QChar c : text) {
        switch (c.direction()) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirRLI:
            return true;
        default:
            break;
        }
    }
    return false;
}

// The beginning of a line that can show within `room` pixels from where the line starts, with some
// characters to spare: the rest lies right of the list's edge, and laying it out is what made a
// long line cost more than a short one. Text with right-to-left parts is kept whole, as cutting
// it could reorder what shows.
QString visiblePart(const QString& text, const QFont& font, int room)
{
    constexpr int Spare = 8;
    // Outside a view the room is -1 and the text stays whole. Up to 64 characters, cutting is not
    // attempted.
    if (room < 0 || text.size() <= 64 || hasRightToLeft(text))
        return text;
    const QFontMetrics metrics(font);
    const int mark = markWidth(font);
    int x = 0;
    qsizetype i = 0;
    while (i < text.size() && x <= room) {
        const QChar c = text.at(i);
        if (isBreakSymbol(c)) {
            x += mark;
            ++i;
        } else if (c.isHighSurrogate() && i + 1 < text.size()) {
            // The two halves of a surrogate pair are one character and must be measured together.
            x += metrics.horizontalAdvance(text.mid(i, 2));
            i += 2;
        } else {
            x += metrics.horizontalAdvance(c);
            ++i;
        }
    }
    // If the 120th character of a long line is the first to pass the edge, 128 are kept.
    i = qMin(i + Spare, text.size());
    if (i < text.size() && text.at(i).isLowSurrogate())
        ++i; // never half a character
    return text.left(i);
}

// How far right of the line's left edge the list's viewport reaches; -1 when not drawn in a view.
int roomInView(const QStyleOptionViewItem& option)
{
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    // Scrolling right makes the item's left edge negative, which adds to the room: a viewport 300
    // wide and a left edge of -200 give 500, so the cut still lies beyond the visible part.
    return view ? view->viewport()->width() - option.rect.left() : -1;
}

} // namespace

QFont LineBreakDelegate::markFont(const QFont& textFont)
{
    QFont small = textFont;
    // A font set in points reports no pixel size (-1), so three quarters of its line height stands
    // in.
    const int pixels =
        textFont.pixelSize() > 0 ? textFont.pixelSize() : QFontMetrics(textFont).height() * 3 / 4;
    // Two thirds of the text size, but at least 6 pixels: 12 gives 8, and 8 gives 6 rather than 5.
    small.setPixelSize(qMax(6, pixels * 2 / 3));
    small.setBold(false);
    return small;
}

void LineBreakDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // Must follow initStyleOption, which fills in the text from the model.
    opt.text = visiblePart(opt.text, opt.font, roomInView(opt));
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    if (!hasBreakSymbol(opt.text)) {
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        return;
    }
    const QString text = opt.text;
    opt.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget); // background, selection, focus

    const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
    // The same inset Qt's common style gives item text, so lines with marks start level with those
    // the style draws.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const bool selected = opt.state & QStyle::State_Selected;
    const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (opt.state & QStyle::State_Active) ? QPalette::Active
                                                                            : QPalette::Inactive;
    const QColor ink = opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);

    // The view goes on using this painter for other items, so the clip, font and pen set below are
    // undone by the restore at the end.
    painter->save();
    painter->setClipRect(area);
    const QFontMetrics metrics(opt.font);
    const QFont small = markFont(opt.font);
    const QFontMetrics smallMetrics(small);
    const int baseline = area.top() + (area.height() - metrics.height()) / 2 + metrics.ascent();
    int x = area.left() + margin;
    int runStart = 0;
    // Works through runs as lineWidth does, but also stops once x has passed the right edge.
    for (int i = 0; i <= text.size() && x <= area.right(); ++i) {
        if (i < text.size() && !isBreakSymbol(text.at(i)))
            continue;
        const QString run = text.mid(runStart, i - runStart);
        if (!run.isEmpty()) {
            painter->setFont(opt.font);
            painter->setPen(ink);
            painter->drawText(x, baseline, run);
            x += metrics.horizontalAdvance(run);
        }
        if (i < text.size()) {
            const int w = markWidth(opt.font);
            const int h = qMin(area.height() - 2, smallMetrics.height() + 2);
            // The box is inset by a pixel on each side of the mark's width, which keeps adjacent
            // marks apart.
            const QRect box(x + 1, area.top() + (area.height() - h) / 2, w - 2, h);
            painter->setPen(ink);
            painter->drawRect(box.adjusted(0, 0, -1, -1));
            painter->setFont(small);
            painter->drawText(box, Qt::AlignCenter, markLetters(text.at(i)));
            x += w;
        }
        runStart = i + 1;
    }
    painter->restore();
}

QSize LineBreakDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    if (hasBreakSymbol(opt.text)) {
        const QFontMetrics metrics(opt.font);
        // The base size measured the raw symbols, so that text width is swapped for the one with
        // marks: 210 with 200 of raw text and 224 with marks becomes 234. The text is not cut
        // here, so the hint covers the full line.
        size.setWidth(size.width() - metrics.horizontalAdvance(opt.text) + lineWidth(opt.text, opt.font));
    }
    size.setWidth(qMax(size.width(), m_extent));
    return size;
}
