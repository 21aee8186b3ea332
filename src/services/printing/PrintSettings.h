#pragma once

#include <QString>

namespace qv::print {

// The template manager's settings in SysSet.ini, section SysSet: the printer last chosen, whether the
// manager stays open after printing, and whether hidden templates are listed.
struct PrintSettings
{
    static inline const QString kNoPrinter = QStringLiteral("请选择打印机");
    QString printer = kNoPrinter; // "Printer"
    int printfclosefrm = 0;       // "printfClosefrm": 1 keeps the manager open
    int reportsstate = 0;         // "reportsstate": 1 lists hidden templates too

    static PrintSettings load(const QString& programFolder);
    static void savePrinter(const QString& programFolder, const QString& printer);
    static void saveCloseAfterPrint(const QString& programFolder, int keepOpen);
    static void saveShowHidden(const QString& programFolder, int showHidden);
};

} // namespace qv::print
