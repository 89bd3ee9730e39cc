#pragma once

#include <QStyledItemDelegate>

class QListView;

// Draws each line of a list wrapped to the list's width: between words where it can, inside a
// word (a long path) where it must, so every line is read whole without scrolling sideways.
class WrappingLineDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit WrappingLineDelegate(QListView* list);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int textWidth() const;

    QListView* m_list;
};
