#pragma once

#include <QComboBox>

// The commands box's combo box. Moving through the entries only shows them: the arrow keys,
// Page Up and Down, Home, End and the wheel over the closed box run nothing. An entry is
// chosen by Enter while the field shows an entry as it was listed (text typed into the field
// runs nothing), or by Enter or a click in the opened list.
class CommandsComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit CommandsComboBox(QWidget* parent = nullptr);

signals:
    // The user chose the entry at this index.
    void chosen(int index);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    bool m_browsing = false; // a key or the wheel moves the shown entry: QComboBox calls it activated
    bool m_edited = false;   // the field holds text typed by the user, not the shown entry
};
