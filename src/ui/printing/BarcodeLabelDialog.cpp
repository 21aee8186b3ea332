/*
 * Keeps a product grid and a parallel list of label rows for printing barcode labels. Products
 * chosen in the picker are turned into label rows by PrintData::labelRow, and products it returns
 * nothing for are skipped. Each label row adds one grid row and one entry in m_rows, so grid row r
 * always matches m_rows[r]. At print time, labelList merges the edited cells back into those rows
 * and printRows expands them to one row per label. printClicked then hands the rows to a
 * TemplateManagerDialog, which shows the templates of kind btBarCodeBySn.
 */
#include "ui/printing/BarcodeLabelDialog.h"

#include "core/Messenger.h"
#include "services/printing/PrintData.h"
#include "services/session/Session.h"
#include "ui/basedata/ProductPickerDialog.h"
#include "ui/dialogs/ErrorReport.h"
#include "ui/printing/TemplateManagerDialog.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

namespace qv {

namespace {
// Grid columns: label field and default caption; the product's own field names the user caption.
struct Column
{
    const char* field;
    const char* productField;
    const char* caption;
};
// The order of this table fixes the grid's column indexes: labelList relies on index 8
// (SpPrintQty) being the count and index 7 (SpOutPrice) being the price. SpPrintQty has no product
// field because the count is typed by the user.
const Column kColumns[] = {{"SpCode", "SPCODE", "商品编码"}, {"SpName", "SPNAME", "商品名称"},
                           {"SpKg", "SPKG", "规格型号"},     {"SpPinPai", "SPPINPAI", "品牌名称"},
                           {"SpColor", "SPCOLOR", "颜色"},   {"SpDW", "SPDW", "计量单位"},
                           {"SpSN", "SPSN", "条形码"},       {"SpOutPrice", "SPOUTPRICE", "送货单价"},
                           {"SpPrintQty", "", "打印份数"},   {"SpNote", "SPNOTE", "备注说明"}};
} // namespace

BarcodeLabelDialog::BarcodeLabelDialog(Session& session, Messenger& messenger, QWidget* parent)
    : QDialog(parent), m_session(session), m_messenger(messenger)
{
    setObjectName(QStringLiteral("frmPrintBarCode"));
    setWindowTitle(QStringLiteral("打印条码标签"));
    resize(900, 520);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    // Each toolbar button runs its work through guarded with no prefix, so an exception from
    // adding, clearing or printing becomes a message instead of leaving the slot.
    auto button = [&](const char* name, const QString& text, std::function<void()> work) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setMinimumHeight(30);
        connect(b, &QPushButton::clicked, this, [this, work] { guarded(m_messenger, QString(), work); });
        bar->addWidget(b);
    };
    button("btnAdd", QStringLiteral("添加商品(&A)"), [this] { addProducts(pickProducts()); });
    button("btnClear", QStringLiteral("清空商品(&C)"), [this] { clearProducts(); });
    button("btnPrint", QStringLiteral("打印条码(&P)"), [this] { printClicked(); });
    button("btnClose", QStringLiteral("关闭(&E)"), [this] { reject(); });
    bar->addStretch(1);
    layout->addLayout(bar);
    auto* note = new QLabel(QStringLiteral("说明：先点击添加商品，然后再点击打印条码按钮进行打印"), this);
    note->setObjectName(QStringLiteral("lbNote"));
    layout->addWidget(note);

    m_grid = new QTableWidget(0, int(std::size(kColumns)), this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    // the user's captions of ZLSPINFO replace the defaults
    QStringList fields, captions;
    for (const Column& c : kColumns) {
        // The caption lookup goes by the product field where there is one, and by the label field
        // otherwise. For example, column 0 is looked up as SPCODE, while column 8 keeps SpPrintQty
        // because its productField is empty.
        fields << QString::fromLatin1(*c.productField ? c.productField : c.field);
        captions << QString::fromUtf8(c.caption);
    }
    FieldCaptions::Filter filter;
    filter.table = QStringLiteral("ZLSPINFO");
    // applyTo gets the default captions in the same order as the fields. The header labels
    // therefore stay aligned with kColumns, whichever captions are replaced.
    m_grid->setHorizontalHeaderLabels(m_session.fieldCaptions().applyTo(fields, captions, filter));
    m_grid->verticalHeader()->hide();
    layout->addWidget(m_grid, 1);
}

int BarcodeLabelDialog::addProducts(const db::Rows& products)
{
    int added = 0;
    for (const db::Row& p : products) {
        const auto label = print::PrintData::labelRow(p);
        // A product for which labelRow returns nothing adds no grid row and no m_rows entry, so
        // the two lists stay in step and the returned count covers only rows actually added.
        if (!label)
            continue;
        const int r = m_grid->rowCount();
        m_grid->insertRow(r);
        for (int c = 0; c < int(std::size(kColumns)); ++c) {
            const db::Value& v = label->value(QString::fromLatin1(kColumns[c].field));
            // A null value shows as an empty cell. A Scaled value is formatted as a decimal with
            // an empty format string. Every other kind of value shows as its text.
            auto* item = new QTableWidgetItem(v.isNull() ? QString()
                                              : std::holds_alternative<db::Scaled>(v.storage())
                                                  ? v.toDecimal().format(QString())
                                                  : v.toText());
            m_grid->setItem(r, c, item);
        }
        // This append must stay paired with insertRow above, because labelList reads m_rows[r]
        // together with grid row r.
        m_rows << *label;
        ++added;
    }
    return added;
}

void BarcodeLabelDialog::clearProducts()
{
    m_grid->setRowCount(0);
    m_rows.clear();
}

db::Rows BarcodeLabelDialog::labelList() const
{
    // the grid is editable: the count comes from what was typed (empty or not a number: no label)
    const int qtyColumn = 8;
    db::Rows out;
    // The loop stops at whichever is shorter, the grid or m_rows, so a row present in only one of
    // them is never read.
    for (int r = 0; r < m_rows.size() && r < m_grid->rowCount(); ++r) {
        const QTableWidgetItem* item = m_grid->item(r, qtyColumn);
        bool ok = false;
        // Worked example: " 12 " gives 12 labels, "-3" is clamped to 0 in the next line, and
        // "abc", an empty cell or a missing item gives 0 because ok stays false.
        const qint64 n = item ? item->text().trimmed().toLongLong(&ok) : 0;
        db::Row row = print::PrintData::withCount(m_rows[r], ok ? std::max<qint64>(n, 0) : 0);
        QList<db::Value> values = row.values();
        for (int c = 0; c < int(std::size(kColumns)); ++c) {
            if (c == qtyColumn || c == 7) // the count above; the price stays the exact product price
                continue;
            // Every other edited cell overwrites the label row's value as plain text. This assumes
            // the row from labelRow has every field listed in kColumns. The row is then rebuilt
            // with its own copy of the names.
            if (const QTableWidgetItem* cell = m_grid->item(r, c))
                values[row.indexOf(QString::fromLatin1(kColumns[c].field))] = cell->text();
        }
        out << db::Row(std::make_shared<const QStringList>(row.names()), values);
    }
    return out;
}

db::Rows BarcodeLabelDialog::printRows() const
{
    return print::PrintData::labelRows(labelList());
}

void BarcodeLabelDialog::printClicked()
{
    // The check uses m_rows rather than the grid, so the warning appears whenever no label row has
    // been added or the list was cleared.
    if (m_rows.isEmpty()) {
        m_messenger.warning(kNothing, QStringLiteral("系统警告"));
        return;
    }
    const db::Rows labels = printRows();
    TemplateManagerDialog manager(m_session, m_messenger, this);
    showManager(manager, labels);
}

db::Rows BarcodeLabelDialog::pickProducts()
{
    ProductPickerDialog picker(m_session, m_messenger, QString(), this);
    // When the picker is cancelled, an empty list is returned and addProducts adds nothing.
    if (!picker.ShowSpInfo(QString()))
        return {};
    return picker.chosenRows();
}

void BarcodeLabelDialog::showManager(TemplateManagerDialog& manager, const db::Rows& labels)
{
    // The rows are set before ShowReport, so the manager can bind them as both master and detail
    // for this kind.
    manager.setReportRows(labels);
    manager.ShowReport(print::PrintKind::btBarCodeBySn, QString());
}

} // namespace qv
