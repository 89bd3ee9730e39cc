#pragma once

#include "common/UnicodeTextFile.h"
#include "texts/InfoList.h"
#include "texts/TextTables.h"

#include <QString>

class MessageBoxService;

// How the program tells the user something: lines in the information list, message boxes, and
// the error-box limit that keeps a burst of failures from burying the window under boxes.
class Reporter {
public:
    Reporter(MessageBoxService& boxes, const TextTables& texts) : m_boxes(boxes), m_texts(texts) {}

    InfoList info;

    // A notice in the interface language.
    const QString& notice(Notice key) const;

    // Appends one line to the information list (dropped while "Stop LB2" is checked).
    void AppendInfoLine(const QString& text) { info.AppendInfoLine(text); }

    // Shows an error box with OK unless five were requested before in this run. A message past
    // the limit still reaches the information list, so no failure passes in silence.
    void LimitedMessageBox(const QString& text);
    // FileOpenError + path + WindowsErrorCode + error number, in the interface language.
    QString FileOpenErrorText(const QString& path, int errorNumber) const;
    // LimitedMessageBox with FileOpenErrorText.
    void reportFileError(const QString& path, int errorNumber);
    // The outcome of writing a file: a failure as reportFileError, a save whose folder could not
    // be flushed as one information line. Answers whether the file was saved.
    bool reportWrite(const QString& path, const FileResult& result);

    // An OK box outside the error-box limit, for what must never pass in silence.
    void showOk(const QString& text);
    // A Yes/No question; true on Yes.
    bool askYesNo(const QString& text);

    // How many error boxes were asked for in this run, shown or not.
    int ErrorBoxCount() const { return m_errorBoxCount; }

private:
    MessageBoxService& m_boxes;
    const TextTables& m_texts;
    int m_errorBoxCount = 0;
};
