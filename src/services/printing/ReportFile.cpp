#include "services/printing/ReportFile.h"

#include "core/Error.h"

#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace qv::print {

namespace {

Error parseError(const QString& reason)
{
    return Error(reason, Error::Kind::Parse);
}

} // namespace

ReportDocument ReportFile::read(const QByteArray& data)
{
    if (data.trimmed().isEmpty())
        throw parseError(QStringLiteral("文件是空的。"));
    if (data.size() > kMaxBytes)
        throw parseError(QStringLiteral("文件太大（超过 %1 MB）。").arg(kMaxBytes / 1024 / 1024));

    QXmlStreamReader xml(data);
    QList<ReportNode> stack;
    ReportNode root;
    bool haveRoot = false;
    int nodes = 0;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (haveRoot && stack.isEmpty())
                throw parseError(QStringLiteral("文件不是完整的 XML（有多个根元素）。"));
            if (stack.isEmpty() && xml.name() != QStringLiteral("TfrxReport"))
                throw parseError(QStringLiteral("不是报表格式文件（根元素是 %1，应为 TfrxReport）。")
                                     .arg(xml.name().toString().left(60)));
            if (stack.size() >= kMaxDepth)
                throw parseError(QStringLiteral("文件的嵌套层次太深。"));
            if (++nodes > kMaxNodes)
                throw parseError(QStringLiteral("文件的元素太多。"));
            ReportNode node(xml.name().toString());
            for (const auto& a : xml.attributes())
                node.setAttr(a.qualifiedName().toString(), a.value().toString());
            stack.append(std::move(node));
        } else if (token == QXmlStreamReader::EndElement) {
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
    if (xml.hasError())
        throw parseError(QStringLiteral("文件不是完整的 XML（第 %1 行：%2）。")
                             .arg(xml.lineNumber())
                             .arg(xml.errorString()));
    if (!haveRoot)
        throw parseError(QStringLiteral("文件里没有报表。"));
    ReportDocument doc(std::move(root));
    if (doc.pages().isEmpty())
        throw parseError(QStringLiteral("报表里没有页面（TfrxReportPage）。"));
    return doc;
}

ReportDocument ReportFile::readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("不能读取文件 %1：%2").arg(path, f.errorString()), Error::Kind::Io);
    if (f.size() > kMaxBytes)
        throw parseError(QStringLiteral("文件太大（超过 %1 MB）。").arg(kMaxBytes / 1024 / 1024));
    return read(f.readAll());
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
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("不能写入文件 %1：%2").arg(path, f.errorString()), Error::Kind::Io);
    f.write(write(document));
    if (!f.commit())
        throw Error(QStringLiteral("不能写入文件 %1：%2").arg(path, f.errorString()), Error::Kind::Io);
}

} // namespace qv::print
