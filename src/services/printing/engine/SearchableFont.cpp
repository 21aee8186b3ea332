#include "services/printing/engine/SearchableFont.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QRawFont>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QtEndian>

#include <algorithm>
#include <bitset>
#include <map>
#include <memory>
#include <vector>

namespace qv::print {

namespace {

void put16(QByteArray& b, quint32 v)
{
    b.append(char((v >> 8) & 0xFF));
    b.append(char(v & 0xFF));
}

void put32(QByteArray& b, quint32 v)
{
    put16(b, v >> 16);
    put16(b, v & 0xFFFF);
}

void set32(QByteArray& b, qsizetype at, quint32 v)
{
    b[at] = char((v >> 24) & 0xFF);
    b[at + 1] = char((v >> 16) & 0xFF);
    b[at + 2] = char((v >> 8) & 0xFF);
    b[at + 3] = char(v & 0xFF);
}

quint32 checksum(const QByteArray& table)
{
    quint32 sum = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(table.constData());
    const qsizetype whole = table.size() & ~qsizetype(3);
    for (qsizetype i = 0; i < whole; i += 4)
        sum += qFromBigEndian<quint32>(p + i);
    quint32 last = 0;
    for (qsizetype i = whole; i < whole + 4; ++i)
        last = (last << 8) | (i < table.size() ? p[i] : 0u);
    return whole < table.size() ? sum + last : sum;
}

// Every character GB2312 encodes: its two-byte codes, rows 0xA1–0xF7 by cells 0xA1–0xFE.
const std::bitset<0x10000>& gb2312()
{
    static const std::bitset<0x10000> set = [] {
        std::bitset<0x10000> s;
        QStringDecoder decode("GB2312");
        if (!decode.isValid())
            return s;
        QByteArray codes;
        for (int row = 0xA1; row <= 0xF7; ++row)
            for (int cell = 0xA1; cell <= 0xFE; ++cell) {
                codes.append(char(row));
                codes.append(char(cell));
            }
        const QString text = decode(codes);
        for (const QChar c : text)
            if (c != QChar::ReplacementCharacter)
                s.set(c.unicode());
        return s;
    }();
    return set;
}

// Rank of a code point as the one a glyph should be read back as: lower is preferred.
int preference(char32_t c)
{
    if (c < 0x10000 && gb2312().test(c))
        return 0;
    if (c >= 0x4E00 && c <= 0x9FFF)
        return 1;
    return 2;
}

// The font's map from code points to glyphs, without the code points that would be read back in place of
// a preferred one sharing their glyph.
std::map<char32_t, quint32> searchableMap(const QRawFont& font)
{
    std::map<char32_t, quint32> map;
    QString chunk;
    std::vector<char32_t> points;
    QList<quint32> glyphs;
    auto flush = [&] {
        if (points.empty())
            return;
        glyphs.resize(chunk.size());
        int n = int(glyphs.size());
        if (font.glyphIndexesForChars(chunk.constData(), int(chunk.size()), glyphs.data(), &n))
            for (int i = 0; i < n && i < int(points.size()); ++i)
                if (glyphs[i] != 0)
                    map.emplace(points[size_t(i)], glyphs[i]);
        chunk.clear();
        points.clear();
    };
    for (char32_t c = 0x20; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        if (c < 0x10000) {
            chunk.append(QChar(char16_t(c)));
        } else {
            chunk.append(QChar::highSurrogate(c));
            chunk.append(QChar::lowSurrogate(c));
        }
        points.push_back(c);
        if (points.size() >= 4096)
            flush();
    }
    flush();

    // The PDF writer reads back the lowest code point below U+10000 that maps to a glyph.
    QHash<quint32, char32_t> keeper;
    for (const auto& [c, g] : map) {
        if (c >= 0x10000)
            continue;
        auto it = keeper.find(g);
        if (it == keeper.end())
            keeper.insert(g, c);
        else if (preference(c) < preference(*it))
            *it = c;
    }
    for (auto it = map.begin(); it != map.end();) {
        const auto k = keeper.constFind(it->second);
        if (it->first < 0x10000 && k != keeper.cend() && it->first < *k)
            it = map.erase(it);
        else
            ++it;
    }
    return map;
}

// A character map with one format 12 subtable, for Unicode (0, 4) and Windows (3, 10).
QByteArray cmapTable(const std::map<char32_t, quint32>& map)
{
    struct Group
    {
        char32_t first, last;
        quint32 glyph;
    };
    std::vector<Group> groups;
    for (const auto& [c, g] : map) {
        if (!groups.empty() && groups.back().last + 1 == c &&
            groups.back().glyph + (c - groups.back().first) == g)
            groups.back().last = c;
        else
            groups.push_back({c, c, g});
    }
    QByteArray t;
    put16(t, 0);  // version
    put16(t, 2);  // subtables
    put16(t, 0);  // Unicode
    put16(t, 4);  // full repertoire
    put32(t, 20); // offset of the subtable
    put16(t, 3);  // Windows
    put16(t, 10); // full repertoire
    put32(t, 20);
    put16(t, 12);
    put16(t, 0);
    put32(t, quint32(16 + 12 * groups.size()));
    put32(t, 0); // language
    put32(t, quint32(groups.size()));
    for (const Group& g : groups) {
        put32(t, g.first);
        put32(t, g.last);
        put32(t, g.glyph);
    }
    return t;
}

// A naming table with the family, style, full and PostScript names, in Windows Unicode, US English.
QByteArray nameTable(const QString& family, bool bold)
{
    const QString style = bold ? QStringLiteral("Bold") : QStringLiteral("Regular");
    QString postscript = family + QLatin1Char('-') + style;
    postscript.remove(QLatin1Char(' '));
    const QList<std::pair<int, QString>> names{
        {1, family}, {2, style}, {4, family + QLatin1Char(' ') + style}, {6, postscript}};
    QByteArray strings;
    QByteArray t;
    put16(t, 0);
    put16(t, quint32(names.size()));
    put16(t, quint32(6 + 12 * names.size()));
    for (const auto& [id, text] : names) {
        QByteArray utf16;
        for (const QChar c : text)
            put16(utf16, c.unicode());
        put16(t, 3);
        put16(t, 1);
        put16(t, 0x409);
        put16(t, quint32(id));
        put16(t, quint32(utf16.size()));
        put16(t, quint32(strings.size()));
        strings += utf16;
    }
    return t + strings;
}

// The face of `source` as a font file of its own, under `family`, with a searchable character map.
QByteArray derivedFont(const QRawFont& source, const QString& family, bool bold)
{
    static const char* const tags[] = {"BASE", "CFF ", "GDEF", "GPOS", "GSUB", "OS/2", "VORG",
                                       "head", "hhea", "hmtx", "maxp", "post", "vhea", "vmtx",
                                       "glyf", "loca", "cvt ", "fpgm", "prep", "gasp"};
    std::map<QByteArray, QByteArray> tables; // sorted by tag, as the directory must be
    for (const char* tag : tags) {
        QByteArray data = source.fontTable(tag);
        if (!data.isEmpty())
            tables.emplace(QByteArray(tag), data);
    }
    if (!tables.count("head") || tables["head"].size() < 12 || !tables.count("maxp") ||
        (!tables.count("CFF ") && !tables.count("glyf")))
        return {};
    const auto map = searchableMap(source);
    if (map.empty())
        return {};
    tables["cmap"] = cmapTable(map);
    tables["name"] = nameTable(family, bold);
    set32(tables["head"], 8, 0); // checkSumAdjustment, set below

    const quint32 count = quint32(tables.size());
    quint32 power = 1, log2 = 0;
    while (power * 2 <= count) {
        power *= 2;
        ++log2;
    }
    QByteArray font;
    put32(font, tables.count("CFF ") ? 0x4F54544Fu : 0x00010000u);
    put16(font, count);
    put16(font, power * 16);
    put16(font, log2);
    put16(font, count * 16 - power * 16);
    quint32 offset = 12 + 16 * count;
    qsizetype headAt = -1;
    for (const auto& [tag, data] : tables) {
        font += tag;
        put32(font, checksum(data));
        put32(font, offset);
        put32(font, quint32(data.size()));
        if (tag == "head")
            headAt = offset;
        offset += quint32((data.size() + 3) & ~qsizetype(3));
    }
    for (const auto& [tag, data] : tables) {
        font += data;
        font.append(QByteArray((4 - data.size() % 4) % 4, '\0'));
    }
    set32(font, headAt + 8, 0xB1B0AFBAu - checksum(font));
    return font;
}

// The derived face as a file in the user's cache, made once per source face (named by the source's header
// checksum and date); an empty name when it can be neither found nor written.
QString cachedFile(const QRawFont& source, const QString& family, bool bold)
{
    const QByteArray head = source.fontTable("head");
    if (head.size() < 28)
        return {};
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                           QStringLiteral("/quorvane/fonts");
    QString key = family + (bold ? QStringLiteral("-Bold-") : QStringLiteral("-Regular-")) +
                  QString::fromLatin1(head.mid(8, 4).toHex() + head.mid(20, 8).toHex());
    key.remove(QLatin1Char(' '));
    const QString path = folder + QLatin1Char('/') + key + QStringLiteral(".otf");
    if (QFileInfo::exists(path))
        return path;
    const QByteArray data = derivedFont(source, family, bold);
    if (data.isEmpty() || !QDir().mkpath(folder))
        return {};
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        return {};
    return path;
}

struct Registry
{
    QMutex mutex;
    QHash<QString, QString> families; // original family → family to draw with
};

Registry& registry()
{
    static Registry r;
    return r;
}

} // namespace

QString SearchableFont::derivedName(const QString& family)
{
    return QStringLiteral("Quorvane ") + family;
}

QString SearchableFont::familyFor(const QString& family)
{
    static const QStringList needing{QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Serif CJK SC")};
    if (!needing.contains(family))
        return family;
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    const auto known = r.families.constFind(family);
    if (known != r.families.cend())
        return *known;
    QString result = family;
    const QString name = derivedName(family);
    bool registered = false;
    for (const bool bold : {false, true}) {
        QFont f(family);
        f.setBold(bold);
        const QRawFont raw = QRawFont::fromFont(f);
        if (!raw.isValid() || raw.familyName() != family)
            continue;
        // From the cache; where the cache cannot be written, from memory.
        const QString file = cachedFile(raw, name, bold);
        if (file.isEmpty() ? QFontDatabase::addApplicationFontFromData(derivedFont(raw, name, bold)) >= 0
                           : QFontDatabase::addApplicationFont(file) >= 0)
            registered = true;
    }
    if (registered)
        result = name;
    r.families.insert(family, result);
    return result;
}

} // namespace qv::print
