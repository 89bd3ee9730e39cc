#pragma once

#include <QString>

enum class BoxIcon { Warning, Question };
enum class BoxButtons { Ok, YesNo };
enum class BoxAnswer { Ok, Yes, No };

// Modal message boxes. The program shows QMessageBox; tests script the answers.
class MessageBoxService {
public:
    virtual ~MessageBoxService() = default;
    virtual BoxAnswer show(const QString& text, BoxIcon icon, BoxButtons buttons) = 0;

    // An OK box with the exclamation-mark icon.
    void showOk(const QString& text) { show(text, BoxIcon::Warning, BoxButtons::Ok); }
    // A Yes/No question with the question-mark icon; true on Yes.
    bool askYesNo(const QString& text)
    {
        return show(text, BoxIcon::Question, BoxButtons::YesNo) == BoxAnswer::Yes;
    }
};
