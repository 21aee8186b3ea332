/*
 * Checks imCode, which turns a name into a short code of initials, together with the PinyinTable
 * that supplies each character's syllable. Expected values are tied to GBK bytes decoded through
 * glibc's iconv, so they do not depend on the code under test. The data-driven slots pair a sample
 * text with its expected code. The other slots walk whole GBK rows: the numbered symbols at lead
 * A2, Greek at A6, full-width ASCII at A3, and the GB2312 hanzi at B0–F7, and they derive each
 * expectation from the decoded character or from the table itself. The file-local helpers decode a
 * byte pair, format a pair as a hex label for row names and failure messages, and tell whether a
 * pair lies in the GB2312 hanzi block.
 */
#include "core/ImCode.h"
#include "core/PinyinTable.h"

#include <QByteArray>
#include <QTest>
#include <cstring>
#include <iconv.h>

using qv::imCode;
using qv::PinyinTable;

namespace {

// Decodes one GBK byte sequence independently of the code under test; empty when glibc refuses it.
QString fromGbk(QByteArray bytes)
{
    // The descriptor converts GBK input to UTF-8 output. After a successful open it is closed on
    // every path, before the result is even checked.
    iconv_t cd = iconv_open("UTF-8", "GBK");
    // iconv_open signals failure with (iconv_t)-1, not null. An empty result then makes the
    // callers' comparisons fail instead of silently passing.
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    // A two-byte GBK code decodes to one BMP character, which needs at most three UTF-8 bytes. The
    // 16 zeroed bytes therefore leave spare room.
    QByteArray out(16, '\0');
    // iconv advances the input and output pointers and decrements both counters in place. That is
    // why it needs non-const pointers into a copy of the bytes and into the output buffer.
    char* in = bytes.data();
    size_t inLeft = static_cast<size_t>(bytes.size());
    char* dst = out.data();
    size_t outLeft = static_cast<size_t>(out.size());
    // r is the number of irreversible conversions, or (size_t)-1 on an invalid, incomplete or
    // too-long sequence.
    const size_t r = iconv(cd, &in, &inLeft, &dst, &outLeft);
    iconv_close(cd);
    // An error, or any input left unconsumed, gives an empty string, so a half-decoded pair never
    // reaches a comparison.
    if (r == static_cast<size_t>(-1) || inLeft != 0)
        return {};
    // dst minus the buffer start is the number of UTF-8 bytes actually written; the zero padding
    // after them is dropped.
    return QString::fromUtf8(out.constData(), dst - out.constData());
}

// Packs a lead and trail byte, such as 0xD6 and 0xD0, into the two-byte sequence the decoder
// takes.
QString fromGbk(unsigned char lead, unsigned char trail)
{
    QByteArray bytes;
    bytes.append(static_cast<char>(lead)).append(static_cast<char>(trail));
    return fromGbk(bytes);
}

// Hex label for a byte pair, e.g. lead 0xD6 and trail 0xD0 give "D6D0". Width 2 pads with spaces,
// not zeros, for values below 0x10.
QString code(unsigned char lead, unsigned char trail)
{
    return QStringLiteral("%1%2").arg(lead, 2, 16).arg(trail, 2, 16).toUpper();
}

// The GB2312 hanzi fill leads B0–F7 with trails A1–FE, except trails FA–FE of lead D7. That gives
// 72 × 94 = 6768 positions minus 5, which is the 6763 counted in everyGb2312HanziHasReading.
bool isGb2312Hanzi(int lead, int trail)
{
    return lead >= 0xB0 && lead <= 0xF7 && trail >= 0xA1 && trail <= 0xFE && !(lead == 0xD7 && trail >= 0xFA);
}

} // namespace

class TstImCode : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each _data slot builds the table QTest then runs its matching slot over, once per row.
    void names_data();
    void names();
    void tellingRows_data();
    void tellingRows();
    void numberedSymbols_data();
    void numberedSymbols();
    void greekLetters_data();
    void greekLetters();
    void fullWidthForms_data();
    void fullWidthForms();
    void symbolRowsHoldNoReading();
    void everyGb2312HanziHasReading();
    void syllableList();
};

// The rows fix imCode's rules. A hanzi gives the upper-cased initial of its reading. ASCII letters
// are upper-cased, while full-width letters keep their case. Digits are kept, and spaces and
// punctuation vanish. A GBK symbol with no reading becomes '?'. Characters GBK cannot encode, such
// as emoji and hangul, vanish. The output is cut at 255 characters.
void TstImCode::names_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");

    QTest::newRow("example SPZL") << QStringLiteral("商品资料") << QStringLiteral("SPZL");
    QTest::newRow("example ZWABC") << QStringLiteral("中文abc") << QStringLiteral("ZWABC");
    QTest::newRow("example A1b2") << QStringLiteral("A1ｂ-2") << QStringLiteral("A1b2");
    QTest::newRow("example KKKL") << QStringLiteral("可口可乐") << QStringLiteral("KKKL");
    QTest::newRow("example circled one") << QStringLiteral("①") << QStringLiteral("1");
    QTest::newRow("example star") << QStringLiteral("★") << QStringLiteral("?");

    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("spaces and punctuation") << QStringLiteral("  ,.;!-()/ ") << QString();
    QTest::newRow("full-width punctuation") << QStringLiteral("，！（）＠") << QString();
    // The ASCII '?' counts as punctuation and is dropped, unlike the '?' that stands for a symbol
    // without a reading.
    QTest::newRow("ascii question mark") << QStringLiteral("a?b") << QStringLiteral("AB");
    // 重 and 行 have more than one reading; the table yields zhong and hang, which tellingRows
    // checks directly.
    QTest::newRow("chongqing") << QStringLiteral("重庆") << QStringLiteral("ZQ");
    QTest::newRow("bank") << QStringLiteral("银行") << QStringLiteral("YH");
    QTest::newRow("emoji skipped") << QStringLiteral("中\U0001F600国") << QStringLiteral("ZG");
    QTest::newRow("emoji alone") << QStringLiteral("\U0001F600") << QString();
    QTest::newRow("hangul skipped") << QStringLiteral("한국A") << QStringLiteral("A");
    // The euro sign is dropped, so only 价, 格 and the digit 5 contribute.
    QTest::newRow("euro single byte") << QStringLiteral("价格€5") << QStringLiteral("JG5");
    QTest::newRow("enumeration comma") << QStringLiteral("、") << QStringLiteral("?");
    QTest::newRow("ideographic full stop") << QStringLiteral("好。") << QStringLiteral("H?");
    QTest::newRow("numero sign") << QStringLiteral("№") << QStringLiteral("?");
    QTest::newRow("hiragana") << QStringLiteral("ぁ") << QStringLiteral("?");
    QTest::newRow("cyrillic") << QStringLiteral("А") << QStringLiteral("?");
    QTest::newRow("pinyin letter") << QStringLiteral("ā") << QStringLiteral("?");
    QTest::newRow("box drawing") << QStringLiteral("─") << QStringLiteral("?");
    QTest::newRow("extension without reading") << QStringLiteral("兙") << QStringLiteral("?");
    // This vertical form sits among the Greek letters, yet it yields nothing rather than '?' or a
    // Latin letter.
    QTest::newRow("vertical form in greek row") << QStringLiteral("︵") << QString();
    // Each numeral becomes its number, so ⅰ, ⅹ and Ⅻ give 1, 10 and 12, joined as "11012".
    QTest::newRow("roman numerals") << QStringLiteral("ⅰⅹⅫ") << QStringLiteral("11012");
    // θ and ψ are spelled TH and PS, so five letters give seven characters.
    QTest::newRow("greek word") << QStringLiteral("αβγΘψ") << QStringLiteral("ABGTHPS");
    QTest::newRow("full-width mixed case") << QStringLiteral("Ａｂ０９") << QStringLiteral("Ab09");
    // Trace: "2024" is kept, 年→N, Ａ→A, 款→K, the space and '-' vanish, x→X, and 1 is kept.
    QTest::newRow("mixed") << QStringLiteral("2024年Ａ款 x-1") << QStringLiteral("2024NAKX1");
    QTest::newRow("extension hanzi") << QStringLiteral("嘸咹") << QStringLiteral("MN");
    // 300 copies of 中 (U+4E2D) would give 300 Z's; the cap leaves 255.
    QTest::newRow("300 hanzi") << QString(300, QChar(0x4E2D)) << QString(255, QLatin1Char('Z'));
    // ⑩ gives "10", so 200 of them give 400 characters. The cut at 255 keeps 127 whole pairs plus
    // the '1' of the next, splitting a number.
    QTest::newRow("cut inside a number")
        << QStringLiteral("⑩").repeated(200) << QStringLiteral("10").repeated(200).left(255);
    // Exactly 255 characters pass uncut, so the limit is inclusive.
    QTest::newRow("255 exactly") << QStringLiteral("a").repeated(255) << QStringLiteral("A").repeated(255);
}

void TstImCode::names()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(imCode(name), expected);
}

// Each row gives a character, its GBK code, the syllable the table should hold for it (empty for
// none), and the code imCode should return.
void TstImCode::tellingRows_data()
{
    QTest::addColumn<QString>("character");
    QTest::addColumn<int>("gbk");
    QTest::addColumn<QString>("reading");
    QTest::addColumn<QString>("initial");

    QTest::newRow("zhong") << QStringLiteral("中") << 0xD6D0 << QStringLiteral("zhong")
                           << QStringLiteral("Z");
    QTest::newRow("guo") << QStringLiteral("国") << 0xB9FA << QStringLiteral("guo") << QStringLiteral("G");
    QTest::newRow("shang") << QStringLiteral("商") << 0xC9CC << QStringLiteral("shang")
                           << QStringLiteral("S");
    QTest::newRow("zhong not chong") << QStringLiteral("重") << 0xD6D8 << QStringLiteral("zhong")
                                     << QStringLiteral("Z");
    QTest::newRow("zhang not chang") << QStringLiteral("长") << 0xB3A4 << QStringLiteral("zhang")
                                     << QStringLiteral("Z");
    QTest::newRow("hang not xing") << QStringLiteral("行") << 0xD0D0 << QStringLiteral("hang")
                                   << QStringLiteral("H");
    QTest::newRow("le not yue") << QStringLiteral("乐") << 0xC0D6 << QStringLiteral("le")
                                << QStringLiteral("L");
    QTest::newRow("nv") << QStringLiteral("女") << 0xC5AE << QStringLiteral("nv") << QStringLiteral("N");
    QTest::newRow("lv") << QStringLiteral("吕") << 0xC2C0 << QStringLiteral("lv") << QStringLiteral("L");
    QTest::newRow("ei") << QStringLiteral("诶") << 0xDAC0 << QStringLiteral("ei") << QStringLiteral("E");
    // 嘸 and 咹 sit at leads 0x87 and 0x86, below the GB2312 block, yet both have readings.
    QTest::newRow("m") << QStringLiteral("嘸") << 0x8760 << QStringLiteral("m") << QStringLiteral("M");
    QTest::newRow("n") << QStringLiteral("咹") << 0x8648 << QStringLiteral("n") << QStringLiteral("N");
    QTest::newRow("dia") << QStringLiteral("嗲") << 0xE0C7 << QStringLiteral("dia") << QStringLiteral("D");
    // A symbol with no reading has syllable number 0, and imCode turns it into '?'.
    QTest::newRow("star") << QStringLiteral("★") << 0xA1EF << QString() << QStringLiteral("?");
}

void TstImCode::tellingRows()
{
    QFETCH(QString, character);
    QFETCH(int, gbk);
    QFETCH(QString, reading);
    QFETCH(QString, initial);

    // Splits the code into bytes, e.g. 0xD6D0 into lead 0xD6 and trail 0xD0.
    const auto lead = static_cast<unsigned char>(gbk >> 8);
    const auto trail = static_cast<unsigned char>(gbk & 0xFF);
    // Confirms that the GBK code really decodes to the named character first, so a wrong code in
    // the data cannot pass against another character.
    QCOMPARE(fromGbk(lead, trail), character);
    // 0 means no reading; a positive number indexes syllable().
    const int number = PinyinTable::syllableNumber(lead, trail);
    if (reading.isEmpty()) {
        QCOMPARE(number, 0);
    } else {
        QVERIFY(number > 0);
        QCOMPARE(QString::fromLatin1(PinyinTable::syllable(number)), reading);
    }
    QCOMPARE(imCode(character), initial);
}

void TstImCode::numberedSymbols_data()
{
    QTest::addColumn<int>("trail");
    QTest::addColumn<QString>("character");
    QTest::addColumn<QString>("expected");

    // Runs of numbered symbols in row A2. Each trail from first to last stands for 1 to n; e.g.
    // trail 0xC4 in the full-stop run is 0xC4 − 0xB1 + 1 = 20.
    struct Range
    {
        int first;
        int last;
        const char* what;
    };
    const Range ranges[] = {{0xA1, 0xAA, "small roman"},   {0xB1, 0xC4, "full stop"},
                            {0xC5, 0xD8, "parenthesized"}, {0xD9, 0xE2, "circled"},
                            {0xE5, 0xEE, "ideographic"},   {0xF1, 0xFC, "roman"}};
    for (const Range& range : ranges) {
        for (int trail = range.first; trail <= range.last; ++trail) {
            // Generated rows leave the character empty, so only the decoded length and the code
            // are checked. The six named rows after the loop pin the decoded character too.
            QTest::addRow("%s %d", range.what, trail - range.first + 1)
                << trail << QString() << QString::number(trail - range.first + 1);
        }
    }
    QTest::addRow("first small roman") << 0xA1 << QStringLiteral("ⅰ") << QStringLiteral("1");
    QTest::addRow("twentieth full stop") << 0xC4 << QStringLiteral("⒛") << QStringLiteral("20");
    QTest::addRow("twentieth parenthesized") << 0xD8 << QStringLiteral("⒇") << QStringLiteral("20");
    QTest::addRow("tenth circled") << 0xE2 << QStringLiteral("⑩") << QStringLiteral("10");
    QTest::addRow("tenth ideographic") << 0xEE << QStringLiteral("㈩") << QStringLiteral("10");
    QTest::addRow("twelfth roman") << 0xFC << QStringLiteral("Ⅻ") << QStringLiteral("12");
}

void TstImCode::numberedSymbols()
{
    QFETCH(int, trail);
    QFETCH(QString, character);
    QFETCH(QString, expected);
    const QString decoded = fromGbk(0xA2, static_cast<unsigned char>(trail));
    // A length of 1 also catches an empty result from a refused decode.
    QCOMPARE(decoded.size(), 1);
    if (!character.isEmpty())
        QCOMPARE(decoded, character);
    QCOMPARE(imCode(decoded), expected);
}

void TstImCode::greekLetters_data()
{
    QTest::addColumn<int>("trail");
    QTest::addColumn<QString>("expected");

    // Transliteration in alphabet order. Epsilon and eta both give E, omicron and omega both give
    // O, and theta, phi, chi and psi give two letters each.
    const char* const latin[24] = {"A", "B", "G", "D", "E", "Z", "E", "TH", "I",  "K",  "L",  "M",
                                   "N", "X", "O", "P", "R", "S", "T", "U",  "PH", "KH", "PS", "O"};
    for (int i = 0; i < 24; ++i) {
        // Capitals sit at trails A1–B8 and small letters at C1–D8, each pair sharing one expected
        // string.
        QTest::addRow("capital %d", i + 1) << 0xA1 + i << QString::fromLatin1(latin[i]);
        QTest::addRow("small %d", i + 1) << 0xC1 + i << QString::fromLatin1(latin[i]);
    }
}

void TstImCode::greekLetters()
{
    QFETCH(int, trail);
    QFETCH(QString, expected);
    const QString letter = fromGbk(0xA6, static_cast<unsigned char>(trail));
    QCOMPARE(letter.size(), 1);
    // Alphabet order from Alpha (U+0391) / alpha (U+03B1); Unicode has no capital final sigma at U+03A2.
    const int index = trail >= 0xC1 ? trail - 0xC1 : trail - 0xA1;
    const char16_t base = trail >= 0xC1 ? 0x3B1 : 0x391;
    // Index 17 (sigma) and later are shifted by one. For capitals that skips the unassigned
    // U+03A2. For small letters it skips final sigma, so σ at trail 0xD2 is 0x3B1 + 17 + 1 =
    // U+03C3.
    QCOMPARE(letter.at(0).unicode(), char16_t(base + index + (index >= 17 ? 1 : 0)));
    QCOMPARE(imCode(letter), expected);
}

void TstImCode::fullWidthForms_data()
{
    QTest::addColumn<int>("trail");
    QTest::addColumn<QString>("expected");

    // Row A3 mirrors printable ASCII at trail minus 0x80, e.g. trail 0xC1 is 'A'. Letters and
    // digits expect themselves with case kept; every other position expects an empty code.
    for (int trail = 0xA1; trail <= 0xFE; ++trail) {
        const QChar ascii = QChar::fromLatin1(static_cast<char>(trail - 0x80));
        const bool alnum = ascii.isLetterOrNumber();
        QTest::addRow("%s", qPrintable(code(0xA3, static_cast<unsigned char>(trail))))
            << trail << (alnum ? QString(ascii) : QString());
    }
}

void TstImCode::fullWidthForms()
{
    QFETCH(int, trail);
    QFETCH(QString, expected);
    const QString character = fromGbk(0xA3, static_cast<unsigned char>(trail));
    QCOMPARE(character.size(), 1);
    if (!expected.isEmpty()) // full-width letters and digits sit at U+FF10..U+FF5A
        QCOMPARE(character.at(0).unicode(), char16_t(0xFEE0 + expected.at(0).unicode()));
    QCOMPARE(imCode(character), expected);
}

void TstImCode::symbolRowsHoldNoReading()
{
    // Leads A1–A9 hold only symbols, so no cell there across the table's trail range may carry a
    // reading.
    for (int lead = 0xA1; lead <= 0xA9; ++lead) {
        for (int trail = PinyinTable::kFirstTrail; trail <= PinyinTable::kLastTrail; ++trail) {
            QVERIFY2(PinyinTable::syllableNumber(static_cast<unsigned char>(lead),
                                                 static_cast<unsigned char>(trail)) == 0,
                     qPrintable(code(lead, trail)));
        }
    }
    // Outside the table every lookup is "no reading".
    QCOMPARE(PinyinTable::syllableNumber(0x80, 0xA1), 0);
    QCOMPARE(PinyinTable::syllableNumber(0xFF, 0xA1), 0);
    // These trail probes, 0x3F and 0xFF, are used with a lead from the hanzi block, whose in-range
    // trails all have readings.
    QCOMPARE(PinyinTable::syllableNumber(0xB0, 0x3F), 0);
    QCOMPARE(PinyinTable::syllableNumber(0xB0, 0xFF), 0);
}

void TstImCode::everyGb2312HanziHasReading()
{
    int hanzi = 0;
    // Walks every GB2312 hanzi position and checks three things: the table gives a valid number,
    // glibc decodes the pair to one character, and imCode yields that syllable's first letter.
    for (int lead = 0xB0; lead <= 0xF7; ++lead) {
        for (int trail = 0xA1; trail <= 0xFE; ++trail) {
            if (!isGb2312Hanzi(lead, trail))
                continue;
            ++hanzi;
            const auto l = static_cast<unsigned char>(lead);
            const auto t = static_cast<unsigned char>(trail);
            const int number = PinyinTable::syllableNumber(l, t);
            QVERIFY2(number >= 1 && number <= PinyinTable::syllableCount(), qPrintable(code(lead, trail)));
            const QString character = fromGbk(l, t);
            QVERIFY2(character.size() == 1, qPrintable(code(lead, trail)));
            // E.g. syllable "zhong" gives "Z".
            const QString expected = QString(QChar::fromLatin1(PinyinTable::syllable(number)[0])).toUpper();
            QVERIFY2(imCode(character) == expected,
                     qPrintable(code(lead, trail) + QLatin1Char(' ') + character));
        }
    }
    // 6763 proves the walk visited every GB2312 hanzi that isGb2312Hanzi admits, with none
    // skipped.
    QCOMPARE(hanzi, 6763);
}

void TstImCode::syllableList()
{
    const int count = PinyinTable::syllableCount();
    QVERIFY(count > 400);
    // Numbering starts at 1, because 0 is reserved for "no reading"; both 0 and one past the end
    // give null.
    QVERIFY(PinyinTable::syllable(0) == nullptr);
    QVERIFY(PinyinTable::syllable(count + 1) == nullptr);
    QByteArray previous;
    for (int n = 1; n <= count; ++n) {
        const QByteArray syllable(PinyinTable::syllable(n));
        QVERIFY2(syllable.size() >= 1 && syllable.size() <= 6, syllable.constData());
        for (char c : syllable)
            QVERIFY2(c >= 'a' && c <= 'z', syllable.constData());
        // QByteArray's < compares bytewise. A strict rise from each syllable to the next means the
        // list is ascending with no duplicates. The first syllable is compared with the empty
        // array, which any non-empty one exceeds.
        QVERIFY2(previous < syllable, syllable.constData()); // sorted, no repeats
        previous = syllable;
    }
    // Every stored number is a valid index.
    for (int lead = PinyinTable::kFirstLead; lead <= PinyinTable::kLastLead; ++lead) {
        for (int trail = PinyinTable::kFirstTrail; trail <= PinyinTable::kLastTrail; ++trail) {
            const int number = PinyinTable::syllableNumber(static_cast<unsigned char>(lead),
                                                           static_cast<unsigned char>(trail));
            QVERIFY2(number >= 0 && number <= count, qPrintable(code(lead, trail)));
        }
    }
}

// The tests need no application object, only the test runner's main.
QTEST_APPLESS_MAIN(TstImCode)
#include "tst_imcode.moc"
