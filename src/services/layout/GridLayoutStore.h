#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace qv {

// Saved column layouts of the list grids: one INI-style file per form,
// <program folder>/GridDB/<form name>.db, section [DBGridParams]:
//   Count=<number of columns>
//   Field<i>=<field name>, Width<i>=<pixels>, Visible<i>=<0|1>   for i = 0 .. Count-1 in display order
class GridLayoutStore
{
public:
    struct ColumnLayout
    {
        QString field;
        int width = 100;
        bool visible = true;
        bool operator==(const ColumnLayout&) const = default;
    };

    static QString fileName(const QString& programFolder, const QString& formName);

    // Replaces the form's saved layout; creates GridDB/ when missing. Throws qv::Error (Io).
    static void save(const QString& programFolder, const QString& formName,
                     const QList<ColumnLayout>& columnsInOrder);
    // The saved layout, or nothing when the form has none (no file, no section, no readable column).
    static std::optional<QList<ColumnLayout>> load(const QString& programFolder, const QString& formName);

    // The layout a grid shows when its form opens. Without a saved layout every column gets width 100.
    // With one, the saved order, widths and visibility apply to the columns it knows (matched by field
    // name without regard to case); the other columns follow in their current order with their current
    // width. Finally every width above 800 becomes 100.
    static QList<ColumnLayout> applyRestoreRule(QList<ColumnLayout> current,
                                                std::optional<QList<ColumnLayout>> saved);

    static constexpr int kDefaultWidth = 100;
    static constexpr int kMaxWidth = 800;
};

using ColumnLayout = GridLayoutStore::ColumnLayout;

} // namespace qv
