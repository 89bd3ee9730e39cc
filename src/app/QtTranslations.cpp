/*
 * Puts one translator into the application or takes it out; m_installed records which, so asking
 * twice for the same language changes nothing.
 */
#include "app/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

QtTranslations::~QtTranslations()
{
    if (m_installed)
        QCoreApplication::removeTranslator(&m_german);
}

bool QtTranslations::apply(bool german)
{
    if (!german) {
        if (m_installed)
            QCoreApplication::removeTranslator(&m_german);
        m_installed = false;
        return true;
    }
    if (m_installed)
        return true;
    // Loaded once, on the first switch to German: an English user never reads the file.
    if (m_german.isEmpty() &&
        !m_german.load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"),
                       QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    // A failed install leaves m_installed false, so the next switch to German tries again, without
    // loading the file a second time.
    m_installed = QCoreApplication::installTranslator(&m_german);
    return m_installed;
}
