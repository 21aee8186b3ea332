/*
 * Saves and restores grid column layouts as one INI file per form under GridDB in the program
 * folder, and merges a saved layout with the columns a grid has now. fileName validates the form
 * name and builds the path that both save and load use. applyRestoreRule takes whatever load
 * returned, including nothing.
 */
#include "services/layout/GridLayoutStore.h"

#include "services/session/IniFile.h"
#include "core/Error.h"

#include <QDir>

namespace qv {

namespace {

const QString kSection = QStringLiteral("DBGridParams");
const QString kCount = QStringLiteral("Count");

// Builds the per-column key names, such as Field3 or Width3.
QString indexed(const char* name, int index)
{
    return QLatin1String(name) + QString::number(index);
}

void checkFormName(const QString& formName)
{
    // A blank name, or one containing a path separator, is refused so the file stays a single name
    // inside GridDB.
    if (formName.trimmed().isEmpty() || formName.contains(QLatin1Char('/')) ||
        formName.contains(QLatin1Char('\\')))
        throw Error(QStringLiteral("无效的窗体名：%1").arg(formName));
}

QString gridFolder(const QString& programFolder)
{
    // Separators become '/' and a trailing one is added when missing: "C:\App" gives
    // "C:/App/GridDB/", while an empty folder gives the relative "GridDB/".
    QString folder = QDir::fromNativeSeparators(programFolder);
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + QStringLiteral("GridDB/");
}

} // namespace

QString GridLayoutStore::fileName(const QString& programFolder, const QString& formName)
{
    checkFormName(formName);
    return gridFolder(programFolder) + formName + QStringLiteral(".db");
}

void GridLayoutStore::save(const QString& programFolder, const QString& formName,
                           const QList<ColumnLayout>& columnsInOrder)
{
    // The name is checked before the folder is created, so an invalid name throws before anything
    // is made on disk.
    const QString path = fileName(programFolder, formName);
    if (!QDir().mkpath(gridFolder(programFolder)))
        throw Error(QStringLiteral("无法创建目录 %1").arg(gridFolder(programFolder)), Error::Kind::Io);
    IniFile ini;
    // Loading keeps the file's other sections; its result is not checked, so saving goes on when
    // the file cannot be loaded.
    ini.load(path);
    // Clearing the section drops keys left from a longer earlier layout, such as Field4 after
    // saving 5 columns and then 3.
    ini.removeSection(kSection);
    ini.setValue(kSection, kCount, QString::number(columnsInOrder.size()));
    for (int i = 0; i < columnsInOrder.size(); ++i) {
        const ColumnLayout& column = columnsInOrder[i];
        ini.setValue(kSection, indexed("Field", i), column.field);
        ini.setValue(kSection, indexed("Width", i), QString::number(column.width));
        ini.setValue(kSection, indexed("Visible", i),
                     column.visible ? QStringLiteral("1") : QStringLiteral("0"));
    }
    ini.save();
}

std::optional<QList<ColumnLayout>> GridLayoutStore::load(const QString& programFolder,
                                                         const QString& formName)
{
    IniFile ini;
    if (!ini.load(fileName(programFolder, formName)) || !ini.hasSection(kSection))
        return std::nullopt;
    const int count = ini.intValue(kSection, kCount, 0);
    QList<ColumnLayout> columns;
    // An index without a Field key is skipped, not renumbered; a missing Width falls back to 100
    // and a missing Visible counts as visible.
    for (int i = 0; i < count; ++i) {
        ColumnLayout column;
        column.field = ini.value(kSection, indexed("Field", i));
        if (column.field.isEmpty())
            continue;
        column.width = ini.intValue(kSection, indexed("Width", i), kDefaultWidth);
        column.visible = ini.intValue(kSection, indexed("Visible", i), 1) != 0;
        columns.append(column);
    }
    if (columns.isEmpty())
        return std::nullopt;
    return columns;
}

QList<ColumnLayout> GridLayoutStore::applyRestoreRule(QList<ColumnLayout> current,
                                                      std::optional<QList<ColumnLayout>> saved)
{
    if (!saved) {
        for (ColumnLayout& column : current)
            column.width = kDefaultWidth;
        return current;
    }
    QList<ColumnLayout> result;
    result.reserve(current.size());
    for (const ColumnLayout& stored : *saved) {
        // takeAt removes the matched column, so a field saved twice is placed only once, and a
        // saved field the grid lacks is dropped. Example: current A, B, C and saved c (50), a
        // (900) give C (50), A (900), then B; the cap below turns 900 into 100.
        for (qsizetype i = 0; i < current.size(); ++i) {
            if (current[i].field.compare(stored.field, Qt::CaseInsensitive) != 0)
                continue;
            ColumnLayout column = current.takeAt(i);
            column.width = stored.width;
            column.visible = stored.visible;
            result.append(column);
            break;
        }
    }
    result.append(current); // columns the file does not know, in their current order
    for (ColumnLayout& column : result) {
        if (column.width > kMaxWidth)
            column.width = kDefaultWidth;
    }
    return result;
}

} // namespace qv
