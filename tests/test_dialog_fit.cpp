// The window on a small screen: offscreen, a 1366 x 768 laptop screen with a 1920 x 1080 monitor
// to its right (see dialog.cmake).
#include "app/CQuillboxDlg.h"
#include "app/DialogTemplate.h"
#include "support/StartedDialog.h"
#include "window/Placement.h"

#include <QCheckBox>
#include <QScreen>
#include <QWindow>
#include <QtTest>

class TestDialogFit : public QObject {
    Q_OBJECT
private slots:
    void fitScale_data();
    void fitScale();
    void everyControlIsOnTheLaptopScreen();
    void fitsAgainOnTheScreenItMovesTo();
    void scaledLayoutKeepsTheTemplate_data();
    void scaledLayoutKeepsTheTemplate();
};

namespace {

// Every control of the template lies inside the client area, whole.
void verifyControlsInside(CQuillboxDlg* dialog)
{
    const QRect client = dialog->rect();
    for (const TemplateControl& entry : DialogTemplate()) {
        if (entry.id == 0)
            continue;
        const QWidget* control = dialog->control(entry.id);
        QVERIFY2(client.contains(control->geometry()),
                 qPrintable(QStringLiteral("control %1 at %2,%3 %4x%5 outside %6x%7")
                                .arg(entry.id)
                                .arg(control->x())
                                .arg(control->y())
                                .arg(control->width())
                                .arg(control->height())
                                .arg(client.width())
                                .arg(client.height())));
    }
}

} // namespace

void TestDialogFit::fitScale_data()
{
    QTest::addColumn<QSize>("available");
    QTest::addColumn<double>("scale");
    const QSize natural(317, 915);
    QTest::newRow("room to spare") << QSize(1920, 1160) << 1.0;
    QTest::newRow("exactly enough") << QSize(317 + 8, 915 + 32) << 1.0;
    QTest::newRow("one pixel short") << QSize(1920, 915 + 31) << 914.0 / 915;
    QTest::newRow("1366 x 768 less a panel") << QSize(1366, 740) << 708.0 / 915;
    QTest::newRow("1280 x 800") << QSize(1280, 800) << 768.0 / 915;
    QTest::newRow("narrow but tall") << QSize(200, 2000) << 192.0 / 317;
    QTest::newRow("tiny: no smaller than the floor") << QSize(320, 240) << MinimumWindowScale;
}

void TestDialogFit::fitScale()
{
    QFETCH(QSize, available);
    QFETCH(double, scale);
    QCOMPARE(WindowFitScale(QSize(317, 915), QSize(8, 32), QRect(QPoint(0, 0), available)), scale);
    QCOMPARE(WindowFitScale(QSize(317, 915), QSize(8, 32), QRect()), 1.0);
}

void TestDialogFit::everyControlIsOnTheLaptopScreen()
{
    Started s; // saved position 0, 0: the laptop screen
    QScreen* laptop = QGuiApplication::screenAt(QPoint(10, 10));
    QVERIFY(laptop);
    QCOMPARE(laptop->geometry().size(), QSize(1366, 768));
    QTRY_VERIFY(laptop->availableGeometry().contains(s.dialog->frameGeometry()));
    QVERIFY(s.dialog->scale() < 1.0);
    verifyControlsInside(s.dialog.get());
    // The fonts shrink with it, never below a readable size.
    QVERIFY(s.dialog->font().pointSizeF() >= 7.0);
    QVERIFY(s.list()->font().pixelSize() >= 9);
    // Tall enough to be of use: the whole screen's height, less the frame.
    QVERIFY(s.dialog->frameGeometry().height() > laptop->availableGeometry().height() - 40);
    // The hit tests work on where the buttons now are.
    QPushButton* replace = s.dialog->button(ctl::Replace);
    const ScreenRect& kept = s.parts().dialog.buttons[104].rect;
    QCOMPARE(QPoint(kept.left, kept.top), replace->mapToGlobal(QPoint(0, 0)));
}

void TestDialogFit::fitsAgainOnTheScreenItMovesTo()
{
    Started s;
    const QSize small = s.dialog->size();
    QVERIFY(s.dialog->scale() < 1.0);

    // Onto the monitor: the window gets its natural size back.
    s.dialog->move(1366 + 100, 50);
    QTRY_COMPARE(s.dialog->windowHandle()->screen()->name(), QStringLiteral("monitor"));
    QTRY_COMPARE(s.dialog->scale(), 1.0);
    QVERIFY(s.dialog->height() > small.height());
    verifyControlsInside(s.dialog.get());

    // And back: small again, the same as before.
    s.dialog->move(20, 0);
    QTRY_COMPARE(s.dialog->windowHandle()->screen()->name(), QStringLiteral("laptop"));
    QTRY_COMPARE(s.dialog->size(), small);
    verifyControlsInside(s.dialog.get());
}

void TestDialogFit::scaledLayoutKeepsTheTemplate_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::newRow("1366 x 768") << QSize(1366, 768);
    QTest::newRow("1280 x 800") << QSize(1280, 800);
    QTest::newRow("1440 x 900") << QSize(1440, 900);
    QTest::newRow("1024 x 600") << QSize(1024, 600);
    QTest::newRow("1920 x 1080") << QSize(1920, 1080);
}

void TestDialogFit::scaledLayoutKeepsTheTemplate()
{
    QFETCH(QSize, screen);
    Started s;
    const QSize frame(8, 32);
    s.dialog->fitTo(QRect(QPoint(0, 0), screen), frame);
    QVERIFY(s.dialog->height() + frame.height() <= screen.height());
    verifyControlsInside(s.dialog.get());
    // The proportions stay: the lists and the buttons scale alike.
    const double scale = s.dialog->scale();
    const QRect list = s.dialog->control(ctl::SnippetList)->geometry();
    const QRect up = s.dialog->control(ctl::Up)->geometry();
    QVERIFY(std::abs(double(list.height()) / s.dialog->height() - 385.0 / DialogHeightDlu) < 0.01);
    // The find field takes the top of the list's former place; its hits cover the list exactly.
    const QRect findField = s.dialog->control(ctl::FindField)->geometry();
    QVERIFY(findField.bottom() < list.top());
    QVERIFY(std::abs(double(list.bottom() - findField.top()) / s.dialog->height() - 398.0 / DialogHeightDlu) < 0.01);
    QCOMPARE(s.dialog->control(ctl::FindHits)->geometry(), list);
    QVERIFY(std::abs(double(up.top()) / s.dialog->height() - 541.0 / DialogHeightDlu) < 0.01);
    // No caption is cut: each check box shows its whole text.
    for (int id : {int(ctl::Top), int(ctl::AltGr), int(ctl::StopInfo), int(ctl::RestoreClipboard)}) {
        auto* box = qobject_cast<QCheckBox*>(s.dialog->control(id));
        QVERIFY2(box->width() >= box->sizeHint().width(), qPrintable(box->text()));
    }
    if (screen.height() >= 1080)
        QCOMPARE(scale, 1.0);
}

QTEST_MAIN(TestDialogFit)
#include "test_dialog_fit.moc"
