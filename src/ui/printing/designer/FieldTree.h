#pragma once

#include "services/printing/ReportDocument.h"
#include "services/printing/ReportInput.h"

#include <QTreeWidget>

namespace qv {

// What a template can show: the fields of "主表" and "从表", the variables by category and the
// functions. Each entry carries the memo text that shows it ("[主表.\"BILLCODE\"]", "[CompanyName]");
// entries are dragged onto the canvas or double-clicked into the selected memo.
class FieldTree : public QTreeWidget
{
    Q_OBJECT
public:
    explicit FieldTree(QWidget* parent = nullptr);

    // Fields are the columns of the datasets' rows and the fields the document already uses.
    void load(const print::ReportInput& input, const print::ReportDocument& document);
    // The memo text of an entry (empty for a heading).
    static QString memoText(const QTreeWidgetItem* item);

Q_SIGNALS:
    void chosen(const QString& memoText);

protected:
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override;
    QStringList mimeTypes() const override;
};

} // namespace qv
