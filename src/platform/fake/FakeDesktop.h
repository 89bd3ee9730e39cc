#pragma once

#include "platform/DesktopService.h"

#include <QStringList>

// Records each path it is asked to open (with the default handler, or in the web browser) and
// answers with a scripted result code; a test makes the handler of the last open fail later
// with failLater.
class FakeDesktop final : public DesktopService {
public:
    int openPath(const QString& path, LateFailure failedLater = {}) override
    {
        opened << path;
        m_lastFailure = std::move(failedLater);
        return result;
    }
    int openInWebBrowser(const QString& path, LateFailure failedLater = {}) override
    {
        inBrowser << path;
        m_lastFailure = std::move(failedLater);
        return browserResult;
    }
    void failLater(int resultCode)
    {
        if (m_lastFailure)
            m_lastFailure(resultCode);
    }
    QStringList opened;
    int result = 42;
    QStringList inBrowser; // paths opened in the web browser
    int browserResult = 42;

private:
    LateFailure m_lastFailure;
};
