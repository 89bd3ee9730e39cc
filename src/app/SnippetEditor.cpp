#include "app/SnippetEditor.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QKeySequence>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTextDocument>
#include <QVBoxLayout>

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
    // One huge line (a 1 MiB snippet without a line break) would be laid out at once if it
    // wrapped; unwrapped, only what shows is drawn.
    if (text.size() > 64 * 1024)
        m_field->setLineWrapMode(QPlainTextEdit::NoWrap);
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

    for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, &SnippetEditor::accept);
    }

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
