/*
 * Pulls the workbook stream out of a compound-document .xls file and turns the records of one
 * worksheet into cells. The constructor runs workbookStream to extract the bytes, then readGlobals
 * walks the global substream once to collect sheet names and offsets, the shared strings, the date
 * kind of each XF index, the 1904 flag and, for BIFF5, the code page. cells reuses that state for
 * each sheet it is asked for. TextReader stitches texts that run across CONTINUE records, and most
 * reads go through bounds-checked helpers that yield zero past the end, so damaged input shortens
 * the result rather than throwing.
 */
#include "services/import/BiffScanner.h"

#include <QHash>
#include <QStringDecoder>
#include <QtEndian>
#include <cstring>

namespace qv {

namespace {

constexpr quint32 kEndOfChain = 0xFFFFFFFE;
// Cap on any stream or chain read here, so a damaged size field cannot make a chain grow without
// bound.
constexpr qsizetype kMaxStreamBytes = 512LL * 1024 * 1024;

quint16 u16(const QByteArray& b, qsizetype at)
{
    // Reads outside the buffer give 0 instead of failing; callers treat that 0 as an ordinary
    // value or as an end of chain.
    return at >= 0 && at + 2 <= b.size() ? qFromLittleEndian<quint16>(b.constData() + at) : 0;
}

quint32 u32(const QByteArray& b, qsizetype at)
{
    return at >= 0 && at + 4 <= b.size() ? qFromLittleEndian<quint32>(b.constData() + at) : 0;
}

// n UTF-16 code units at p, which need not be aligned.
QString utf16(const char* p, qsizetype n)
{
    // The caller must make sure 2*n bytes are readable at p; memcpy avoids an unaligned QChar
    // read.
    QString s(n, Qt::Uninitialized);
    std::memcpy(s.data(), p, size_t(n) * 2);
    return s;
}

double f64(const QByteArray& b, qsizetype at)
{
    double d = 0;
    if (at >= 0 && at + 8 <= b.size()) {
        const quint64 bits = qFromLittleEndian<quint64>(b.constData() + at);
        std::memcpy(&d, &bits, sizeof d);
    }
    return d;
}

// The stream "Workbook" (or "Book") of a compound document; empty when the file holds none or its
// sector chains are damaged.
QByteArray workbookStream(const QByteArray& f)
{
    // The file must hold at least the 512-byte header and begin with the eight-byte signature
    // checked here.
    if (f.size() < 512 || !f.startsWith(QByteArray::fromHex("d0cf11e0a1b11ae1")))
        return {};
    // Header fields: the sector size as a power of two (9 gives 512 bytes, 12 gives 4096) and the
    // mini-sector size, which must be 64 bytes to match the mini-stream code below.
    const int shift = u16(f, 0x1E);
    const int miniShift = u16(f, 0x20);
    if ((shift != 9 && shift != 12) || miniShift != 6)
        return {};
    const qsizetype sectorSize = qsizetype(1) << shift;
    // Sector 0 starts right after the header, so sector s lies at (s+1)*sectorSize; with 512-byte
    // sectors, sector 0 is at offset 512. The count rounds up to include a final partial sector.
    const qsizetype sectors = (f.size() - 512) / sectorSize + 1;
    auto sectorAt = [&](quint32 s) -> qsizetype {
        return s < quint32(sectors) ? (qsizetype(s) + 1) * sectorSize : -1;
    };
    // The allocation table, from the 109 entries of the header and the further DIFAT sectors.
    QList<quint32> fatSectors;
    for (int i = 0; i < 109; ++i)
        fatSectors << u32(f, 0x4C + 4 * i);
    quint32 dif = u32(f, 0x44);
    // Each DIFAT sector holds sectorSize/4-1 FAT sector numbers (127 for 512-byte sectors) with
    // the next DIFAT sector in its last slot; the guard stops a chain that loops back on itself.
    for (quint32 n = u32(f, 0x48), guard = 0; n > 0 && dif < kEndOfChain && guard < quint32(sectors); --n, ++guard) {
        const qsizetype at = sectorAt(dif);
        if (at < 0)
            return {};
        const qsizetype entries = sectorSize / 4 - 1;
        for (qsizetype i = 0; i < entries; ++i)
            fatSectors << u32(f, at + 4 * i);
        dif = u32(f, at + 4 * entries);
    }
    QList<quint32> fat;
    for (const quint32 s : fatSectors) {
        // Free and end markers are skipped, and once the table holds more entries than the file
        // can have sectors, later FAT sectors are ignored.
        if (s >= kEndOfChain - 1 || fat.size() > sectors + sectorSize)
            continue;
        const qsizetype at = sectorAt(s);
        if (at < 0)
            return {};
        for (qsizetype i = 0; i < sectorSize / 4; ++i)
            fat << u32(f, at + 4 * i);
    }
    // Follows a sector chain through the FAT up to `limit` bytes; a sector outside the file, or
    // more steps than there are sectors (a cycle), gives an empty result. The last sector is
    // clipped to the end of the file.
    auto chain = [&](quint32 start, qsizetype limit) -> QByteArray {
        QByteArray out;
        for (quint32 s = start, guard = 0; s < kEndOfChain && out.size() < limit; s = fat.value(s, kEndOfChain)) {
            const qsizetype at = sectorAt(s);
            if (at < 0 || ++guard > quint32(sectors))
                return {};
            out.append(f.constData() + at, std::min(sectorSize, f.size() - at));
        }
        return out.left(limit);
    };
    // The directory is a chain of 128-byte entries; the name is UTF-16 with its length in bytes
    // including the terminator, so 18 bytes mean 8 characters.
    const QByteArray dir = chain(u32(f, 0x30), kMaxStreamBytes);
    QByteArray root;
    for (qsizetype at = 0; at + 128 <= dir.size(); at += 128) {
        const int nameBytes = u16(dir, at + 0x40);
        const int type = quint8(dir.at(at + 0x42));
        if (nameBytes < 2 || nameBytes > 64)
            continue;
        const QString name = utf16(dir.constData() + at, nameBytes / 2 - 1);
        const quint32 start = u32(dir, at + 0x74);
        const qsizetype size = qsizetype(u32(dir, at + 0x78));
        // The root entry owns the mini stream. Small streams can only be read if the root entry
        // came earlier in the directory; otherwise `root` is still empty and the bounds check
        // below returns nothing.
        if (type == 5) {
            root = chain(start, std::min(size, kMaxStreamBytes));
            continue;
        }
        if (type != 2 || (name.compare(QLatin1String("Workbook"), Qt::CaseInsensitive) != 0 &&
                          name.compare(QLatin1String("Book"), Qt::CaseInsensitive) != 0))
            continue;
        if (size > kMaxStreamBytes)
            return {};
        // Streams at least as large as the header's cutoff size live in normal sectors.
        if (size >= qsizetype(u32(f, 0x38)))
            return chain(start, size);
        // A small stream lives in the mini stream, in 64-byte sectors with their own table.
        const QByteArray miniFat = chain(u32(f, 0x3C), kMaxStreamBytes);
        QByteArray out;
        // Mini sectors are 64 bytes at s*64 inside the root's stream, chained through the mini
        // FAT; the guard caps the walk at 2^20 steps.
        for (quint32 s = start, guard = 0; s < kEndOfChain && out.size() < size; s = u32(miniFat, 4 * qsizetype(s))) {
            const qsizetype at = qsizetype(s) * 64;
            if (++guard > 1u << 20 || at + 64 > root.size() || 4 * qsizetype(s) + 4 > miniFat.size())
                return {};
            out.append(root.constData() + at, 64);
        }
        return out.left(size);
    }
    return {};
}

// One record of the workbook stream.
struct Record
{
    quint16 type = 0;
    QByteArray data;
};

// A text in BIFF8 form that may run on into CONTINUE records: each continuation repeats the flag byte that
// tells one-byte from two-byte characters.
class TextReader
{
public:
    // Reads one logical text spread over a record and its CONTINUE records, handed over as
    // separate byte arrays in file order.
    explicit TextReader(QList<QByteArray> parts) : m_parts(std::move(parts)) {}

    bool atEnd() const { return m_part >= m_parts.size(); }
    // Consumes n raw bytes across part boundaries, copying them to `out` when given; false when
    // the parts run out first.
    bool bytes(qsizetype n, QByteArray* out = nullptr)
    {
        while (n > 0) {
            if (!settle())
                return false;
            const QByteArray& p = m_parts[m_part];
            const qsizetype take = std::min(n, p.size() - m_pos);
            if (out)
                out->append(p.constData() + m_pos, take);
            m_pos += take;
            n -= take;
        }
        return true;
    }
    bool number(qsizetype size, quint32& value)
    {
        QByteArray b;
        if (!bytes(size, &b))
            return false;
        value = size == 1 ? quint8(b[0]) : size == 2 ? u16(b, 0) : u32(b, 0);
        return true;
    }
    // cch characters after the flag byte `flags`.
    bool chars(quint32 cch, quint8 flags, QString& out)
    {
        bool wide = flags & 1;
        while (cch > 0) {
            if (!settle())
                return false;
            if (m_pos == 0 && m_continued) {
                wide = quint8(m_parts[m_part][0]) & 1;
                ++m_pos;
                m_continued = false;
                continue;
            }
            const QByteArray& p = m_parts[m_part];
            const qsizetype room = (p.size() - m_pos) / (wide ? 2 : 1);
            const qsizetype take = std::min<qsizetype>(cch, room);
            // A part too short for even one character means the text is broken.
            if (take == 0)
                return false;
            if (wide)
                out += utf16(p.constData() + m_pos, take);
            else
                out += QString::fromLatin1(p.constData() + m_pos, take);
            m_pos += take * (wide ? 2 : 1);
            cch -= quint32(take);
            // Set only when characters remain, so a text ending exactly at a part boundary does
            // not eat the next part's first byte as a flag.
            if (cch > 0 && m_pos >= p.size())
                m_continued = true;
        }
        return true;
    }
    // A whole string: its character count (`countSize` bytes), flags, runs and extension.
    bool string(int countSize, QString& out)
    {
        quint32 cch = 0;
        quint32 flags = 0;
        quint32 runs = 0;
        quint32 ext = 0;
        // Layout: character count, flag byte, then an optional run count (flag bit 8) and an
        // optional extension size (flag bit 4); after the characters, 4 bytes per formatting run
        // and the extension bytes are skipped.
        if (!number(countSize, cch) || !number(1, flags))
            return false;
        if ((flags & 8) && !number(2, runs))
            return false;
        if ((flags & 4) && !number(4, ext))
            return false;
        // A fresh string starts with its own flag byte already read, so no pending continuation
        // flag may carry over.
        m_continued = false;
        return chars(cch, quint8(flags), out) && bytes(qsizetype(runs) * 4) && bytes(qsizetype(ext));
    }

private:
    // Moves past exhausted parts so that m_part points at unread bytes; false when none are left.
    bool settle()
    {
        while (m_part < m_parts.size() && m_pos >= m_parts[m_part].size()) {
            ++m_part;
            m_pos = 0;
        }
        return m_part < m_parts.size();
    }

    QList<QByteArray> m_parts;
    qsizetype m_part = 0;
    qsizetype m_pos = 0;
    bool m_continued = false;
};

// The records from `offset` on, up to the EOF record that closes the substream begun there.
QList<Record> substream(const QByteArray& s, qsizetype offset)
{
    // Each record is a 4-byte header of type and length followed by its data. Depth counts nested
    // BOF records, so an embedded substream's EOF does not end the walk early. A record running
    // past the buffer stops the walk, and more than 20,000,000 records also stops it.
    QList<Record> out;
    int depth = 0;
    for (qsizetype at = offset; at + 4 <= s.size();) {
        Record r;
        r.type = u16(s, at);
        const qsizetype length = u16(s, at + 2);
        if (at + 4 + length > s.size())
            break;
        r.data = s.mid(at + 4, length);
        at += 4 + length;
        if (r.type == 0x0809)
            ++depth;
        const bool end = r.type == 0x000A && --depth <= 0;
        out << std::move(r);
        if (end || out.size() > 20000000)
            break;
    }
    return out;
}

const char* errorText(int code)
{
    // Maps the error byte of BOOLERR and FORMULA records to its display text; any code not listed
    // becomes "#N/A".
    switch (code) {
    case 0x00:
        return "#NULL!";
    case 0x07:
        return "#DIV/0!";
    case 0x0F:
        return "#VALUE!";
    case 0x17:
        return "#REF!";
    case 0x1D:
        return "#NAME?";
    case 0x24:
        return "#NUM!";
    default:
        return "#N/A";
    }
}

// Bit 1 marks a 30-bit signed integer in the upper bits, and the arithmetic shift keeps its sign.
// Otherwise the upper 30 bits are the top of an IEEE double whose low bits are zero. Bit 0 divides
// by 100: rk 403 gives 403>>2 = 100, then 100/100 = 1.
double rkValue(quint32 rk)
{
    double d = 0;
    if (rk & 2) {
        d = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&d, &bits, sizeof d);
    }
    return (rk & 1) ? d / 100 : d;
}

} // namespace

// m_stream must be filled before readGlobals runs; an unreadable file leaves it empty, so no
// globals are found and valid() stays false.
BiffScanner::BiffScanner(const QByteArray& file) : m_stream(workbookStream(file))
{
    readGlobals();
}

void BiffScanner::readGlobals()
{
    const QList<Record> globals = substream(m_stream, 0);
    // The first record must be the BOF of the global substream, and its version must be BIFF8
    // (0x0600) or BIFF5 (0x0500).
    if (globals.isEmpty() || globals.first().type != 0x0809)
        return;
    const quint16 version = u16(globals.first().data, 0);
    if (version != 0x0600 && version != 0x0500)
        return;
    m_biff5 = version == 0x0500;
    // BIFF5 keeps its texts as bytes of the workbook's code page (CODEPAGE), one byte count or two before.
    for (const Record& r : globals)
        if (r.type == 0x0042 && r.data.size() >= 2) {
            const quint16 page = u16(r.data, 0);
            // When several CODEPAGE records appear, the last one wins; pages outside this list
            // fall back to windows-1252.
            m_codePage = page == 936                    ? QByteArray("GB18030")
                         : page == 950                  ? QByteArray("Big5")
                         : page == 932                  ? QByteArray("Shift_JIS")
                         : page == 949                  ? QByteArray("EUC-KR")
                         : page >= 1250 && page <= 1258 ? QByteArray("windows-") + QByteArray::number(page)
                                                        : QByteArray("windows-1252");
        }
    QHash<int, QString> formats;
    QList<int> xfFormats;
    for (qsizetype i = 0; i < globals.size(); ++i) {
        const Record& r = globals[i];
        switch (r.type) {
        case 0x0085: { // BOUNDSHEET: a sheet's offset, kind and name
            // Only entries whose sheet-type byte is 0 (worksheets) are kept; chart and macro
            // sheets are skipped.
            if (r.data.size() < 8 || r.data.at(5) != 0)
                break;
            QString name;
            TextReader t({r.data.mid(6)});
            // An unreadable sheet name stops the scan before m_valid is set, so the whole workbook
            // counts as invalid.
            if (m_biff5 ? !byteText(r.data, 6, 1, name) : !t.string(1, name))
                return;
            m_offsets << u32(r.data, 0);
            m_names << name;
            break;
        }
        case 0x00FC: { // SST and its CONTINUE records
            // The first 8 bytes hold the total and unique string counts; the strings begin after
            // them and may continue into the following CONTINUE records, which this loop consumes
            // so the outer loop skips them.
            QList<QByteArray> parts{r.data.mid(8)};
            while (i + 1 < globals.size() && globals[i + 1].type == 0x003C)
                parts << globals[++i].data;
            const quint32 unique = u32(r.data, 4);
            TextReader t(std::move(parts));
            for (quint32 n = 0; n < unique && !t.atEnd(); ++n) {
                QString s;
                // The first broken string ends the table; LABELSST cells that point past it are
                // then left out.
                if (!t.string(2, s))
                    break;
                m_strings << s;
            }
            break;
        }
        case 0x041E: { // FORMAT
            QString code;
            TextReader t({r.data.mid(2)});
            if (m_biff5 ? byteText(r.data, 2, 1, code) : t.string(2, code))
                formats.insert(u16(r.data, 0), code);
            break;
        }
        case 0x00E0: // XF
            // XF records are numbered by their order, so the list position is the XF index that
            // cell records refer to; the format id sits at offset 2.
            xfFormats << u16(r.data, 2);
            break;
        case 0x0022: // DATEMODE
            m_date1904 = u16(r.data, 0) == 1;
            break;
        default:
            break;
        }
    }
    // A FORMAT record with the same id overrides the built-in meaning of that id.
    for (const int id : xfFormats) {
        const auto custom = formats.constFind(id);
        m_xfKinds << (custom != formats.cend() ? sheet::formatCodeKind(*custom) : sheet::builtinFormatKind(id));
    }
    m_valid = !m_names.isEmpty();
}

// A BIFF5 text at `at`: its length in `countSize` bytes, then that many bytes of the code page.
bool BiffScanner::byteText(const QByteArray& d, qsizetype at, int countSize, QString& out) const
{
    if (at + countSize > d.size())
        return false;
    const qsizetype n = countSize == 1 ? quint8(d.at(at)) : u16(d, at);
    if (at + countSize + n > d.size())
        return false;
    // Decodes with the code page taken from CODEPAGE; if Qt has no decoder of that name, bytes are
    // read as Latin-1.
    QStringDecoder decoder(m_codePage.constData());
    const QByteArray bytes = d.mid(at + countSize, n);
    out = decoder.isValid() ? decoder.decode(bytes) : QString::fromLatin1(bytes);
    return true;
}

SheetCell BiffScanner::numberCell(double value, int xf) const
{
    // Unknown XF indexes count as not a date. A date whose serial is out of range gives empty text
    // and falls through to a plain number.
    const sheet::DateKind kind = m_xfKinds.value(xf, sheet::DateKind::None);
    if (kind != sheet::DateKind::None) {
        const QString text = sheet::serialText(value, kind, m_date1904);
        if (!text.isEmpty())
            return {SheetCell::Kind::Date, text};
    }
    const QString text = sheet::numberText(value);
    // Only a non-finite value yields empty text; it is kept as a #NUM! error cell.
    if (text.isEmpty())
        return {SheetCell::Kind::Error, QStringLiteral("#NUM!")};
    return {SheetCell::Kind::Number, text};
}

QList<BiffScanner::Cell> BiffScanner::cells(int sheetIndex, qint64 maxCells) const
{
    QList<Cell> out;
    // The sheet's BOF record must declare a worksheet substream (type 0x0010); anything else
    // yields no cells.
    if (!m_valid || sheetIndex < 0 || sheetIndex >= m_offsets.size())
        return out;
    const QList<Record> records = substream(m_stream, qsizetype(m_offsets[sheetIndex]));
    if (records.isEmpty() || records.first().type != 0x0809 || u16(records.first().data, 2) != 0x0010)
        return out;
    // Cells beyond maxCells are dropped without notice. Row and column come from the first 4 bytes
    // of every cell record.
    auto add = [&](const QByteArray& d, SheetCell cell, bool formula = false, bool noCache = false) {
        if (qint64(out.size()) < maxCells)
            out.append({u16(d, 0), u16(d, 2), std::move(cell), formula, noCache});
    };
    for (qsizetype i = 1; i < records.size(); ++i) {
        const QByteArray& d = records[i].data;
        switch (records[i].type) {
        case 0x0203: // NUMBER
            if (d.size() >= 14)
                add(d, numberCell(f64(d, 6), u16(d, 4)));
            break;
        case 0x027E: // RK
            if (d.size() >= 10)
                add(d, numberCell(rkValue(u32(d, 6)), u16(d, 4)));
            break;
        case 0x00BD: { // MULRK: one row, several columns
            const int first = u16(d, 2);
            // Each 6-byte entry holds an XF index and an RK value; the last 2 bytes of the record
            // hold the last column and are excluded from the loop. A 6-byte row/column header is
            // built for each entry so that add() can read it like any other cell record.
            for (qsizetype at = 4, c = first; at + 6 <= d.size() - 2; at += 6, ++c) {
                QByteArray one(6, '\0');
                qToLittleEndian<quint16>(u16(d, 0), one.data());
                qToLittleEndian<quint16>(quint16(c), one.data() + 2);
                add(one, numberCell(rkValue(u32(d, at + 2)), u16(d, at)));
            }
            break;
        }
        case 0x00FD: { // LABELSST
            const quint32 index = u32(d, 6);
            // Empty shared strings and indexes beyond the table read give no cell, matching the
            // rule that blank cells are left out.
            if (d.size() >= 10 && index < quint32(m_strings.size()) && !m_strings[index].isEmpty())
                add(d, {SheetCell::Kind::Text, m_strings[index]});
            break;
        }
        case 0x0204:   // LABEL
        case 0x00D6: { // RSTRING (BIFF5: a text with formatting runs after it)
            QString s;
            TextReader t({d.mid(6)});
            // In BIFF8, only LABEL records are read here; RSTRING records give no cell. Empty
            // texts are dropped.
            if ((m_biff5 ? byteText(d, 6, 2, s) : records[i].type == 0x0204 && t.string(2, s)) &&
                !s.isEmpty())
                add(d, {SheetCell::Kind::Text, s});
            break;
        }
        case 0x0205: // BOOLERR
            // Byte 7 tells an error (1) from a boolean (0); byte 6 holds the error code or the
            // boolean, and a boolean becomes the number 0 or 1.
            if (d.size() >= 8)
                add(d, d.at(7) ? SheetCell{SheetCell::Kind::Error, QString::fromLatin1(errorText(quint8(d.at(6))))}
                               : SheetCell{SheetCell::Kind::Number, QString::number(quint8(d.at(6)) ? 1 : 0)});
            break;
        case 0x0006: { // FORMULA with its cached result
            if (d.size() < 20)
                break;
            // Bytes 12-13 equal to 0xFFFF mark a non-numeric cached result whose kind is in byte
            // 6; any other value means bytes 6-13 are the cached double.
            if (u16(d, 12) != 0xFFFF) {
                add(d, numberCell(f64(d, 6), u16(d, 4)), true);
                break;
            }
            switch (quint8(d.at(6))) {
            case 0: { // a text: in the STRING record that follows (after a shared or array formula)
                qsizetype j = i + 1;
                // The text result sits in the STRING record that comes after any shared-formula,
                // array or table records attached to this formula.
                while (j < records.size() && (records[j].type == 0x04BC || records[j].type == 0x0221 ||
                                              records[j].type == 0x0236))
                    ++j;
                QString s;
                bool found = false;
                if (j < records.size() && records[j].type == 0x0207 && m_biff5) {
                    found = byteText(records[j].data, 0, 2, s);
                } else if (j < records.size() && records[j].type == 0x0207) {
                    QList<QByteArray> parts{records[j].data};
                    while (j + 1 < records.size() && records[j + 1].type == 0x003C)
                        parts << records[++j].data;
                    TextReader t(std::move(parts));
                    found = t.string(2, s);
                }
                // No STRING record, or an unreadable one, means the file holds no cached value; an
                // empty text is a real empty result.
                if (!found)
                    add(d, {}, true, true);
                else if (!s.isEmpty())
                    add(d, {SheetCell::Kind::Text, s}, true);
                else
                    add(d, {}, true);
                break;
            }
            case 1:
                add(d, {SheetCell::Kind::Number, QString::number(quint8(d.at(8)) ? 1 : 0)}, true);
                break;
            case 2:
                add(d, {SheetCell::Kind::Error, QString::fromLatin1(errorText(quint8(d.at(8))))}, true);
                break;
            case 3: // an empty text
                add(d, {}, true);
                break;
            default:
                add(d, {}, true, true);
                break;
            }
            break;
        }
        default:
            break;
        }
    }
    return out;
}

} // namespace qv
