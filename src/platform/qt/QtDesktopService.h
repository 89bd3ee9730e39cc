#pragma once

#include "platform/DesktopService.h"

#include <QString>

// Opens documents and folders with the desktop's default handler (xdg-open on Linux), started
// directly as a program with the path as its one argument: no shell ever sees the path.
class QtDesktopService final : public DesktopService {
public:
    explicit QtDesktopService(QString opener = QStringLiteral("xdg-open")) : m_opener(std::move(opener)) {}
    int openPath(const QString& path) override;

private:
    QString m_opener;
};
