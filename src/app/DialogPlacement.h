#pragma once

#include <QObject>
#include <QPoint>

class QTimer;
class QWidget;

// Puts a window's frame at a position and keeps it there while the window manager has not yet
// said how large the frame is: placed before that, the client area lands where the frame
// belongs, and the frame's title bar ends up above the screen.
class DialogPlacement : public QObject {
public:
    explicit DialogPlacement(QWidget* window);

    // Moves the frame to the position and watches it for a while (checked every 50 ms and on
    // every move of the window).
    void settle(QPoint framePosition);
    // Once the frame is known: places it again when the client area took its place.
    void check();

private:
    QWidget* m_window;
    QTimer* m_timer;
    QPoint m_placedAt;
    int m_checks = 0;
};
