/*
 * Paints prepared pages with QPainter and writes them out as one PDF or as one image per page.
 * Every output path calls beginPage to scale the painter to 96 units per inch before paintPage
 * draws the items, so rectangles, gaps and pen widths are all in those units. paintPage saves and
 * restores the painter around each item, so no pen, brush, font or clip carries over to the next
 * item.
 */
#include "services/printing/engine/ReportPainter.h"

#include "core/Error.h"
#include "services/printing/engine/Barcode.h"
#include "services/printing/engine/ReportEngine.h"

#include <QFileInfo>
#include <QPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextOption>

namespace qv::print {

namespace {

QFont deviceFont(const PreparedItem& item, const QPainter& painter)
{
    QFont f(item.fontFamily);
    f.setFamilies(ReportEngine::fontFamilies(item.fontFamily));
    // The painter is scaled from units (1/96 inch) to device pixels; point sizes are turned into pixels by
    // the device's resolution before that scale applies, so they are taken back by the same factor.
    const int dpi = painter.device() ? painter.device()->logicalDpiY() : 96;
    // On the 600 dpi PDF writer a 10 pt item becomes 10 × 96 / 600 = 1.6 pt, and the 600 / 96 =
    // 6.25 painter scale brings it back to 10 pt on paper. max(1, dpi) keeps a zero resolution
    // from dividing by zero.
    f.setPointSizeF(item.fontPoints * 96.0 / std::max(1, dpi));
    f.setBold(item.bold);
    f.setItalic(item.italic);
    f.setUnderline(item.underline);
    f.setStrikeOut(item.strikeOut);
    return f;
}

void drawFrame(QPainter& p, const PreparedItem& item)
{
    // frameSides is a bit mask: 1 left, 2 right, 4 top, 8 bottom. So 15 draws all four edges and 0
    // draws none.
    if (!item.frameSides)
        return;
    QPen pen(item.frameColor, item.frameWidth, item.frameStyle);
    pen.setCapStyle(Qt::SquareCap);
    p.setPen(pen);
    const QRectF r = item.rect;
    if (item.frameSides & 1)
        p.drawLine(r.topLeft(), r.bottomLeft());
    if (item.frameSides & 2)
        p.drawLine(r.topRight(), r.bottomRight());
    if (item.frameSides & 4)
        p.drawLine(r.topLeft(), r.topRight());
    if (item.frameSides & 8)
        p.drawLine(r.bottomLeft(), r.bottomRight());
}

} // namespace

void ReportPainter::beginPage(QPainter& painter)
{
    const int dpi = painter.device()->logicalDpiX();
    painter.scale(dpi / 96.0, painter.device()->logicalDpiY() / 96.0);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
}

void ReportPainter::paintPage(QPainter& p, const PreparedPage& page)
{
    for (const PreparedItem& item : page.items) {
        p.save();
        switch (item.kind) {
        case PreparedItem::Kind::Text: {
            if (item.fill.isValid())
                p.fillRect(item.rect, item.fill);
            p.setFont(deviceFont(item, p));
            p.setPen(item.textColor);
            // Text is laid out inside the rectangle less gapX and gapY on each side, while the
            // fill and the clip use the whole rectangle.
            const QRectF inner = item.rect.adjusted(item.gapX, item.gapY, -item.gapX, -item.gapY);
            QTextOption opt;
            // hAlign 1, 2 and 3 choose right, centre and justify, and any other value chooses
            // left. vAlign 1 is centre, 2 is bottom, and anything else is top.
            Qt::Alignment a = item.hAlign == 1   ? Qt::AlignRight
                              : item.hAlign == 2 ? Qt::AlignHCenter
                              : item.hAlign == 3 ? Qt::AlignJustify
                                                 : Qt::AlignLeft;
            a |= item.vAlign == 1 ? Qt::AlignVCenter : item.vAlign == 2 ? Qt::AlignBottom : Qt::AlignTop;
            opt.setAlignment(a);
            opt.setWrapMode(item.wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
            // The clip, half a unit larger than the rectangle, keeps overflowing text inside the
            // item. Clipping is switched off before the frame so the full pen width shows.
            p.setClipRect(item.rect.adjusted(-0.5, -0.5, 0.5, 0.5));
            p.drawText(inner, item.text, opt);
            p.setClipping(false);
            drawFrame(p, item);
            break;
        }
        case PreparedItem::Kind::Line: {
            QPen pen(item.frameColor, item.frameWidth, item.frameStyle);
            p.setPen(pen);
            // The line runs corner to corner of the rectangle, so zero height gives a horizontal
            // line and zero width a vertical one.
            p.drawLine(item.rect.topLeft(), item.rect.bottomRight());
            break;
        }
        case PreparedItem::Kind::Shape: {
            p.setPen(QPen(item.frameColor, item.frameWidth, item.frameStyle));
            p.setBrush(item.fill.isValid() ? QBrush(item.fill) : Qt::NoBrush);
            // shape 2 is an ellipse, 1 a rectangle with 6-unit corner radii, and any other value a
            // plain rectangle. An invalid fill leaves the inside unpainted.
            if (item.shape == 2)
                p.drawEllipse(item.rect);
            else if (item.shape == 1)
                p.drawRoundedRect(item.rect, 6, 6);
            else
                p.drawRect(item.rect);
            break;
        }
        case PreparedItem::Kind::Barcode:
            Barcode::draw(p, item.rect, item.symbology, item.text, item.showText, item.fontFamily);
            break;
        case PreparedItem::Kind::Picture:
            p.drawImage(item.rect, item.picture);
            break;
        }
        p.restore();
    }
}

void ReportPainter::writePdf(const PreparedReport& report, const QString& path, const QString& title)
{
    if (report.pages.isEmpty())
        throw Error(QStringLiteral("报表没有页面。"), Error::Kind::General);
    // The file is opened here, so that a folder that cannot be written is reported once, in our words,
    // and a failed run leaves no half-written file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("不能写入文件 %1（文件夹不存在或没有写入权限）。").arg(path),
                    Error::Kind::Io);
    QPdfWriter writer(&file);
    writer.setResolution(600);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("Quorvane"));
    auto sizeOf = [](const PreparedPage& pg) {
        return QPageSize(QSizeF(pg.widthMm, pg.heightMm), QPageSize::Millimeter, QString(),
                         QPageSize::ExactMatch);
    };
    writer.setPageSize(sizeOf(report.pages.first()));
    // Zero margins put the painter origin at the page's top-left corner, so item coordinates are
    // page coordinates.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter;
    if (!painter.begin(&writer))
        throw Error(QStringLiteral("不能写入文件 %1").arg(path), Error::Kind::Io);
    for (int i = 0; i < report.pages.size(); ++i) {
        // The next page's size is set before newPage(), so each page takes its own dimensions
        // rather than the first page's.
        if (i > 0) {
            writer.setPageSize(sizeOf(report.pages[i]));
            writer.newPage();
        }
        painter.save();
        beginPage(painter);
        paintPage(painter, report.pages[i]);
        painter.restore();
    }
    // The target file is replaced only by commit(), which is reached only after painter.end() has
    // succeeded.
    if (!painter.end() || !file.commit())
        throw Error(QStringLiteral("不能写入文件 %1（磁盘已满或文件被占用）。").arg(path), Error::Kind::Io);
}

QImage ReportPainter::renderPage(const PreparedPage& page, int dpi)
{
    // Pixels are millimetres / 25.4 × dpi, rounded, with at least 1 each way. A 210 mm width at
    // 150 dpi gives 1240.2, so 1240 pixels.
    const int w = std::max(1, int(page.widthMm / 25.4 * dpi + 0.5));
    const int h = std::max(1, int(page.heightMm / 25.4 * dpi + 0.5));
    QImage img(w, h, QImage::Format_RGB32);
    img.setDotsPerMeterX(int(dpi / 0.0254 + 0.5));
    img.setDotsPerMeterY(int(dpi / 0.0254 + 0.5));
    img.fill(Qt::white);
    QPainter painter(&img);
    beginPage(painter);
    paintPage(painter, page);
    painter.end();
    return img;
}

QStringList ReportPainter::writeImages(const PreparedReport& report, const QString& path, int dpi,
                                       const QString& format)
{
    const QFileInfo info(path);
    QString fmt = format;
    // With no format given, a .jpg or .jpeg suffix in any case chooses JPEG, and every other
    // suffix chooses PNG.
    if (fmt.isEmpty())
        fmt = info.suffix().compare(QStringLiteral("jpg"), Qt::CaseInsensitive) == 0 ||
                      info.suffix().compare(QStringLiteral("jpeg"), Qt::CaseInsensitive) == 0
                  ? QStringLiteral("JPEG")
                  : QStringLiteral("PNG");
    QStringList files;
    for (int i = 0; i < report.pages.size(); ++i) {
        // With several pages the name gains _n counted from 1, so "out/report.png" with three
        // pages writes report_1.png to report_3.png in out. A page that fails to save throws, and
        // files already written for earlier pages remain.
        const QString file = report.pages.size() == 1
                                 ? path
                                 : info.path() + QLatin1Char('/') + info.completeBaseName() +
                                       QStringLiteral("_%1.").arg(i + 1) + info.suffix();
        if (!renderPage(report.pages[i], dpi).save(file, fmt.toLatin1().constData()))
            throw Error(QStringLiteral("不能写入文件 %1").arg(file), Error::Kind::Io);
        files << file;
    }
    return files;
}

} // namespace qv::print
