#pragma once

#include "platform/MessageBoxService.h"

#include <QList>
#include <QStringList>
#include <functional>

// Records every box and answers Yes/No questions from a script (No once the script is used up).
class FakeMessageBoxService final : public MessageBoxService {
public:
    struct Box {
        QString text;
        BoxIcon icon;
        BoxButtons buttons;
    };

    BoxAnswer show(const QString& text, BoxIcon icon, BoxButtons buttons) override;

    void scriptAnswers(QList<BoxAnswer> answers) { m_script += answers; }
    const QList<Box>& boxes() const { return m_boxes; }
    QStringList texts() const;
    void clear() { m_boxes.clear(); }
    // Runs while a box is "open", as a real box runs nested event processing.
    std::function<void()> whileOpen;

private:
    QList<Box> m_boxes;
    QList<BoxAnswer> m_script;
};
