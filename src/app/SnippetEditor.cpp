#include "app/SnippetEditor.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QTextOption>
#include <QVBoxLayout>

namespace {

constexpr qsizetype LongLine = 16 * 1024;

qsizetype longestLine(const QString& text)
{
    qsizetype longest = 0;
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = text.size();
        longest = qMax(longest, end - start);
        start = end + 1;
    }
    return longest;
}

} // namespace

SnippetEditor::SnippetEditor(const QString& title, const QString& hint, const QString& fieldName,
                             const QString& text, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(title);
    setModal(true);

    m_field = new QPlainTextEdit(this);
    m_field->setAccessibleName(fieldName);
    // A snippet is typed as it will be pasted: a tab goes into the text, not to the next control.
    m_field->setTabChangesFocus(false);
    m_field->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_field->setTabStopDistance(4 * m_field->fontMetrics().horizontalAdvance(QLatin1Char(' ')));
    // A very long line is broken where the field ends, not searched for a word's end: the search
    // runs over the whole line at every change, and one line of a megabyte would hang the editor.
    if (longestLine(text) > LongLine)
        m_field->setWordWrapMode(QTextOption::WrapAnywhere);
    m_field->setPlainText(text);
    m_field->document()->setModified(false);

    auto* hintLabel = new QLabel(hint, this);
    hintLabel->setWordWrap(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &SnippetEditor::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &SnippetEditor::reject);
    // Enter belongs to the text: no button takes it.
    for (QAbstractButton* b : buttons->buttons()) {
        if (auto* push = qobject_cast<QPushButton*>(b)) {
            push->setAutoDefault(false);
            push->setDefault(false);
        }
    }

    // Ctrl+Enter ends the editing from the field itself, whichever window the system holds active.
    m_field->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_field, 1);
    layout->addWidget(hintLabel);
    layout->addWidget(buttons);
    resize(560, 360);
    m_field->setFocus();
}

QString SnippetEditor::text() const
{
    // The raw text keeps non-breaking spaces, which the plain text would turn into spaces.
    QString text = m_field->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

bool SnippetEditor::textChanged() const
{
    return m_field->document()->isModified();
}

void SnippetEditor::accept()
{
    if (m_check && !m_check(text()))
        return;
    QDialog::accept();
}

bool SnippetEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
            accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
