#pragma once

#include "platform/MessageBoxService.h"

class QWidget;

// Modal QMessageBox boxes over the program's window.
class QtMessageBoxService final : public MessageBoxService {
public:
    void setParentWidget(QWidget* parent) { m_parent = parent; }
    BoxAnswer show(const QString& text, BoxIcon icon, BoxButtons buttons) override;

private:
    QWidget* m_parent = nullptr;
};
