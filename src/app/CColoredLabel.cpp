/*
 * Setters store a value and ask for a paint; paintEvent reads the stored state to fill the
 * contents and place the text, then leaves the edge to QFrame. Two flags choose between the
 * application palette and the stored colour, and each colour setter clears its own flag for good.
 */
#include "app/CColoredLabel.h"

#include <QApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QPainter>

CColoredLabel::CColoredLabel(QWidget* parent)
    : QFrame(parent), m_background(QApplication::palette().color(QPalette::Button)),
      m_textColour(QApplication::palette().color(QPalette::WindowText)),
      m_font(QFontDatabase::systemFont(QFontDatabase::GeneralFont))
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
}

void CColoredLabel::SetBackgroundColor(const QColor& colour)
{
    m_background = colour;
    m_systemBackground = false;
    // While the label is visible, repaint() draws before it returns, so the colour shows even if
    // the caller then keeps the event loop busy; update() would wait for the loop.
    repaint();
}

void CColoredLabel::SetTextColor(const QColor& colour)
{
    m_textColour = colour;
    m_systemText = false;
    update();
}

QColor CColoredLabel::currentBackground() const
{
    // The system colours are read at paint time, so a theme change shows at the next paint.
    return m_systemBackground ? QApplication::palette().color(QPalette::Button) : m_background;
}

QColor CColoredLabel::currentTextColour() const
{
    return m_systemText ? QApplication::palette().color(QPalette::WindowText) : m_textColour;
}

Qt::Alignment CColoredLabel::qtAlignment() const
{
    // Left and top are the fallback, so flags of 0 give them too. Right overrides HCenter (2|4
    // gives right), but VCenter beats Bottom; 2|16 centres both ways.
    Qt::Alignment a = Qt::AlignLeft | Qt::AlignTop;
    if (m_alignment & HCenter)
        a = (a & ~Qt::AlignHorizontal_Mask) | Qt::AlignHCenter;
    if (m_alignment & Right)
        a = (a & ~Qt::AlignHorizontal_Mask) | Qt::AlignRight;
    if (m_alignment & VCenter)
        a = (a & ~Qt::AlignVertical_Mask) | Qt::AlignVCenter;
    else if (m_alignment & Bottom)
        a = (a & ~Qt::AlignVertical_Mask) | Qt::AlignBottom;
    return a;
}

void CColoredLabel::paintEvent(QPaintEvent* event)
{
    {
        // The inner block ends this painter before QFrame::paintEvent opens its own: a widget
        // takes one painter at a time.
        QPainter painter(this);
        const QRect area = contentsRect();
        painter.fillRect(area, currentBackground());
        if (!m_text.isEmpty()) {
            painter.setFont(m_font);
            painter.setPen(currentTextColour());
            // Vertical centring draws one line, as a single-line label does.
            QString text = m_text;
            if (m_alignment & VCenter)
                text.replace(QLatin1Char('\n'), QLatin1Char(' '));
            painter.drawText(area, int(qtAlignment()), text);
        }
    }
    QFrame::paintEvent(event); // the sunken edge
}

void CColoredLabel::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::PaletteChange)
        update();
}
