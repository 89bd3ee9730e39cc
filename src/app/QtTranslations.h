#pragma once

#include <QTranslator>

// Qt's own texts (the buttons of questions, the edit fields' menus, the standard dialogs) in
// the interface language: German from the translations installed with Qt, English as built in.
// Where the German translations are not installed, Qt's texts stay English.
class QtTranslations {
public:
    QtTranslations() = default;
    QtTranslations(const QtTranslations&) = delete;
    QtTranslations& operator=(const QtTranslations&) = delete;
    ~QtTranslations();

    // Installs the German translations, or removes them for English. True when Qt's texts are
    // now in that language.
    bool apply(bool german);

private:
    QTranslator m_german;
    bool m_installed = false;
};
