#pragma once

#include <QColor>
#include <QImage>
#include <QString>

namespace qv::print {

// Pictures and colours as report documents keep them.
class ReportGraphics
{
public:
    // "Picture.PropData": hexadecimal digits of the graphic's class name (a length byte and the name)
    // followed by the image file's bytes. Written as PNG ("TPngImage"); read are PNG, JPEG, BMP and GIF.
    static QString pictureData(const QImage& image);
    // The picture of an image file in that form. Throws qv::Error when the file cannot be read, is larger
    // than kMaxPictureBytes or holds no picture.
    static QString pictureDataFromFile(const QString& fileName);
    // The image kept in "Picture.PropData"; a null image when there is none.
    static QImage picture(const QString& propData);
    static constexpr qsizetype kMaxPictureBytes = 8 * 1024 * 1024;

    // Colours are a decimal 0x00BBGGRR; "536870911" (clNone) is no colour, and so is an invalid QColor.
    static QString colorValue(const QColor& color);
    // The colour of a value; `fallback` for clNone, system colours and anything unreadable.
    static QColor color(const QString& value, const QColor& fallback = QColor());
    static const QString kNoColor;
};

} // namespace qv::print
