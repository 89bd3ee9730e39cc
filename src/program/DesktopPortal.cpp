#include "program/DesktopPortal.h"

#include "platform/InputPlatform.h"
#include "platform/portal/PortalKeyboard.h"
#include "platform/portal/PortalRequest.h"
#include "platform/portal/PortalShortcut.h"
#include "program/StartUp.h"
#include "settings/Settings.h"
#include "texts/Reporter.h"

namespace {

// The token to keep for the next run after the desktop answered: a granted permission's new one
// (each is good for one start), none after a refusal, and the old one when no portal answered.
QString tokenToKeep(const PortalKeyboard::Outcome& outcome, const QString& kept)
{
    switch (outcome.state) {
    case PortalKeyboard::State::Ready:
        return outcome.restoreToken;
    case PortalKeyboard::State::Refused:
        return {};
    default:
        return kept;
    }
}

} // namespace

DesktopPortal::DesktopPortal(QDBusConnection bus, QObject* context, Parts parts)
    : m_bus(std::move(bus)), m_context(context), m_parts(std::move(parts))
{
}

DesktopPortal::~DesktopPortal() = default;

void DesktopPortal::start()
{
    // Keys typed into other programs seen: an X11 session, where no portal is needed.
    if (m_parts.input.seesKeysOfEveryWindow() || !m_bus.isConnected()) {
        sayHowThisSessionPastes(false);
        return;
    }
    portal::registerApplication(m_bus, m_context, AppId, [this] {
        if (m_parts.keyboard)
            askForKeyboard();
        askForShortcut();
    });
    if (!m_parts.keyboard)
        sayHowThisSessionPastes(false);
}

void DesktopPortal::askForKeyboard()
{
    m_parts.keyboard->setClosedListener(
        [this] { m_parts.reporter.AppendInfoLine(m_parts.reporter.notice(Notice::PastePermissionEnded)); });
    m_parts.keyboard->start(
        m_parts.settings.PastePermissionToken, m_parts.parentWindow,
        [this](const PortalKeyboard::Outcome& outcome) {
            const QString token = tokenToKeep(outcome, m_parts.settings.PastePermissionToken);
            if (token != m_parts.settings.PastePermissionToken) {
                m_parts.settings.PastePermissionToken = token;
                m_parts.saveSettings();
            }
            sayHowThisSessionPastes(outcome.state == PortalKeyboard::State::Refused);
            // Without a token the next start is asked again, unless this
            // desktop asks nobody.
            if (outcome.state == PortalKeyboard::State::Ready && outcome.restoreToken.isEmpty())
                m_parts.reporter.AppendInfoLine(
                    m_parts.reporter.notice(outcome.grantedAtOnce ? Notice::PastePermissionWithoutAsking
                                                                  : Notice::PastePermissionAskedEachStart));
        });
}

void DesktopPortal::askForShortcut()
{
    m_shortcut = std::make_unique<PortalShortcut>(m_bus, EntryShortcutId,
                                                  m_parts.reporter.notice(Notice::EntryShortcutName));
    m_shortcut->start(
        m_parts.parentWindow, m_parts.startEntry, [this](const PortalShortcut::Outcome& outcome) {
            // No portal for shortcuts (GNOME before 48): nothing to say.
            if (!outcome.answered)
                return;
            Reporter& reporter = m_parts.reporter;
            if (!outcome.bound)
                reporter.AppendInfoLine(reporter.notice(Notice::EntryShortcutNotBound));
            else if (outcome.trigger.isEmpty())
                reporter.AppendInfoLine(reporter.notice(Notice::EntryShortcutWithoutKey));
            else
                reporter.AppendInfoLine(reporter.notice(Notice::EntryShortcutBound).arg(outcome.trigger));
        });
}

void DesktopPortal::sayHowThisSessionPastes(bool permissionRefused)
{
    if (const auto line = SessionNotice(m_parts.throughXWayland, m_parts.input.seesKeysOfEveryWindow(),
                                        m_parts.input.pasteWay(), permissionRefused))
        m_parts.reporter.AppendInfoLine(m_parts.reporter.notice(*line));
}
