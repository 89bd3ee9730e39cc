#pragma once

#include <QColor>
#include <QFont>
#include <QFrame>

// A label that paints itself: a fill in a colour of its own (or the system face colour) and
// a text in a colour and font of its own, placed by alignment flags. Used as the activity lamp.
class CColoredLabel : public QFrame {
    Q_OBJECT
public:
    // Alignment bits: 1 left, 2 horizontal centre, 4 right, 8 top, 16 vertical centre, 32 bottom.
    enum Align { Left = 1, HCenter = 2, Right = 4, Top = 8, VCenter = 16, Bottom = 32 };

    explicit CColoredLabel(QWidget* parent = nullptr);

    // Stores the colour, stops using the system face colour and repaints at once.
    void SetBackgroundColor(const QColor& colour);
    void SetTextColor(const QColor& colour);
    void SetAlignment(int flags)
    {
        m_alignment = flags;
        update();
    }
    void SetText(const QString& text)
    {
        m_text = text;
        update();
    }
    void SetLabelFont(const QFont& font)
    {
        m_font = font;
        update();
    }

    // The colour the next paint fills with.
    QColor currentBackground() const;
    QColor currentTextColour() const;
    bool usesSystemBackground() const { return m_systemBackground; }
    int alignment() const { return m_alignment; }
    QString text() const { return m_text; }
    // Where the text is drawn inside the contents, and the Qt alignment used, for a given flag set.
    Qt::Alignment qtAlignment() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QColor m_background;
    bool m_systemBackground = true;
    QColor m_textColour;
    bool m_systemText = true;
    QFont m_font;
    int m_alignment = Left | Top;
    QString m_text;
};
