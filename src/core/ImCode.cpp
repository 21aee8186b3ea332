/*
 * Builds the pinyin quick code of a name by converting it to GBK and walking the bytes one
 * character at a time. toGbk encodes through iconv and puts one '?' byte in place of each sequence
 * it cannot convert, so the walk stays aligned. imCode then takes single bytes as ASCII and
 * double-byte characters by their lead byte: three symbol areas go to helper functions, every
 * other pair to PinyinTable for its syllable's initial.
 */
#include "core/ImCode.h"

#include "core/Error.h"
#include "core/PinyinTable.h"

#include <QByteArray>
#include <algorithm>
#include <cerrno>
#include <iconv.h>

namespace qv {

namespace {

constexpr int kMaxLength = 255;

// Owns one iconv descriptor for the length of a conversion.
struct IconvHandle
{
    // Holds -1 cast to iconv_t when the conversion is unavailable; toGbk checks for that before
    // use.
    iconv_t cd;
    IconvHandle() : cd(iconv_open("GBK", "UTF-8")) {}
    ~IconvHandle()
    {
        if (cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(cd);
    }
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;
};

// Length of the UTF-8 sequence that starts with `lead` (1 for a stray byte).
int utf8SequenceLength(unsigned char lead)
{
    if (lead >= 0xF0 && lead <= 0xF7)
        return 4;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xC0 && lead <= 0xDF)
        return 2;
    return 1;
}

// The name in GBK; every character GBK cannot represent becomes one '?'.
QByteArray toGbk(const QString& text)
{
    QByteArray utf8 = text.toUtf8();
    IconvHandle handle;
    if (handle.cd == reinterpret_cast<iconv_t>(-1))
        throw Error(QStringLiteral("系统不支持GBK编码转换"), Error::Kind::General);

    // A character takes at least one UTF-8 byte and at most two GBK bytes.
    QByteArray out(utf8.size() * 2 + 4, '\0');
    char* in = utf8.data();
    size_t inLeft = static_cast<size_t>(utf8.size());
    char* dst = out.data();
    size_t outLeft = static_cast<size_t>(out.size());
    while (inLeft > 0) {
        // Success means all remaining input was converted; a failure leaves `in` at the offending
        // sequence.
        if (iconv(handle.cd, &in, &inLeft, &dst, &outLeft) != static_cast<size_t>(-1))
            break;
        // Any other error, such as a full output buffer, is fatal.
        if (errno != EILSEQ && errno != EINVAL)
            throw Error(QStringLiteral("GBK编码转换失败"), Error::Kind::General);
        // Skips the whole offending UTF-8 sequence, clamped to the bytes left, writing one '?' for
        // it.
        const size_t skip =
            std::min(inLeft, static_cast<size_t>(utf8SequenceLength(static_cast<unsigned char>(*in))));
        in += skip;
        inLeft -= skip;
        *dst++ = '?';
        --outLeft;
    }
    // Flushes any pending shift state before the output length is taken.
    iconv(handle.cd, nullptr, nullptr, &dst, &outLeft);
    out.truncate(static_cast<int>(dst - out.data()));
    return out;
}

bool isAsciiAlnum(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Lead byte 0xA2: small and capital Roman numerals, dotted, parenthesised, circled and
// ideographic-parenthesised numbers give their number.
QString numberedSymbol(unsigned char trail)
{
    struct Range
    {
        unsigned char first;
        unsigned char last;
    };
    static constexpr Range kRanges[] = {
        {0xA1, 0xAA}, {0xB1, 0xC4}, {0xC5, 0xD8}, {0xD9, 0xE2}, {0xE5, 0xEE}, {0xF1, 0xFC},
    };
    for (const Range& range : kRanges) {
        if (trail >= range.first && trail <= range.last)
            return QString::number(trail - range.first + 1);
    }
    return {};
}

// Lead byte 0xA6: Greek capitals at A1..B8, small letters at C1..D8, both in alphabet order.
QString greekLetter(unsigned char trail)
{
    static const char* const kLatin[24] = {"A", "B", "G", "D", "E", "Z", "E", "TH", "I",  "K",  "L",  "M",
                                           "N", "X", "O", "P", "R", "S", "T", "U",  "PH", "KH", "PS", "O"};
    if (trail >= 0xA1 && trail <= 0xB8)
        return QString::fromLatin1(kLatin[trail - 0xA1]);
    if (trail >= 0xC1 && trail <= 0xD8)
        return QString::fromLatin1(kLatin[trail - 0xC1]);
    return {};
}

} // namespace

QString imCode(const QString& name)
{
    if (name.isEmpty())
        return {};
    const QByteArray gbk = toGbk(name);
    // Reading past the end gives 0, so a lone final byte counts as a single-byte character.
    const auto byteAt = [&gbk](qsizetype i) -> unsigned char {
        return i < gbk.size() ? static_cast<unsigned char>(gbk.at(i)) : 0;
    };

    QString code;
    qsizetype i = 0;
    while (i < gbk.size() && code.size() < kMaxLength) {
        const unsigned char lead = byteAt(i);
        const unsigned char trail = byteAt(i + 1);
        // A lead below 0x81 or a trail below 0x40 cannot form a GBK double-byte character, so one
        // byte is consumed and kept only when it is a letter or digit.
        if (lead < 0x81 || trail < 0x40) {
            if (isAsciiAlnum(lead))
                code += QChar::fromLatin1(static_cast<char>(lead)).toUpper();
            ++i;
            continue;
        }
        i += 2;
        switch (lead) {
        case 0xA2:
            code += numberedSymbol(trail);
            break;
        case 0xA3:
            // Subtracting 0x80 from the trail gives an ASCII byte, kept only when alphanumeric and
            // not upper-cased.
            if (trail >= 0x80 && isAsciiAlnum(static_cast<unsigned char>(trail - 0x80)))
                code += QChar::fromLatin1(static_cast<char>(trail - 0x80));
            break;
        case 0xA6:
            code += greekLetter(trail);
            break;
        default:
            // A pair with no syllable gives '?', otherwise the syllable's first letter
            // upper-cased.
            if (const char* syllable = PinyinTable::syllable(PinyinTable::syllableNumber(lead, trail)))
                code += QChar::fromLatin1(syllable[0]).toUpper();
            else
                code += QLatin1Char('?');
            break;
        }
    }
    // One step can append two characters, such as a two-digit number, so the loop may pass 255 and
    // is trimmed here.
    return code.left(kMaxLength);
}

} // namespace qv
