#include "app/WrappingLineDelegate.h"

#include "app/LineBreakDelegate.h"

#include <QApplication>
#include <QListView>
#include <QPainter>
#include <QTextLayout>

namespace {

constexpr int Margin = 3; // pixels left and right of the text

// Lays the text out in lines of at most `width` pixels; returns the height they take.
qreal layOut(QTextLayout& layout, int width)
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    const qreal leading = QFontMetricsF(layout.font()).leading();
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        height += leading;
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    return height;
}

// The text to lay out: each line-break symbol of the line becomes a small boxed "CR" or "LF" of
// its own, as in the snippet list, so it shows whatever fonts the machine has.
void setText(QTextLayout& layout, const QString& line, const QFont& font)
{
    QString text;
    text.reserve(line.size());
    QList<QTextLayout::FormatRange> marks;
    QTextCharFormat mark;
    mark.setFont(LineBreakDelegate::markFont(font));
    mark.setBackground(QColor(225, 225, 225));
    for (QChar c : line) {
        const bool cr = c.unicode() == LineBreakDelegate::CarriageReturnSymbol;
        if (!cr && c.unicode() != LineBreakDelegate::LineFeedSymbol) {
            text += c;
            continue;
        }
        marks.append({int(text.size()), 2, mark});
        text += cr ? QStringLiteral("CR") : QStringLiteral("LF");
    }
    layout.setFont(font);
    layout.setText(text);
    layout.setFormats(marks);
}

} // namespace

WrappingLineDelegate::WrappingLineDelegate(QListView* list) : QStyledItemDelegate(list), m_list(list) {}

int WrappingLineDelegate::textWidth() const
{
    return qMax(20, m_list->viewport()->width() - 2 * Margin);
}

QSize WrappingLineDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QTextLayout layout;
    setText(layout, index.data(Qt::DisplayRole).toString(), option.font);
    const int height = int(std::ceil(layOut(layout, textWidth())));
    return {m_list->viewport()->width(), qMax(height, option.fontMetrics.height()) + 2};
}

void WrappingLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const
{
    QStyleOptionViewItem panel = option;
    initStyleOption(&panel, index);
    const QString text = panel.text;
    panel.text.clear(); // the panel (selection, focus) by the style, the text wrapped here
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &panel, painter, widget);

    QTextLayout layout;
    setText(layout, text, option.font);
    layOut(layout, textWidth());
    painter->save();
    painter->setPen(option.palette.color(option.state & QStyle::State_Enabled ? QPalette::Normal
                                                                                : QPalette::Disabled,
                                         option.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                               : QPalette::Text));
    layout.draw(painter, QPointF(option.rect.left() + Margin, option.rect.top() + 1));
    painter->restore();
}
