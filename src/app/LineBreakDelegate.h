#pragma once

#include <QStyledItemDelegate>

// Draws the list lines' line-break symbols (U+240D for CR, U+240A for LF) as small boxed
// "CR" and "LF" marks of its own, so they show whatever fonts the machine has; lines without
// them are drawn as usual. Every line is at least `extent` pixels wide: in a list of uniform
// line sizes that is how far the list scrolls sideways, whichever line is longest.
class LineBreakDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit LineBreakDelegate(int extent, QObject* parent = nullptr)
        : QStyledItemDelegate(parent), m_extent(extent)
    {
    }

    static constexpr char16_t CarriageReturnSymbol = 0x240D;
    static constexpr char16_t LineFeedSymbol = 0x240A;
    // The font of the "CR" and "LF" marks drawn for lines in `textFont`.
    static QFont markFont(const QFont& textFont);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int m_extent;
};
