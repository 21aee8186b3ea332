/*
 * Turns report files in the ".fr3" XML dialect into a ReportDocument tree and back. Reading runs
 * in three stages: decodeDocument picks the text encoding, read streams the XML into ReportNode
 * elements on a stack, and the finished root becomes the document, which must have at least one
 * page. Every rejection is a qv::Error of kind Parse whose message is shown as it stands; only
 * file open and commit failures are Io. Writing walks the tree recursively, so elements and
 * attributes come out in the order they are stored.
 */
#include "services/printing/ReportFile.h"

#include "core/Error.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace qv::print {

namespace {

Error parseError(const QString& reason)
{
    return Error(reason, Error::Kind::Parse);
}

// Reports failure both for a decoder that could not be built for its encoding name and for bytes
// with an invalid sequence, so callers can try the next encoding.
bool decodes(QStringDecoder& decoder, const QByteArray& bytes, QString& text)
{
    if (!decoder.isValid())
        return false;
    text = decoder.decode(bytes);
    return !decoder.hasError();
}

// The text of a document as its declaration names it (UTF-8 when it names none). Older tools wrote
// documents that declare UTF-8 but hold the bytes of the system's code page: when the bytes are not UTF-8
// they are read as GB18030 if they are that, else as Windows-1252, and `note` says which was used.
QString decodeDocument(const QByteArray& data, QString* note)
{
    // A UTF-16 byte-order mark settles the encoding before any declaration is looked at, since the
    // declaration itself is in UTF-16 then; encodingForData tells little- from big-endian.
    if (data.startsWith("\xFF\xFE") || data.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(QStringDecoder::encodingForData(data).value_or(QStringConverter::Utf16));
        QString text;
        if (!decodes(utf16, data, text))
            throw parseError(QStringLiteral("文件以 UTF-16 标记开头，但内容不是 UTF-16 编码。"));
        return text;
    }
    // A UTF-8 byte-order mark is dropped so that the declaration pattern, anchored at the start,
    // can still match.
    QByteArray bytes = data.startsWith("\xEF\xBB\xBF") ? data.mid(3) : data;
    static const QRegularExpression declaration(
        QStringLiteral("^\\s*<\\?xml[^>]*\\bencoding\\s*=\\s*[\"']([A-Za-z0-9._:-]{1,40})[\"']"));
    // Latin-1 maps each byte to one character and never fails, which is enough to read an ASCII
    // declaration in the first 200 bytes before the real encoding is known.
    const auto m = declaration.match(QString::fromLatin1(bytes.left(200)));
    const QString declared = m.hasMatch() ? m.captured(1) : QStringLiteral("UTF-8");
    // Normalises spellings such as "utf-8", "UTF_8" and "utf8" to "UTF8", so all of them take the
    // UTF-8 path with its fallbacks.
    const QString key = declared.toUpper().remove(QLatin1Char('-')).remove(QLatin1Char('_'));
    QString text;
    if (key != QStringLiteral("UTF8")) {
        QStringDecoder named(declared.toLatin1().constData());
        if (!named.isValid())
            throw parseError(QStringLiteral("文件声明的编码 %1 不能识别。").arg(declared));
        if (!decodes(named, bytes, text))
            throw parseError(QStringLiteral("文件声明为 %1 编码，但内容不是 %1 编码。").arg(declared));
        return text;
    }
    QStringDecoder utf8(QStringConverter::Utf8);
    if (decodes(utf8, bytes, text))
        return text;
    // Order matters: GB18030 is tried before Windows-1252, so bytes valid in both are read as
    // GB18030.
    for (const char* fallback : {"GB18030", "Windows-1252"}) {
        QStringDecoder other(fallback);
        if (decodes(other, bytes, text)) {
            if (note)
                *note = QStringLiteral("文件声明为 %1 编码，但内容不是 %1 编码，已按 %2 编码读取。")
                            .arg(declared.toUpper(), QString::fromLatin1(fallback));
            return text;
        }
    }
    throw parseError(QStringLiteral("文件的编码不能识别（不是 UTF-8、GB18030 或 Windows-1252）。"));
}

QString xmlProblem(const QXmlStreamReader& xml)
{
    switch (xml.error()) {
    case QXmlStreamReader::PrematureEndOfDocumentError:
        return QStringLiteral("文件在报表结束之前就结束了");
    case QXmlStreamReader::UnexpectedElementError:
        return QStringLiteral("出现了不应有的元素");
    default:
        return QStringLiteral("XML 格式错误");
    }
}

} // namespace

ReportDocument ReportFile::read(const QByteArray& data)
{
    return read(data, nullptr);
}

ReportDocument ReportFile::read(const QByteArray& data, QString* encodingNote)
{
    // Whitespace-only data counts as empty, and the size limit is checked before any decoding
    // work.
    if (data.trimmed().isEmpty())
        throw parseError(QStringLiteral("文件是空的。"));
    if (data.size() > kMaxBytes)
        throw parseError(QStringLiteral("文件太大（超过 %1 MB）。").arg(kMaxBytes / 1024 / 1024));

    QXmlStreamReader xml(decodeDocument(data, encodingNote));
    QList<ReportNode> stack;
    ReportNode root;
    bool haveRoot = false;
    int nodes = 0;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            // A second start element after the root has closed means two top-level elements.
            if (haveRoot && stack.isEmpty())
                throw parseError(QStringLiteral("文件不是完整的 XML（有多个根元素）。"));
            if (stack.isEmpty() && xml.name() != QStringLiteral("TfrxReport"))
                throw parseError(QStringLiteral("不是报表格式文件（根元素是 %1，应为 TfrxReport）。")
                                     .arg(xml.name().toString().left(60)));
            // The stack holds the open ancestors, so this allows at most kMaxDepth nested levels;
            // nodes counts every element in the file, not only those at one level.
            if (stack.size() >= kMaxDepth)
                throw parseError(QStringLiteral("文件的嵌套层次太深。"));
            if (++nodes > kMaxNodes)
                throw parseError(QStringLiteral("文件的元素太多。"));
            ReportNode node(xml.name().toString());
            for (const auto& a : xml.attributes())
                node.setAttr(a.qualifiedName().toString(), a.value().toString());
            stack.append(std::move(node));
        } else if (token == QXmlStreamReader::EndElement) {
            // The reader reports an end element only for an open start element, so the stack is
            // not empty here; when it empties, the element just closed is the root.
            ReportNode done = std::move(stack.last());
            stack.removeLast();
            if (stack.isEmpty()) {
                root = std::move(done);
                haveRoot = true;
            } else {
                stack.last().children().append(std::move(done));
            }
        }
    }
    // A document cut off mid-element also lands here, after the loop, with
    // PrematureEndOfDocumentError.
    if (xml.hasError())
        throw parseError(QStringLiteral("文件不是完整的 XML（第 %1 行第 %2 列：%3）。")
                             .arg(xml.lineNumber())
                             .arg(xml.columnNumber())
                             .arg(xmlProblem(xml)));
    if (!haveRoot)
        throw parseError(QStringLiteral("文件里没有报表。"));
    ReportDocument doc(std::move(root));
    if (doc.pages().isEmpty())
        throw parseError(QStringLiteral("报表里没有页面（TfrxReportPage）。"));
    return doc;
}

ReportDocument ReportFile::readFile(const QString& path, QString* encodingNote)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("不能读取文件 %1：%2").arg(path, f.errorString()), Error::Kind::Io);
    // Checks the size before readAll so an oversized file is never loaded into memory.
    if (f.size() > kMaxBytes)
        throw parseError(QStringLiteral("文件太大（超过 %1 MB）。").arg(kMaxBytes / 1024 / 1024));
    return read(f.readAll(), encodingNote);
}

namespace {
void writeNode(QXmlStreamWriter& xml, const ReportNode& node)
{
    xml.writeStartElement(node.type());
    for (const auto& a : node.attributes())
        xml.writeAttribute(a.first, a.second);
    for (const auto& c : node.children())
        writeNode(xml, c);
    xml.writeEndElement();
}
} // namespace

QByteArray ReportFile::write(const ReportDocument& document)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    xml.writeStartDocument(QStringLiteral("1.0"));
    writeNode(xml, document.root());
    xml.writeEndDocument();
    return out;
}

void ReportFile::writeFile(const ReportDocument& document, const QString& path)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves the old file as it was; a failed write makes commit return false.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("不能写入文件 %1：%2").arg(path, f.errorString()), Error::Kind::Io);
    f.write(write(document));
    if (!f.commit())
        throw Error(QStringLiteral("不能写入文件 %1：%2").arg(path, f.errorString()), Error::Kind::Io);
}

} // namespace qv::print
