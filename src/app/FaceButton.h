#pragma once

#include <QColor>
#include <QPushButton>

// A push button that paints its own flat face in exactly the colour it is given, with a thin
// edge and its caption; no style gradient, no default-button look. Changing the colour only
// schedules a repaint of this button.
class FaceButton : public QPushButton {
    Q_OBJECT
public:
    // raisedEdge: a second, lighter edge inside the outline (the function buttons' border).
    FaceButton(const QString& caption, bool raisedEdge, QWidget* parent = nullptr);

    // Stores the face colour and repaints when it differs from the one shown.
    void setFaceColour(const QColor& colour);
    QColor faceColour() const { return m_face; }

protected:
    void paintEvent(QPaintEvent* event) override;
    // Enter on the focused button presses it, as Space does: a keyboard user reaches a button
    // with Tab and expects Enter to press it, not to end the dialog.
    void keyPressEvent(QKeyEvent* event) override;

private:
    QColor m_face;
    bool m_raisedEdge;
};
