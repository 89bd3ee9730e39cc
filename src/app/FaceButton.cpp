/*
 * Paints a push button entirely by itself, from face to outline, optional inner edge, caption and
 * focus frame, and makes a plain Enter click it. The stored face colour is the only colour a
 * caller sets; the caption follows the palette and the edges are fixed. Later layers are drawn
 * over earlier ones, so the painting order matters.
 */
#include "app/FaceButton.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>

namespace {
const QColor OutlineColour(105, 105, 105);
const QColor PressedOutlineColour(40, 40, 40);
const QColor LightEdgeColour(255, 255, 255);
const QColor ShadeEdgeColour(160, 160, 160);
} // namespace

FaceButton::FaceButton(const QString& caption, bool raisedEdge, QWidget* parent)
    : QPushButton(caption, parent), m_face(palette().color(QPalette::Button)), m_raisedEdge(raisedEdge)
{
    setAutoDefault(false);                 // no button is drawn as the dialog's default
    setAttribute(Qt::WA_OpaquePaintEvent); // the face covers every pixel
}

void FaceButton::setFaceColour(const QColor& colour)
{
    // An unchanged colour costs no repaint, so callers may set it as often as they like.
    if (colour == m_face)
        return;
    m_face = colour;
    update();
}

void FaceButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    const bool down = isDown() || isChecked();
    p.fillRect(r, m_face);

    p.setPen(down ? PressedOutlineColour : OutlineColour);
    // A one-pixel pen draws one pixel beyond the rectangle's width and height, so both are reduced
    // by 1 to keep the right and bottom lines inside the button.
    p.drawRect(r.adjusted(0, 0, -1, -1));
    if (m_raisedEdge && r.width() > 4 && r.height() > 4) {
        const QRect inner = r.adjusted(1, 1, -1, -1);
        // Light falls on the top and left edges; swapping the two colours while down makes the
        // button look sunken.
        p.setPen(down ? ShadeEdgeColour : LightEdgeColour);
        p.drawLine(inner.topLeft(), inner.topRight());
        p.drawLine(inner.topLeft(), inner.bottomLeft());
        p.setPen(down ? LightEdgeColour : ShadeEdgeColour);
        p.drawLine(inner.bottomLeft(), inner.bottomRight());
        p.drawLine(inner.topRight(), inner.bottomRight());
    }

    QRect textArea = r;
    if (down)
        textArea.translate(1, 1);
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    p.setFont(font());
    p.drawText(textArea, Qt::AlignCenter | Qt::TextShowMnemonic, text());

    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = r.adjusted(3, 3, -3, -3);
        focus.backgroundColor = m_face;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
    }
}

void FaceButton::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The keypad's Enter carries the keypad modifier, which is masked out so that it counts as
    // plain.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (enter && plain && !event->isAutoRepeat()) {
        click();
        event->accept();
        return;
    }
    if (enter && plain) {
        event->accept(); // a held Enter presses once, as a held Space does
        return;
    }
    QPushButton::keyPressEvent(event);
}
