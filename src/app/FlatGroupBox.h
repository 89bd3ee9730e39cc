#pragma once

#include <QGroupBox>

// A group box that paints its frame and title itself, in the look of the Fusion style's frame,
// with a few flat lines: the style scales a picture over the whole box instead, which made
// the two tall boxes the dearest part of painting the window.
class FlatGroupBox : public QGroupBox {
    Q_OBJECT
public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent* event) override;
};
