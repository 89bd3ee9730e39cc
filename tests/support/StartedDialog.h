#pragma once

// A dialog started as the program starts it, in the fake program's fresh folder.
#include "app/CQuillboxDlg.h"
#include "common/UnicodeTextFile.h"
#include "program/fake/FakeProgram.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

inline QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The colour the button's face shows on the screen: the most frequent pixel of its inside.
inline QColor faceOf(QPushButton* b)
{
    const QImage image = b->grab().toImage();
    QHash<QRgb, int> counts;
    for (int y = 2; y < image.height() - 2; ++y)
        for (int x = 2; x < image.width() - 2; ++x)
            ++counts[image.pixel(x, y)];
    QRgb best = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    }
    return QColor(best);
}

// A started dialog: OnInitDialog in the fake program's folder, shown, first paint done.
struct Started {
    explicit Started(std::function<void(FakeProgram&)> before = {})
    {
        if (before)
            before(fake);
        dialog = std::make_unique<CQuillboxDlg>(fake.parts.dialogParts());
        dialog->OnInitDialog();
        dialog->tickTimer()->stop(); // tests drive the ticks themselves
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        QTRY_VERIFY(fake.parts.dialog.firstPaintDone);
    }
    ProgramParts& parts() { return fake.parts; }
    QListWidget* list() { return qobject_cast<QListWidget*>(dialog->control(ctl::SnippetList)); }
    QComboBox* commands() { return qobject_cast<QComboBox*>(dialog->control(ctl::CommandsBox)); }
    QLineEdit* field(int id) { return qobject_cast<QLineEdit*>(dialog->control(id)); }
    QString snippetPath(const QString& name)
    {
        return fake.dir.path() + QStringLiteral("/_SnippetFiles/") + name;
    }

    FakeProgram fake;
    std::unique_ptr<CQuillboxDlg> dialog;
};

inline void writeSet(const QString& path, const QStringList& texts)
{
    QString text;
    for (int i = 0; i < texts.size(); ++i)
        text += QStringLiteral("#%1: ").arg(i + 1, 2, 10, QLatin1Char('0')) + texts.at(i) + QLatin1Char('\n');
    QVERIFY(writeUnicodeTextFile(path, text).ok);
}
