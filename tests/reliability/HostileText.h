#pragma once

#include <QList>
#include <QString>

namespace qvtest {

// Text that a user, a pasted cell or a script may put into any text field or search box: SQL that must stay
// text, characters outside the everyday range and lengths beyond the widest column (1000 characters).
struct HostileText
{
    const char* tag;
    QString text;
    bool tooLong = false; // longer than any column: refused with a clear message
};

inline QList<HostileText> hostileTexts()
{
    QString nul = QStringLiteral("前");
    nul += QChar(0);
    nul += QStringLiteral("后");
    QString lone = QStringLiteral("孤");
    lone += QChar(0xD800);
    lone += QStringLiteral("字");
    return {
        {"sql drop", QStringLiteral("'; DROP TABLE ZLSPINFO; --")},
        {"sql or", QStringLiteral("' OR '1'='1")},
        {"sql quotes", QStringLiteral("\" OR \"\"=\" '' ''' \\' ")},
        {"sql statement", QStringLiteral("x'); DELETE FROM STOCKINFO; UPDATE ZLUSERINFO SET USERPASSWORD='1'; --")},
        {"sql comment", QStringLiteral("a'/* */||'b")},
        {"like wildcards", QStringLiteral("100%_off\\[x]")},
        {"tab inside", QStringLiteral("品\t名")},
        {"line breaks", QStringLiteral("第一行\r\n第二行\n第三行\r末")},
        {"nul inside", nul},
        {"controls", QStringLiteral("\x01\x07\x1b[31m红\x7f")},
        {"mixed scripts", QStringLiteral("苹果 Яблоко تفاحة Ἀθηνᾶ 사과")},
        {"rtl marks", QStringLiteral("abc\u200F\u202Edef\u200E\u2066g")},
        {"emoji", QStringLiteral("🍎苹果😀👨‍👩‍👧")},
        {"lone surrogate", lone},
        {"blanks around", QStringLiteral("  两边空格  ")},
        {"column width", QString(1000, QLatin1Char('x'))},
        {"beyond width", QString(1001, QChar(0x957F)), true},
    };
}

// What a text becomes when it is kept: surrounding blanks trimmed, and carried as UTF-8 (a lone surrogate
// cannot be, and becomes U+FFFD).
inline QString storedForm(const QString& text)
{
    return QString::fromUtf8(text.trimmed().toUtf8());
}

// False for text the account sets cannot keep (characters beyond the Basic Multilingual Plane, lone
// surrogates): such text is refused wherever it goes, in a search as in a save.
inline bool storable(const QString& text)
{
    for (const QChar c : text)
        if (c.isSurrogate())
            return false;
    return true;
}

// A refusal the user can act on: the program's own Chinese words, not the database driver's text.
inline bool clearMessage(const QString& message)
{
    bool chinese = false;
    for (const QChar c : message)
        chinese = chinese || (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF);
    return chinese && !message.contains(QLatin1String("SQL")) && !message.contains(QLatin1String("exception"));
}

} // namespace qvtest
