#pragma once

#include "platform/DesktopService.h"

#include <QStringList>

// Records each path it is asked to open and answers with a scripted result code; a test makes
// the handler of the last open fail later with failLater.
class FakeDesktop final : public DesktopService {
public:
    int openPath(const QString& path, LateFailure failedLater = {}) override
    {
        opened << path;
        m_lastFailure = std::move(failedLater);
        return result;
    }
    void failLater(int resultCode)
    {
        if (m_lastFailure)
            m_lastFailure(resultCode);
    }
    QStringList opened;
    int result = 42;

private:
    LateFailure m_lastFailure;
};
