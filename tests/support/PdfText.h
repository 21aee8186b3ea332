#pragma once

#include <QHash>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace qvtest {

// The text of a PDF's pages as pdftotext reads it, with full-width ASCII forms folded to ASCII for
// comparison and nothing else: a radical or a traditional form read back in place of a printed character
// (⾦ for 金, ⼾ for 户) is a fault the checks must see. Blanks are kept unless `squeezed`. A pdftotext that
// cannot run gives one page saying so, so checks fail.
inline QString foldCjk(QString s)
{
    for (QChar& c : s) {
        if (c.unicode() >= 0xFF01 && c.unicode() <= 0xFF5E)
            c = QChar(char16_t(c.unicode() - 0xFEE0));
        else if (c.unicode() == 0x3000)
            c = QLatin1Char(' ');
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
