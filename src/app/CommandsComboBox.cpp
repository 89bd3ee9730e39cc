#include "app/CommandsComboBox.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QWheelEvent>

CommandsComboBox::CommandsComboBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // Only choosing an entry runs a command: text typed into the field runs nothing,
    // whether it matches an entry on Enter, on leaving the field or by completion.
    setCompleter(nullptr);
    QObject::disconnect(lineEdit(), SIGNAL(returnPressed()), nullptr, nullptr);
    QObject::disconnect(lineEdit(), SIGNAL(editingFinished()), nullptr, nullptr);

    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { m_edited = true; });
    // Showing another entry, however it happens, replaces what was typed.
    connect(this, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { m_edited = false; });
    connect(this, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        if (!m_browsing)
            emit chosen(index);
    });
}

void CommandsComboBox::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        event->accept(); // Enter in the box never reaches the dialog, which would close
        if (!m_edited && currentIndex() >= 0 && lineEdit()->text() == itemText(currentIndex()))
            emit chosen(currentIndex());
        return;
    }
    m_browsing = true;
    QComboBox::keyPressEvent(event);
    m_browsing = false;
}

void CommandsComboBox::wheelEvent(QWheelEvent* event)
{
    m_browsing = true;
    QComboBox::wheelEvent(event);
    m_browsing = false;
}
