#include "app/DialogPlacement.h"

#include <QTimer>
#include <QWidget>

namespace {

// How long the first placement is watched until the window manager has framed the window.
constexpr int PlacementCheckMilliseconds = 50;
constexpr int PlacementChecks = 60;

} // namespace

DialogPlacement::DialogPlacement(QWidget* window)
    : QObject(window), m_window(window), m_timer(new QTimer(this))
{
    m_timer->setInterval(PlacementCheckMilliseconds);
    connect(m_timer, &QTimer::timeout, this, &DialogPlacement::check);
}

void DialogPlacement::settle(QPoint framePosition)
{
    m_window->move(framePosition);
    m_placedAt = framePosition;
    m_checks = 0;
    m_timer->start();
    check();
}

void DialogPlacement::check()
{
    if (!m_timer->isActive())
        return;
    const QPoint frame = m_window->frameGeometry().topLeft();
    const QPoint client = m_window->geometry().topLeft();
    const bool frameKnown = frame != client;
    if (frameKnown && frame == m_placedAt) {
        m_timer->stop();
        return;
    }
    // Placed while the window manager had not yet told the frame's size: the client area
    // went where the frame belongs. Now that the frame is known, place the frame.
    if (frameKnown && client == m_placedAt)
        m_window->move(m_placedAt);
    if (++m_checks >= PlacementChecks)
        m_timer->stop();
}
