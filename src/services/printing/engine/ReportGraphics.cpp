/*
 * Converts between images and colours and the text forms report documents store them in.
 * pictureData writes hexadecimal digits of a length-prefixed class name followed by PNG bytes.
 * picture searches for an image signature near the start of such a string and decodes from there.
 * Both reading paths go through one decoder that caps pixel memory and accepts only the listed
 * formats. Colours are decimal integers with red in the low byte.
 */
#include "services/printing/engine/ReportGraphics.h"

#include "core/Error.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace qv::print {

const QString ReportGraphics::kNoColor = QStringLiteral("536870911");

namespace {
// A picture of a few KiB must not unfold into gigabytes of pixels.
constexpr int kAllocationLimitMb = 256;

// Returns a null image when the detected format is not in the list or reading fails. The format is
// checked before read(), so bytes no listed reader claims are never decoded.
QImage decode(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(kAllocationLimitMb);
    // Only the formats a template keeps: some readers (TGA, for one) take almost any bytes for a picture.
    static const QList<QByteArray> formats{"png", "jpeg", "jpg", "bmp", "gif"};
    if (!formats.contains(reader.format().toLower()))
        return {};
    return reader.read();
}
} // namespace

QString ReportGraphics::pictureData(const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    const QByteArray className("TPngImage");
    QByteArray data;
    data.append(char(className.size()));
    data.append(className);
    data.append(png);
    return QString::fromLatin1(data.toHex().toUpper());
}

QString ReportGraphics::pictureDataFromFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("无法读取图片文件：") + file.errorString(), Error::Kind::Io);
    // The size is checked before readAll(), so an oversized file is never loaded into memory.
    if (file.size() > kMaxPictureBytes)
        throw Error(QStringLiteral("图片文件太大（最大 8 MB）。"), Error::Kind::Invalid);
    const QImage image = decode(file.readAll());
    if (image.isNull())
        throw Error(QStringLiteral("不是可用的图片文件：") + QFileInfo(fileName).fileName(),
                    Error::Kind::Invalid);
    return pictureData(image);
}

QImage ReportGraphics::picture(const QString& propData)
{
    // Each byte takes two hex digits, so the 64 Mi-character cap limits the decoded data to 32
    // MiB.
    if (propData.isEmpty() || propData.size() > 64 * 1024 * 1024)
        return {};
    const QByteArray bytes = QByteArray::fromHex(propData.toLatin1());
    // The class name comes first (and a length word in some writers): the image starts within a few bytes.
    static const QList<QByteArray> magics{QByteArray("\x89PNG", 4), QByteArray("\xFF\xD8\xFF", 3),
                                          QByteArray("BM", 2), QByteArray("GIF8", 4)};
    for (const auto& magic : magics) {
        // Signatures are tried in turn. A match at offset 64 or later is ignored, and a match that
        // fails to decode lets the next signature be tried.
        const qsizetype at = bytes.indexOf(magic);
        if (at >= 0 && at < 64) {
            const QImage img = decode(bytes.mid(at));
            if (!img.isNull())
                return img;
        }
    }
    return {};
}

QString ReportGraphics::colorValue(const QColor& color)
{
    if (!color.isValid())
        return kNoColor;
    // Red sits in the low byte: red 255 gives "255", and blue 255 gives 255 << 16 = "16711680".
    return QString::number(qint64(color.red()) | (qint64(color.green()) << 8) | (qint64(color.blue()) << 16));
}

QColor ReportGraphics::color(const QString& value, const QColor& fallback)
{
    bool ok = false;
    const qint64 v = value.trimmed().toLongLong(&ok);
    // Anything above 0xFFFFFF, kNoColor included, and any negative value yields fallback.
    // "16711680" reads back as red 0, green 0, blue 255.
    if (!ok || v < 0 || v > 0xFFFFFF)
        return fallback;
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

} // namespace qv::print
