#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QPlainTextEdit;

// The editor of one snippet: its whole text, line breaks and tabs as they are, in a multi-line
// field. Ctrl+Enter or OK ends it with Accepted once the check (if any) agrees; Esc or Cancel
// ends it with Rejected.
class SnippetEditor : public QDialog {
    Q_OBJECT
public:
    // title: the window's title; hint: one line under the field; fieldName: what screen readers
    // call the field.
    SnippetEditor(const QString& title, const QString& hint, const QString& fieldName, const QString& text,
                  QWidget* parent = nullptr);

    // Asked with the text before the editor ends with Accepted; false keeps it open.
    void setCheck(std::function<bool(const QString&)> check) { m_check = std::move(check); }

    // The text as the user left it (line ends as LF; non-breaking spaces kept).
    QString text() const;
    // Whether the user changed the text since the editor opened.
    bool textChanged() const;
    QPlainTextEdit* field() const { return m_field; }

public slots:
    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPlainTextEdit* m_field = nullptr;
    std::function<bool(const QString&)> m_check;
};
