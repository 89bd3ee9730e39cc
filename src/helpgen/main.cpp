// Build-time tool: makes the user guides Help.pdf and Hilfe.pdf from their Markdown sources,
// with pictures of the real window taken from the program's own dialog (offscreen platform,
// fake services, a sample folder of snippet sets).
//
//   quillbox_helpgen <source folder> <output folder>
//
// The source folder holds Help.md and Hilfe.md; a picture is named in them by its file name
// (parts-en.png, parts-de.png, commands-en.png, commands-de.png, editor-en.png, editor-de.png).
// The output folder receives the two PDFs and the pictures.
#include "app/CQuillboxDlg.h"
#include "app/SnippetEditor.h"
#include "app/TrayIcon.h"
#include "common/FormatZeroPadded.h"
#include "common/UnicodeTextFile.h"
#include "program/fake/FakeProgram.h"
#include "window/ButtonMap.h"
#include "window/FindBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

bool fail(const QString& what)
{
    std::fprintf(stderr, "quillbox_helpgen: %s\n", qPrintable(what));
    return false;
}

void waitUntil(const std::function<bool()>& done, int ms = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

QString entries(const QStringList& texts)
{
    QString text;
    for (int i = 0; i < 51; ++i) {
        const QString slot = i < texts.size() ? texts.at(i) : QStringLiteral("empty");
        text += QStringLiteral("#%1: ").arg(i + 1, 2, 10, QLatin1Char('0')) + slot + QLatin1Char('\n');
    }
    return text;
}

// The sample folder a reader of the guide sees in the pictures.
struct Sample {
    QStringList defaultSet;
    QString otherSetName;
    QStringList otherSet;
    bool german = false;
    QString findQuery; // what the find picture searches for
};

Sample englishSample()
{
    return {{QStringLiteral("Musterstadt, den @@d.monat.yyyy@@\tMit freundlichen Grüßen"),
             QStringLiteral("Kind regards, Alex Example"), QStringLiteral("London, @@month d, yyyy@@"),
             QStringLiteral("Thank you for your message. I will get back to you by Friday."),
             QStringLiteral("alex.example@example.org"), QStringLiteral("Invoice of @@d.m.yyyy@@"),
             QStringLiteral("Please find the documents attached.")},
            QStringLiteral("Work.txt"),
            {QStringLiteral("Best regards to the whole team"), QStringLiteral("Minutes of the meeting")},
            false,
            QStringLiteral("regards")};
}

Sample germanSample()
{
    return {{QStringLiteral("Musterstadt, den @@d.monat.yyyy@@\tMit freundlichen Grüßen"),
             QStringLiteral("Viele Grüße, Alex Beispiel"), QStringLiteral("Rechnung vom @@d.m.yyyy@@"),
             QStringLiteral("Vielen Dank für Ihre Nachricht. Ich melde mich bis Freitag."),
             QStringLiteral("alex.beispiel@example.org"), QStringLiteral("Sehr geehrte Damen und Herren,"),
             QStringLiteral("Die Unterlagen finden Sie im Anhang.")},
            QStringLiteral("Arbeit.txt"),
            {QStringLiteral("Herzliche Grüße an das ganze Team"), QStringLiteral("Protokoll der Sitzung")},
            true,
            QStringLiteral("grusse")};
}

// The real dialog, started as the program starts it, in a folder with the sample sets.
struct Window {
    explicit Window(const Sample& sample)
    {
        const QString snippets = fake.dir.path() + QStringLiteral("/_SnippetFiles/");
        QDir().mkpath(snippets);
        writeUnicodeTextFile(snippets + QStringLiteral("+Default.txt"), entries(sample.defaultSet));
        writeUnicodeTextFile(snippets + sample.otherSetName, entries(sample.otherSet));
        QDir().mkpath(fake.dir.path() + QStringLiteral("/_Settings"));
        writeUnicodeTextFile(
            fake.dir.path() + QStringLiteral("/_Settings/Settings.txt"),
            QStringLiteral("Language = %1\nStartPosition = 0,0\nAltGr = True\nTopmost = True\n")
                .arg(sample.german ? QStringLiteral("German") : QStringLiteral("English")));
        dialog = std::make_unique<CQuillboxDlg>(fake.parts.dialogParts());
        dialog->OnInitDialog();
        dialog->tickTimer()->stop(); // a still picture: nothing should change while it is taken
        dialog->show();
        waitUntil([this] { return fake.parts.dialog.firstPaintDone; });
        dialog->paintLamp(Rgb{0, 255, 0}); // in front, as a user sees it while working in it
        auto* list = qobject_cast<QListWidget*>(dialog->control(ctl::SnippetList));
        list->setCurrentRow(3); // a click on line 3: its number goes to the Move field
        list->scrollToTop();
        QCoreApplication::processEvents();
    }

    QImage grab() const
    {
        QCoreApplication::processEvents();
        return dialog->grab().toImage();
    }

    QRect rectOf(int id) const { return dialog->control(id)->geometry(); }

    FakeProgram fake;
    std::unique_ptr<CQuillboxDlg> dialog;
};

// A numbered marker with a thin line to the part it names, so the guides' legend can name
// every part of the window.
void drawMarker(QPainter& p, QPointF at, QPointF target, int number)
{
    const qreal radius = 8;
    p.setPen(QPen(QColor(200, 30, 30), 1.2));
    p.drawLine(at, target);
    p.setBrush(QColor(200, 30, 30));
    p.drawEllipse(target, 1.8, 1.8);
    p.setPen(QPen(Qt::white, 1.2));
    p.drawEllipse(at, radius, radius);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(9);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(at.x() - radius, at.y() - radius, 2 * radius, 2 * radius), Qt::AlignCenter,
               QString::number(number));
}

// The window on a wider canvas, with the numbered markers in the margins around it.
QImage partsPicture(const Window& w)
{
    const QImage window = w.grab();
    const qreal dpr = window.devicePixelRatio();
    const QSize logical = window.size() / dpr;
    const int side = 30;
    const int topMargin = 26;
    const int bottomMargin = 26;
    QImage image(QSize(logical.width() + 2 * side, logical.height() + topMargin + bottomMargin) * dpr,
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF origin(side, topMargin);
    p.drawImage(origin, window);
    p.setPen(QColor(170, 170, 170));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(origin - QPointF(0.5, 0.5), QSizeF(logical) + QSizeF(1, 1)));

    auto rect = [&](int id) { return QRectF(w.rectOf(id)).translated(origin); };
    const qreal leftX = side / 2.0;
    const qreal rightX = side + logical.width() + side / 2.0;
    const qreal topY = topMargin / 2.0;
    const qreal bottomY = topMargin + logical.height() + bottomMargin / 2.0;
    auto fromLeft = [&](int id, int number) {
        const QRectF r = rect(id);
        drawMarker(p, QPointF(leftX, r.center().y()), QPointF(r.left(), r.center().y()), number);
    };
    auto fromRight = [&](int id, int number) {
        const QRectF r = rect(id);
        drawMarker(p, QPointF(rightX, r.center().y()), QPointF(r.right(), r.center().y()), number);
    };
    auto fromTop = [&](int id, int number) {
        const QRectF r = rect(id);
        drawMarker(p, QPointF(r.center().x(), topY), QPointF(r.center().x(), r.top()), number);
    };
    auto fromBottom = [&](int id, int number) {
        const QRectF r = rect(id);
        drawMarker(p, QPointF(r.center().x(), bottomY), QPointF(r.center().x(), r.bottom()), number);
    };
    auto inside = [&](int id, qreal dx, qreal dy, int number) {
        const QRectF r = rect(id);
        const QPointF at(r.right() - dx, r.top() + dy);
        drawMarker(p, at, at, number);
    };
    // The numbering follows the legend in the guides.
    fromLeft(NumberButtonId(4), 1);
    {
        // The arrow column is reached through the gap between two rows.
        const QRectF arrow = rect(ArrowButtonId(6));
        const qreal gapY = arrow.bottom() + 3;
        p.setPen(QPen(QColor(200, 30, 30), 1.2));
        p.drawLine(QPointF(leftX, gapY), QPointF(arrow.left() + 4, gapY));
        drawMarker(p, QPointF(leftX, gapY), QPointF(arrow.left() + 4, arrow.bottom()), 2);
    }
    fromTop(ctl::Lamp, 3);
    fromTop(ctl::AltGr, 4);
    fromTop(ctl::Top, 5);
    inside(ctl::SnippetList, 40, 200, 6);
    {
        // Under the list the three buttons stand close together: markers on their top edges.
        for (auto [id, number] :
             {std::pair{ctl::Select, 7}, std::pair{ctl::Language, 8}, std::pair{ctl::ClearInfo, 9}}) {
            const QRectF r = rect(id);
            drawMarker(p, QPointF(r.left() + 2, r.top() + 2), QPointF(r.left() + 2, r.top() + 2), number);
        }
    }
    fromRight(ctl::StopInfo, 10);
    inside(ctl::InfoList, 45, 45, 11);
    fromRight(ctl::CommandsBox, 12);
    fromLeft(ctl::MoveField, 13);
    fromBottom(ctl::Up, 14);
    fromBottom(ctl::Down, 15);
    fromBottom(ctl::Save, 16);
    fromBottom(ctl::Insert, 17);
    fromBottom(ctl::Replace, 18);
    fromRight(ctl::PasteField, 19);
    {
        // Left of its caption, in the free stretch of the information list's heading.
        const QRectF r = rect(ctl::RestoreClipboard);
        const QPointF at(r.left() - 9, r.center().y());
        drawMarker(p, at, at, 20);
    }
    {
        // On the find field's empty right end, clear of its placeholder text.
        const QRectF r = rect(ctl::FindField);
        const QPointF at(r.right() - 12, r.center().y());
        drawMarker(p, at, at, 21);
    }
    return image;
}

// The commands box with its list open, cut from the window together with the open list.
QImage commandsPicture(const Window& w)
{
    auto* box = qobject_cast<QComboBox*>(w.dialog->control(ctl::CommandsBox));
    box->showPopup();
    QWidget* popup = box->view()->window();
    waitUntil([popup] { return popup->isVisible(); });
    QCoreApplication::processEvents();
    const QImage list = popup->grab().toImage();
    const QImage window = w.grab();
    box->hidePopup();

    const QRect boxRect = w.rectOf(ctl::CommandsBox);
    const int margin = 3;
    const QPoint popupAt = w.dialog->mapFromGlobal(popup->mapToGlobal(QPoint(0, 0)));
    const int top = qMin(boxRect.top(), popupAt.y());
    const int bottom = qMax(boxRect.bottom(), popupAt.y() + popup->height()) + margin;
    const int leftEdge = qMin(boxRect.left(), popupAt.x()) - margin;
    const int rightEdge = qMax(boxRect.right(), popupAt.x() + popup->width()) + margin;
    const qreal dpr = window.devicePixelRatio();
    QImage image(QSize(rightEdge - leftEdge, bottom - top) * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(w.dialog->palette().color(QPalette::Window));
    QPainter p(&image);
    p.drawImage(QPoint(0, 0), window, QRectF(QPointF(leftEdge, top) * dpr, QSizeF(image.size())));
    p.drawImage(popupAt - QPoint(leftEdge, top), list);
    p.setPen(QColor(160, 160, 160));
    p.drawRect(QRectF(0.5, 0.5, image.width() / dpr - 1, image.height() / dpr - 1));
    return image;
}

// The editor of the selected line's snippet (line 3), as F2 opens it.
QImage editorPicture(const Window& w)
{
    const ProgramParts& parts = w.fake.parts;
    const int slot = 3;
    const QString title =
        parts.texts.label(Lbl::EditorTitle).arg(FormatZeroPadded(slot, 2), parts.snippets.ActiveFileName);
    SnippetEditor editor(title, parts.texts.label(Lbl::EditorHint), parts.texts.label(Lbl::EditorName),
                         parts.snippets.slot(slot), w.dialog.get());
    editor.resize(420, 220);
    editor.show();
    waitUntil([&editor] { return editor.isVisible(); });
    QCoreApplication::processEvents();
    const QImage image = editor.grab().toImage();
    editor.reject();
    return image;
}

// The top of the window while the find field holds a word: its hits from every set in place of
// the snippet list.
QImage findPicture(Window& w, const QString& query)
{
    auto* field = qobject_cast<QLineEdit*>(w.dialog->control(ctl::FindField));
    field->setText(query);
    FindBox& find = w.fake.parts.find;
    waitUntil([&find] {
        find.index().waitUntilIdle();
        return find.index().ready() && !find.hits().empty();
    });
    const QRect list = w.rectOf(ctl::SnippetList);
    const QImage whole = w.grab();
    const QImage image = whole.copy(0, 0, whole.width(), int((list.top() + list.height() / 4) * whole.devicePixelRatio()));
    field->clear();
    return image;
}

// The tray icon's menu as it opens over the tray: the sets, the active set's snippets, the option.
QImage trayMenuPicture(const Window& w)
{
    QMenu* menu = w.dialog->trayIcon()->menu();
    menu->adjustSize();
    return menu->grab().toImage();
}

// Tables get thin borders and some air; the Markdown importer leaves them bare.
void styleTables(QTextDocument& doc)
{
    QTextCursor cursor(&doc);
    QList<QTextTable*> tables;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        cursor.setPosition(b.position());
        if (QTextTable* t = cursor.currentTable(); t && !tables.contains(t))
            tables << t;
    }
    for (QTextTable* t : tables) {
        QTextTableFormat f = t->format();
        f.setBorder(0.5);
        f.setBorderBrush(QColor(150, 150, 150));
        f.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        f.setBorderCollapse(true);
        f.setCellPadding(4);
        f.setCellSpacing(0);
        f.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        // Columns share the width by the length of their longest cell, so a column of short
        // numbers stays narrow and the explanations get the room.
        QList<qreal> weights(t->columns(), 7);
        for (int r = 0; r < t->rows(); ++r)
            for (int c = 0; c < t->columns(); ++c) {
                const QTextTableCell cell = t->cellAt(r, c);
                QTextCursor in = cell.firstCursorPosition();
                in.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
                // Code is set in a wider fixed-pitch font and never breaks inside a word.
                QTextCursor first = cell.firstCursorPosition();
                first.movePosition(QTextCursor::NextCharacter);
                const QTextCharFormat look = first.charFormat();
                const bool code = look.fontFixedPitch() ||
                                  look.fontFamilies().toStringList().contains(QStringLiteral("monospace"));
                const qreal length = in.selectedText().size() * (code ? 2.2 : 1.0);
                weights[c] = qMax(weights[c], qMin<qreal>(length + 3, 60));
            }
        qreal total = 0;
        for (qreal w : weights)
            total += w;
        QList<QTextLength> widths;
        for (qreal w : weights)
            widths << QTextLength(QTextLength::PercentageLength, 100 * w / total);
        f.setColumnWidthConstraints(widths);
        t->setFormat(f);
        // The header row on a light background.
        for (int c = 0; c < t->columns(); ++c) {
            QTextTableCell cell = t->cellAt(0, c);
            QTextCharFormat cf = cell.format();
            cf.setBackground(QColor(235, 235, 235));
            cell.setFormat(cf);
        }
    }
}

// A picture's title in the source gives its printed width in 96-dpi pixels ("![alt](file.png "240")";
// the text of an A4 page is about 640 wide);
// without one it fills the text width. Headings get some air above and below.
void sizePicturesAndHeadings(QTextDocument& doc, const QHash<QString, QImage>& pictures, qreal textWidth)
{
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        if (const int level = b.blockFormat().headingLevel(); level > 0) {
            QTextCursor c(b);
            QTextBlockFormat f = b.blockFormat();
            f.setTopMargin(level == 1 ? 0 : (level == 2 ? 6 : 12));
            f.setBottomMargin(level == 1 ? 10 : 6);
            c.setBlockFormat(f);
        }
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat())
                continue;
            QTextImageFormat image = fragment.charFormat().toImageFormat();
            const QImage picture = pictures.value(image.name());
            if (picture.isNull())
                continue;
            bool ok = false;
            qreal width = image.property(QTextFormat::ImageTitle).toString().toDouble(&ok);
            if (!ok || width <= 0)
                width = textWidth;
            image.setWidth(width);
            image.setHeight(width * picture.height() / picture.width());
            QTextCursor c(&doc);
            c.setPosition(fragment.position());
            c.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            c.setCharFormat(image);
        }
    }
}

bool writeGuide(const QString& sourcePath, const QString& pdfPath, const QString& title,
                const QHash<QString, QImage>& pictures)
{
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read ") + sourcePath);
    const QString markdown = QString::fromUtf8(source.readAll());

    QTextDocument doc;
    QFont body(QStringLiteral("DejaVu Sans"));
    body.setPointSizeF(10);
    doc.setDefaultFont(body);
    doc.setDefaultStyleSheet(QStringLiteral("code { font-family: 'DejaVu Sans Mono'; }"));
    // Printing lays out a copy of the document: the pictures must reach every copy.
    QTextDocument::setDefaultResourceProvider([pictures](const QUrl& url) -> QVariant {
        const QImage picture = pictures.value(url.toString());
        return picture.isNull() ? QVariant() : QVariant(picture);
    });
    doc.setMarkdown(markdown, QTextDocument::MarkdownDialectGitHub);
    styleTables(doc);
    sizePicturesAndHeadings(doc, pictures, 640);
    if (qEnvironmentVariableIsSet("QUILLBOX_HELPGEN_HTML")) {
        QFile html(pdfPath + QStringLiteral(".html"));
        if (html.open(QIODevice::WriteOnly))
            html.write(doc.toHtml().toUtf8());
    }

    QPdfWriter pdf(pdfPath);
    pdf.setTitle(title);
    pdf.setCreator(QStringLiteral("Quillbox"));
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setResolution(300);
    doc.print(&pdf); // lays the text out on A4 pages with 2 cm margins and numbers the pages
    QFileInfo written(pdfPath);
    if (!written.exists() || written.size() < 1000)
        return fail(QStringLiteral("no PDF written: ") + pdfPath);
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Pictures at twice the screen's pixels, so they stay sharp on paper and when zoomed.
    if (qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR"))
        qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillbox"));
    QApplication::setStyle(QStringLiteral("Fusion"));
    if (argc != 3) {
        fail(QStringLiteral("usage: quillbox_helpgen <source folder> <output folder>"));
        return 2;
    }
    const QString sourceFolder = QString::fromLocal8Bit(argv[1]);
    const QString outFolder = QString::fromLocal8Bit(argv[2]);
    if (!QDir().mkpath(outFolder)) {
        fail(QStringLiteral("cannot make ") + outFolder);
        return 1;
    }
    if (!QFontDatabase::families().contains(QStringLiteral("DejaVu Sans")))
        std::fprintf(stderr, "quillbox_helpgen: warning: the DejaVu fonts are missing (fonts-dejavu-core)\n");

    QHash<QString, QImage> pictures;
    {
        Window en(englishSample());
        pictures.insert(QStringLiteral("parts-en.png"), partsPicture(en));
        pictures.insert(QStringLiteral("commands-en.png"), commandsPicture(en));
        pictures.insert(QStringLiteral("editor-en.png"), editorPicture(en));
        pictures.insert(QStringLiteral("find-en.png"), findPicture(en, englishSample().findQuery));
        pictures.insert(QStringLiteral("tray-en.png"), trayMenuPicture(en));
    }
    {
        Window de(germanSample());
        pictures.insert(QStringLiteral("parts-de.png"), partsPicture(de));
        pictures.insert(QStringLiteral("commands-de.png"), commandsPicture(de));
        pictures.insert(QStringLiteral("editor-de.png"), editorPicture(de));
        pictures.insert(QStringLiteral("find-de.png"), findPicture(de, germanSample().findQuery));
        pictures.insert(QStringLiteral("tray-de.png"), trayMenuPicture(de));
    }
    for (auto it = pictures.begin(); it != pictures.end(); ++it) {
        if (!it.value().save(QDir(outFolder).filePath(it.key()))) {
            fail(QStringLiteral("cannot write ") + it.key());
            return 1;
        }
    }

    const bool ok = writeGuide(QDir(sourceFolder).filePath(QStringLiteral("Help.md")),
                               QDir(outFolder).filePath(QStringLiteral("Help.pdf")),
                               QStringLiteral("Quillbox - User Guide"), pictures) &&
                    writeGuide(QDir(sourceFolder).filePath(QStringLiteral("Hilfe.md")),
                               QDir(outFolder).filePath(QStringLiteral("Hilfe.pdf")),
                               QStringLiteral("Quillbox - Benutzerhandbuch"), pictures);
    return ok ? 0 : 1;
}
