/*
 * Reads and writes the template manager's settings in the SysSet section of the program folder's
 * settings file. load starts from the struct's defaults and returns them unchanged when the file
 * cannot be loaded. Each save writes a single key.
 */
#include "services/printing/PrintSettings.h"

#include "services/session/IniFile.h"
#include "services/session/Settings.h"

namespace qv::print {

PrintSettings PrintSettings::load(const QString& programFolder)
{
    PrintSettings s;
    IniFile ini;
    if (!ini.load(Settings::fileName(programFolder)))
        return s;
    const QString section = QStringLiteral("SysSet");
    s.printer = ini.value(section, QStringLiteral("Printer"), kNoPrinter);
    // Only a stored 1 reads as 1; any other number, such as 2, reads as 0, so both fields stay 0
    // or 1.
    s.printfclosefrm = ini.intValue(section, QStringLiteral("printfClosefrm"), 0) == 1 ? 1 : 0;
    s.reportsstate = ini.intValue(section, QStringLiteral("reportsstate"), 0) == 1 ? 1 : 0;
    return s;
}

void PrintSettings::savePrinter(const QString& programFolder, const QString& printer)
{
    Settings::writeValue(programFolder, QStringLiteral("SysSet"), QStringLiteral("Printer"),
                         printer.trimmed());
}

void PrintSettings::saveCloseAfterPrint(const QString& programFolder, int keepOpen)
{
    // Any nonzero argument is written as 1, the only value load treats as set.
    Settings::writeValue(programFolder, QStringLiteral("SysSet"), QStringLiteral("printfClosefrm"),
                         QString::number(keepOpen ? 1 : 0));
}

void PrintSettings::saveShowHidden(const QString& programFolder, int showHidden)
{
    Settings::writeValue(programFolder, QStringLiteral("SysSet"), QStringLiteral("reportsstate"),
                         QString::number(showHidden ? 1 : 0));
}

} // namespace qv::print
