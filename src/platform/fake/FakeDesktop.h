#pragma once

#include "platform/DesktopService.h"

#include <QStringList>

// Records each path it is asked to open (with the default handler, or in the web browser) and
// answers with a scripted result; a test makes the handler of the last open fail later
// with failLater.
class FakeDesktop final : public DesktopService {
public:
    OpenResult openPath(const QString& path, LateFailure failedLater = {}) override
    {
        opened << path;
        m_lastFailure = std::move(failedLater);
        return result;
    }
    OpenResult openInWebBrowser(const QString& path, LateFailure failedLater = {}) override
    {
        inBrowser << path;
        m_lastFailure = std::move(failedLater);
        return browserResult;
    }
    void failLater(OpenResult failure)
    {
        if (m_lastFailure)
            m_lastFailure(failure);
    }
    QStringList opened;
    OpenResult result = OpenResult::Opened;
    QStringList inBrowser; // paths opened in the web browser
    OpenResult browserResult = OpenResult::Opened;

private:
    LateFailure m_lastFailure;
};
