#include "app/FlatGroupBox.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionGroupBox>

namespace {

// The window colour darkened by a factor, as the style's frame darkens the light grey window
// (239) to 236 inside, 232 on the inner line and 215 on the edge.
QColor shaded(const QColor& window, int shadeOf239)
{
    const auto scale = [shadeOf239](int channel) { return (channel * shadeOf239 + 119) / 239; };
    return QColor(scale(window.red()), scale(window.green()), scale(window.blue()));
}

} // namespace

void FlatGroupBox::paintEvent(QPaintEvent*)
{
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    const QRect contents =
        style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxContents, this);
    const QRect label = style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, this);
    // The frame's line lies just outside the contents at the top and runs to the box's edges.
    const QRect frame(QPoint(1, contents.top() - 1), rect().bottomRight());
    const QColor window = palette().color(QPalette::Window);

    QPainter p(this);
    if (frame.width() > 4 && frame.height() > 4) {
        p.fillRect(frame.adjusted(2, 2, -2, -2), shaded(window, 236));
        p.setPen(shaded(window, 232)); // a lighter line inside the edge
        p.drawRect(frame.adjusted(1, 1, -2, -2));
        p.setPen(shaded(window, 215)); // the edge, its corner pixels left out: slightly rounded
        p.drawLine(frame.left() + 1, frame.top(), frame.right() - 1, frame.top());
        p.drawLine(frame.left() + 1, frame.bottom(), frame.right() - 1, frame.bottom());
        p.drawLine(frame.left(), frame.top() + 1, frame.left(), frame.bottom() - 1);
        p.drawLine(frame.right(), frame.top() + 1, frame.right(), frame.bottom() - 1);
    }
    style()->drawItemText(&p, label, int(alignment()) | Qt::TextShowMnemonic, palette(), isEnabled(), title(),
                          QPalette::WindowText);
}
