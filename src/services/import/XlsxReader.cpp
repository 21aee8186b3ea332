/*
 * Reads .xlsx packages with libzip, streaming each XML part through QXmlStreamReader in 64 KiB
 * pieces instead of loading it whole. The constructor follows the package relationships to the
 * workbook part, whose own relationships give the sheet parts, the shared strings part and the
 * styles part. Styles are read at once; shared strings are read on the first read(). read() walks
 * one sheet's cells, turns each into a SheetCell by its type attribute and style, and hands it to
 * TableBuilder. Text is counted against maxTextChars across shared strings and the sheet's own
 * text, and each part's uncompressed bytes against maxXmlBytes.
 */
#include "services/import/XlsxReader.h"

#include "core/Error.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QTime>
#include <QXmlStreamReader>
#include <zip.h>

namespace qv {

namespace {

// One part of the package as a stream of XML tokens, fed from the archive in pieces.
class PartReader
{
public:
    // Entry names are matched case-insensitively. A missing entry leaves m_file null so callers
    // can test exists(). An entry that exists but cannot be opened is an error: the password codes
    // mean encryption, anything else damage.
    PartReader(zip_t* zip, const QString& path, qint64 maxBytes) : m_maxBytes(maxBytes)
    {
        const QByteArray name = path.toUtf8();
        const zip_int64_t index = zip_name_locate(zip, name.constData(), ZIP_FL_NOCASE);
        if (index < 0)
            return;
        m_file = zip_fopen_index(zip, zip_uint64_t(index), 0);
        if (!m_file) {
            const int code = zip_error_code_zip(zip_get_error(zip));
            if (code == ZIP_ER_NOPASSWD || code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_ENCRNOTSUPP)
                throw Error(sheet::kEncrypted, Error::Kind::Parse);
            throw Error(sheet::kDamaged + QString::fromUtf8(zip_strerror(zip)), Error::Kind::Parse);
        }
    }
    ~PartReader()
    {
        if (m_file)
            zip_fclose(m_file);
    }
    // The reader owns m_file and closes it in its destructor, so a copy would close the same file
    // twice.
    PartReader(const PartReader&) = delete;
    PartReader& operator=(const PartReader&) = delete;

    bool exists() const { return m_file != nullptr; }

    // The next token; false at the end of the part. Throws for broken XML or a broken archive.
    bool next()
    {
        for (;;) {
            // Only callers that have checked exists() may call this. Returns false only when the
            // archive data is exhausted and every token is consumed without error; atEnd() alone
            // is also true whenever the fed data runs out.
            if (m_xml.atEnd() && m_xml.error() == QXmlStreamReader::NoError && m_done)
                return false;
            const QXmlStreamReader::TokenType t = m_xml.readNext();
            // Running out of fed data shows as PrematureEndOfDocumentError. Before the entry's end
            // this means feed another piece and retry the token; after it, the XML is really cut
            // short.
            if (m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError) {
                if (m_done) {
                    throw Error(sheet::kDamaged + QStringLiteral("XML内容不完整。"), Error::Kind::Parse);
                }
                feed();
                continue;
            }
            if (m_xml.hasError())
                throw Error(sheet::kDamaged + m_xml.errorString(), Error::Kind::Parse);
            // EndDocument ends the part even if the entry still holds unread bytes.
            if (t == QXmlStreamReader::EndDocument)
                return false;
            return true;
        }
    }

    QXmlStreamReader& xml() { return m_xml; }
    // name() is the local name, so a prefixed element matches whatever its namespace.
    bool isStart(QLatin1String name) const { return m_xml.isStartElement() && m_xml.name() == name; }
    bool isEnd(QLatin1String name) const { return m_xml.isEndElement() && m_xml.name() == name; }

    // Returns the first attribute with this local name in any namespace. An absent attribute gives
    // the same empty text as an empty value.
    QString attribute(QLatin1String name) const
    {
        for (const QXmlStreamAttribute& a : m_xml.attributes())
            if (a.name() == name)
                return a.value().toString();
        return {};
    }

private:
    void feed()
    {
        // Each call decompresses at most one 64 KiB piece into this stack buffer.
        char buffer[65536];
        const zip_int64_t n = zip_fread(m_file, buffer, sizeof buffer);
        if (n < 0)
            throw Error(sheet::kDamaged + QString::fromUtf8(zip_file_strerror(m_file)), Error::Kind::Parse);
        if (n == 0) {
            m_done = true;
            m_xml.addData(QByteArray()); // lets the reader report the end
            return;
        }
        m_read += n;
        // The limit counts decompressed bytes, so a small compressed entry that expands past
        // maxXmlBytes is refused before the piece that crosses the limit is parsed.
        if (m_read > m_maxBytes)
            throw Error(sheet::kTooLarge, Error::Kind::Parse);
        m_xml.addData(QByteArray(buffer, int(n)));
    }

    zip_file_t* m_file = nullptr;
    QXmlStreamReader m_xml;
    qint64 m_maxBytes;
    qint64 m_read = 0;
    // Set once zip_fread has reported the entry's end; from then on a premature end means
    // truncated XML.
    bool m_done = false;
};

QString folderOf(const QString& path)
{
    // The trailing slash is kept: "xl/workbook.xml" gives "xl/", and a path with no slash gives
    // the empty package root.
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? QString() : path.left(slash + 1);
}

// A relationship target resolved against the folder of its source part.
QString resolve(const QString& folder, const QString& target)
{
    // A leading slash makes the target absolute from the package root; otherwise it is appended to
    // the folder. Empty and "." segments are dropped, and ".." removes the previous segment but
    // never climbs above the root. For example, folder "xl/" and target "../media/a.png" give
    // "media/a.png".
    QStringList parts;
    const QString full = target.startsWith(u'/') ? target.mid(1) : folder + target;
    for (const QString& p : full.split(u'/', Qt::SkipEmptyParts)) {
        if (p == QLatin1String("."))
            continue;
        if (p == QLatin1String("..")) {
            if (!parts.isEmpty())
                parts.removeLast();
            continue;
        }
        parts << p;
    }
    return parts.join(u'/');
}

// "AB12" → column 27, row 11 (0-based); false for a malformed reference.
bool parseReference(QStringView ref, int& row, int& column)
{
    qsizetype i = 0;
    int c = 0;
    // Only ASCII letters count, in either case, as base-26 digits with A=1: "AB" gives 1*26+2 =
    // 28, which is column 27.
    while (i < ref.size() && ref[i].isLetter() && ref[i].unicode() < 128) {
        c = c * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        // Checked per letter, so a long run of letters cannot overflow c.
        if (c > 16384)
            return false;
        ++i;
    }
    if (i == 0)
        return false;
    qint64 r = 0;
    const qsizetype digitsStart = i;
    while (i < ref.size() && ref[i] >= u'0' && ref[i] <= u'9') {
        r = r * 10 + (ref[i].unicode() - '0');
        // Checked per digit, so a long digit run is refused before r can overflow.
        if (r > 1048576)
            return false;
        ++i;
    }
    // At least one digit is needed, nothing may follow the digits, and the row must be at least 1.
    // So "A", "A0", "A1:B2" and "$A$1" all fail.
    if (i != ref.size() || i == digitsStart || r < 1)
        return false;
    row = int(r - 1);
    column = c - 1;
    return true;
}

// Text of an element's <t> children, leaving out phonetic runs (<rPh>), up to the element's end.
QString richText(PartReader& in, QLatin1String end)
{
    QString text;
    // Depth of nested <rPh>. Characters are kept only inside <t> while this is zero:
    // <si><r><t>ab</t></r><rPh><t>x</t></rPh></si> gives "ab".
    int phonetic = 0;
    bool inT = false;
    while (in.next()) {
        QXmlStreamReader& x = in.xml();
        if (x.isStartElement()) {
            if (x.name() == QLatin1String("rPh"))
                ++phonetic;
            else if (x.name() == QLatin1String("t"))
                inT = true;
        } else if (x.isEndElement()) {
            if (x.name() == QLatin1String("rPh"))
                --phonetic;
            else if (x.name() == QLatin1String("t"))
                inT = false;
            else if (x.name() == end)
                break;
        } else if (x.isCharacters() && inT && phonetic == 0) {
            text += x.text();
        }
    }
    return text;
}

// Text content of the current element up to its end.
QString elementText(PartReader& in, QLatin1String end)
{
    QString text;
    // Characters of nested elements are collected too, up to the first end element with the given
    // name.
    while (in.next()) {
        QXmlStreamReader& x = in.xml();
        if (x.isCharacters())
            text += x.text();
        else if (x.isEndElement() && x.name() == end)
            break;
    }
    return text;
}

} // namespace

XlsxReader::XlsxReader(const QString& fileName, const SheetLimits& limits) : m_limits(limits)
{
    int err = 0;
    const QByteArray path = QFile::encodeName(fileName);
    m_zip = zip_open(path.constData(), ZIP_RDONLY, &err);
    if (!m_zip) {
        // Failures to open or find the file are I/O errors; any other libzip code means the file
        // is no readable archive and is reported as damaged with libzip's own text.
        if (err == ZIP_ER_OPEN || err == ZIP_ER_NOENT)
            throw Error(sheet::kCannotOpen + fileName, Error::Kind::Io);
        zip_error_t ze;
        zip_error_init_with_code(&ze, err);
        const QString text = QString::fromUtf8(zip_error_strerror(&ze));
        zip_error_fini(&ze);
        throw Error(sheet::kDamaged + text, Error::Kind::Parse);
    }
    // A throwing constructor does not run the destructor, so the archive must be released here
    // before the exception is rethrown.
    try {
        // Used when the package relationships name no officeDocument part.
        QString workbook = QStringLiteral("xl/workbook.xml");
        const QHash<QString, QString> root = readRelationships(QString());
        // The type is matched by its suffix, so any namespace URI in front of "/officeDocument" is
        // accepted.
        for (auto it = root.begin(); it != root.end(); ++it)
            if (it.key().endsWith(QLatin1String("/officeDocument")))
                workbook = it.value();
        readWorkbook(workbook);
    } catch (...) {
        zip_discard(m_zip);
        m_zip = nullptr;
        throw;
    }
}

XlsxReader::~XlsxReader()
{
    if (m_zip)
        zip_discard(m_zip);
}

// Relationships of a part (the package's own for an empty path): type suffix or id → resolved target.
// Keys are "type:<Type>" and "id:<Id>".
QHash<QString, QString> XlsxReader::readRelationships(const QString& partPath)
{
    // The relationships part sits in a _rels folder beside the source part. "xl/workbook.xml"
    // gives "xl/_rels/workbook.xml.rels", and the empty path gives "_rels/.rels".
    const QString folder = folderOf(partPath);
    const QString relsPath = folder + QStringLiteral("_rels/") + partPath.mid(folder.size()) + QStringLiteral(".rels");
    QHash<QString, QString> out;
    PartReader in(m_zip, relsPath, m_limits.maxXmlBytes);
    // A part without relationships yields an empty map, not an error.
    if (!in.exists())
        return out;
    while (in.next()) {
        if (!in.isStart(QLatin1String("Relationship")))
            continue;
        // External targets are not parts of the package and are skipped.
        if (in.attribute(QLatin1String("TargetMode")).compare(QLatin1String("External"), Qt::CaseInsensitive) == 0)
            continue;
        const QString target = resolve(folder, in.attribute(QLatin1String("Target")));
        // A repeated Id replaces the earlier target.
        out.insert(QStringLiteral("id:") + in.attribute(QLatin1String("Id")), target);
        const QString type = in.attribute(QLatin1String("Type"));
        // Only the first relationship of each type is kept under its type key; later ones remain
        // reachable by id.
        if (!out.contains(QStringLiteral("type:") + type))
            out.insert(QStringLiteral("type:") + type, target);
    }
    return out;
}

void XlsxReader::readWorkbook(const QString& partPath)
{
    PartReader in(m_zip, partPath, m_limits.maxXmlBytes);
    // A zip archive without this part is not a workbook.
    if (!in.exists())
        throw Error(sheet::kNotWorkbook, Error::Kind::Parse);
    QStringList ids;
    while (in.next()) {
        QXmlStreamReader& x = in.xml();
        if (in.isStart(QLatin1String("workbookPr"))) {
            const QString v = in.attribute(QLatin1String("date1904"));
            // Only "1" or "true" in any case turn on the 1904 date system.
            m_date1904 = v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        } else if (in.isStart(QLatin1String("sheet"))) {
            QString id;
            // Only a namespaced attribute named id is taken as the relationship id; an unprefixed
            // id is ignored.
            for (const QXmlStreamAttribute& a : x.attributes())
                if (a.name() == QLatin1String("id") && !a.namespaceUri().isEmpty())
                    id = a.value().toString();
            m_names << in.attribute(QLatin1String("name"));
            // m_names and ids stay parallel by index. A sheet without an id gets an empty id, so
            // its part later resolves to empty text.
            ids << id;
            // Caps the number of sheets a crafted workbook can list.
            if (m_names.size() > 10000)
                throw Error(sheet::kTooLarge, Error::Kind::Parse);
        }
    }
    const QHash<QString, QString> rels = readRelationships(partPath);
    for (const QString& id : ids)
        m_sheetParts << rels.value(QStringLiteral("id:") + id);
    QString styles;
    for (auto it = rels.begin(); it != rels.end(); ++it) {
        if (it.key().endsWith(QLatin1String("/sharedStrings")))
            m_stringsPart = it.value();
        else if (it.key().endsWith(QLatin1String("/styles")))
            styles = it.value();
    }
    // Without a styles part m_styles stays empty, so every numeric cell falls back to a default
    // Style.
    if (!styles.isEmpty())
        readStyles(styles);
}

void XlsxReader::readSharedStrings(const QString& partPath)
{
    // Set before reading, so read() loads the shared strings once per reader.
    m_stringsRead = true;
    PartReader in(m_zip, partPath, m_limits.maxXmlBytes);
    if (!in.exists())
        return;
    while (in.next()) {
        if (!in.isStart(QLatin1String("si")))
            continue;
        QString text = richText(in, QLatin1String("si"));
        // Adding 8 per item makes even empty strings count: 1,000,000 empty items use 8,000,000 of
        // the budget.
        m_textChars += text.size() + 8;
        if (m_textChars > m_limits.maxTextChars)
            throw Error(sheet::kTooLarge, Error::Kind::Parse);
        // An item's position in m_strings is the index that cells of type "s" refer to.
        m_strings.append(std::move(text));
    }
}

void XlsxReader::readStyles(const QString& partPath)
{
    PartReader in(m_zip, partPath, m_limits.maxXmlBytes);
    if (!in.exists())
        return;
    QHash<int, QString> formats;
    bool inCellXfs = false;
    while (in.next()) {
        if (in.isStart(QLatin1String("numFmt"))) {
            // numFmt entries must come before cellXfs, because each xf looks up its custom format
            // when it is met; a repeated id replaces the earlier code.
            formats.insert(in.attribute(QLatin1String("numFmtId")).toInt(), in.attribute(QLatin1String("formatCode")));
        } else if (in.isStart(QLatin1String("cellXfs"))) {
            inCellXfs = true;
        } else if (in.isEnd(QLatin1String("cellXfs"))) {
            inCellXfs = false;
        } else if (inCellXfs && in.isStart(QLatin1String("xf"))) {
            const int id = in.attribute(QLatin1String("numFmtId")).toInt();
            Style s;
            const auto custom = formats.constFind(id);
            // A custom code overrides the built-in meaning of the same id, and only a custom code
            // can give a zero-padding width.
            if (custom != formats.cend()) {
                s.dateKind = sheet::formatCodeKind(*custom);
                s.zeroWidth = sheet::zeroFormatWidth(*custom);
            } else {
                s.dateKind = sheet::builtinFormatKind(id);
            }
            m_styles.append(s);
            if (m_styles.size() > 100000)
                throw Error(sheet::kTooLarge, Error::Kind::Parse);
        }
    }
}

SheetTable XlsxReader::read(int sheetIndex)
{
    if (sheetIndex < 0 || sheetIndex >= m_names.size())
        throw Error(sheet::kNoSheet, Error::Kind::NotFound);
    // Shared strings are loaded on the first read() of any sheet, not in the constructor.
    if (!m_stringsRead && !m_stringsPart.isEmpty())
        readSharedStrings(m_stringsPart);
    const QString part = m_sheetParts.at(sheetIndex);
    PartReader in(m_zip, part, m_limits.maxXmlBytes);
    // An empty part path never locates an entry, so it is reported here together with absent
    // entries.
    if (part.isEmpty() || !in.exists())
        throw Error(sheet::kDamaged + QStringLiteral("找不到工作表“%1”的内容。").arg(m_names.at(sheetIndex)),
                    Error::Kind::Parse);
    sheet::TableBuilder builder(m_names.at(sheetIndex), m_limits);
    // Starts from the shared strings total and is not stored back, so each read() allows the
    // shared strings plus this sheet's own text.
    qint64 textChars = m_textChars;
    int row = -1;
    int column = -1;
    while (in.next()) {
        QXmlStreamReader& x = in.xml();
        if (!x.isStartElement())
            continue;
        if (x.name() == QLatin1String("row")) {
            const QString r = in.attribute(QLatin1String("r"));
            bool ok = false;
            const int number = r.toInt(&ok);
            if (!r.isEmpty() && (!ok || number < 1 || number > 1048576))
                throw Error(sheet::kDamaged + QStringLiteral("行号“%1”无效。").arg(r), Error::Kind::Parse);
            // A row without r follows the previous one, and the first such row is 0. Resetting
            // column lets cells without r start at column A.
            row = r.isEmpty() ? row + 1 : number - 1;
            column = -1;
            continue;
        }
        if (x.name() != QLatin1String("c"))
            continue;
        const QString ref = in.attribute(QLatin1String("r"));
        // A cell without r is the next column of the current row. A cell that comes before any row
        // element goes to row 0.
        if (ref.isEmpty()) {
            ++column;
            if (row < 0)
                row = 0;
        } else if (!parseReference(ref, row, column)) {
            throw Error(sheet::kDamaged + QStringLiteral("单元格位置“%1”无效。").arg(ref), Error::Kind::Parse);
        }
        const QString type = in.attribute(QLatin1String("t"));
        const QString styleText = in.attribute(QLatin1String("s"));
        // A style text that is not a number gives 0 from toInt(), the same as no style.
        const int style = styleText.isEmpty() ? 0 : styleText.toInt();
        QString value;
        QString inline_;
        bool hasValue = false;
        bool hasInline = false;
        bool hasFormula = false;
        // Consumes the cell's children up to its </c>; elements other than f, v and is are
        // skipped.
        while (in.next()) {
            if (x.isStartElement()) {
                if (x.name() == QLatin1String("f")) {
                    hasFormula = true;
                } else if (x.name() == QLatin1String("v")) {
                    value = elementText(in, QLatin1String("v"));
                    hasValue = true;
                } else if (x.name() == QLatin1String("is")) {
                    inline_ = richText(in, QLatin1String("is"));
                    hasInline = true;
                }
            } else if (x.isEndElement() && x.name() == QLatin1String("c")) {
                break;
            }
        }
        SheetCell cell;
        // Column 2, row 4 gives "C5".
        const QString where = sheet::columnLetters(column) + QString::number(row + 1);
        // A formula is read as the result saved with it; a file written without that result cannot be read.
        if (hasFormula && !hasInline && (!hasValue || (type != QLatin1String("str") && value.trimmed().isEmpty())))
            throw Error(sheet::kNoFormulaValue.arg(row + 1).arg(sheet::columnLetters(column)), Error::Kind::Parse);
        if (type == QLatin1String("s")) {
            // A shared-string cell without v is an empty cell.
            if (!hasValue)
                continue;
            bool ok = false;
            const int index = value.trimmed().toInt(&ok);
            if (!ok || index < 0 || index >= m_strings.size())
                throw Error(sheet::kDamaged + QStringLiteral("单元格 %1 引用的文字不存在。").arg(where),
                            Error::Kind::Parse);
            cell = {SheetCell::Kind::Text, m_strings.at(index)};
        } else if (type == QLatin1String("inlineStr")) {
            // The <is> text is used when present, otherwise the v text.
            cell = {SheetCell::Kind::Text, hasInline ? inline_ : value};
            // Inline and formula string text counts against the budget; shared strings were
            // counted once when loaded.
            textChars += cell.text.size();
        } else if (type == QLatin1String("str")) {
            cell = {SheetCell::Kind::Text, value};
            textChars += cell.text.size();
        } else if (type == QLatin1String("b")) {
            if (!hasValue)
                continue;
            const QString v = value.trimmed();
            // Stored as the number 1 or 0 as SheetTable.h requires; any value other than "1" or
            // "true" gives 0.
            cell = {SheetCell::Kind::Number,
                    (v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
                        ? QStringLiteral("1")
                        : QStringLiteral("0")};
        } else if (type == QLatin1String("e")) {
            cell = {SheetCell::Kind::Error, value.trimmed()};
        } else if (type == QLatin1String("d")) {
            const QDateTime dt = QDateTime::fromString(value.trimmed(), Qt::ISODate);
            if (!dt.isValid())
                throw Error(sheet::kDamaged + QStringLiteral("单元格 %1 的日期无效。").arg(where), Error::Kind::Parse);
            // A value at midnight becomes a date alone; any other time gives date and time.
            cell = {SheetCell::Kind::Date, dt.time() == QTime(0, 0)
                                               ? dt.date().toString(QStringLiteral("yyyy-MM-dd"))
                                               : dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))};
        } else {
            // Numeric cells with no or blank v are empty cells.
            if (!hasValue || value.trimmed().isEmpty())
                continue;
            const QString number = sheet::numberText(value);
            if (number.isEmpty())
                throw Error(sheet::kDamaged + QStringLiteral("单元格 %1 的数值“%2”无效。").arg(where, value.left(40)),
                            Error::Kind::Parse);
            // An out-of-range style index falls back to a default Style instead of failing.
            const Style st = style >= 0 && style < m_styles.size() ? m_styles.at(style) : Style{};
            if (st.dateKind != sheet::DateKind::None) {
                const QString text = sheet::serialText(value.toDouble(), st.dateKind, m_date1904);
                // serialText is empty outside 1900..9999, and such a value keeps its plain number
                // text.
                cell = text.isEmpty() ? SheetCell{SheetCell::Kind::Number, number}
                                      : SheetCell{SheetCell::Kind::Date, text};
            } else {
                // With width 5 the number "123" becomes "00123"; a width of 0 leaves the text
                // unchanged.
                cell = {SheetCell::Kind::Number, sheet::zeroPadded(number, st.zeroWidth)};
            }
        }
        // An empty text is Empty by SheetCell's rule, but a Text cell with empty text would not
        // test as empty, so it is skipped here.
        if (cell.kind == SheetCell::Kind::Text && cell.text.isEmpty())
            continue;
        if (textChars > m_limits.maxTextChars)
            throw Error(sheet::kTooLarge, Error::Kind::Parse);
        builder.set(row, column, std::move(cell));
    }
    // finish() refuses an empty sheet or a bad header row.
    return builder.finish();
}

} // namespace qv
