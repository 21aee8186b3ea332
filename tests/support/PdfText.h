#pragma once

#include <QHash>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace qvtest {

// The text of a PDF's pages as pdftotext reads it, folded for comparison: the CJK fonts share one glyph
// between an ideograph and its radical (水 and ⽔, 角 and ⻆), and pdftotext may answer the radical; blanks
// are kept unless `squeezed`. A pdftotext that cannot run gives one page saying so, so checks fail.
inline QString foldCjk(QString s)
{
    s = s.normalized(QString::NormalizationForm_KC); // Kangxi radicals and full-width forms
    static const QHash<QChar, QChar> supplement{
        {QChar(0x2E84), QChar(0x4E59)}, {QChar(0x2E8C), QChar(0x5C0F)}, {QChar(0x2E97), QChar(0x5FC3)},
        {QChar(0x2EA3), QChar(0x706B)}, {QChar(0x2EAA), QChar(0x758B)}, {QChar(0x2EAE), QChar(0x7AF9)},
        {QChar(0x2EB2), QChar(0x7F51)}, {QChar(0x2EB9), QChar(0x8001)}, {QChar(0x2EBC), QChar(0x8089)},
        {QChar(0x2EC4), QChar(0x897F)}, {QChar(0x2EC5), QChar(0x89C1)}, {QChar(0x2EC6), QChar(0x89D2)},
        {QChar(0x2EC8), QChar(0x8BA0)}, {QChar(0x2ECB), QChar(0x8F66)}, {QChar(0x2ED4), QChar(0x95E8)},
        {QChar(0x2ED8), QChar(0x9752)}, {QChar(0x2EDA), QChar(0x9875)}, {QChar(0x2EDB), QChar(0x98CE)},
        {QChar(0x2EDD), QChar(0x98DF)}, {QChar(0x2EE2), QChar(0x9A6C)}, {QChar(0x2EE5), QChar(0x9C7C)},
        {QChar(0x2EE9), QChar(0x9EC4)}, {QChar(0x2EEC), QChar(0x9F50)}, {QChar(0x2EEE), QChar(0x9F7F)},
        {QChar(0x2EF0), QChar(0x9F99)}, {QChar(0x2EF3), QChar(0x9F9F)}, {QChar(0x2E8F), QChar(0x5C23)},
        {QChar(0x6236), QChar(0x6237)}}; // 戶 and 户 share a glyph as well
    for (QChar& c : s) {
        const auto it = supplement.constFind(c);
        if (it != supplement.cend())
            c = *it;
    }
    return s;
}

inline QString squeezed(const QString& text)
{
    QString s = foldCjk(text);
    s.remove(QLatin1Char(' '));
    return s;
}

inline QStringList pdfPages(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {QStringLiteral("<pdftotext failed on %1>").arg(pdf)};
    QStringList pages = foldCjk(QString::fromUtf8(p.readAllStandardOutput())).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

} // namespace qvtest
