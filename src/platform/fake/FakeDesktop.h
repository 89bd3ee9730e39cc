#pragma once

#include "platform/DesktopService.h"

#include <QStringList>

// Records each path it is asked to open and answers with a scripted result code.
class FakeDesktop final : public DesktopService {
public:
    int openPath(const QString& path) override
    {
        opened << path;
        return result;
    }
    QStringList opened;
    int result = 42;
};
