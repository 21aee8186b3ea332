/*
 * Builds the field list from a report's input and document. There is one heading per dataset,
 * holding the columns of its rows plus every field the document already names for that dataset. A
 * variables heading follows, grouped by category and ending with fixed system entries, then a
 * functions heading when the input has any. Each leaf stores its memo text under a private item
 * role. Headings are only enabled, so they can't be selected or dragged, and they carry no text.
 * Double-clicking a leaf emits its text, and dragging packs the texts of the dragged leaves as
 * plain text.
 */
#include "ui/printing/designer/FieldTree.h"

#include <QMimeData>
#include <QRegularExpression>
#include <QSet>

namespace qv {

namespace {
// Item data role holding an entry's memo text. Headings never set it, so memoText reads it as
// empty for them.
constexpr int kTextRole = Qt::UserRole + 1;

// Every field of `dataset` named in the document's texts and expressions.
void usedFields(const print::ReportNode& n, const QString& dataset, QStringList& out)
{
    // Matches a dataset name followed by a quoted field. In [主表."BILLCODE"], capture 1 is 主表 and
    // capture 2 is BILLCODE, because the first capture stops at whitespace, brackets, parentheses,
    // dots and quotes.
    static const QRegularExpression field(QStringLiteral(R"re(([^\s<\[\(."]+)\."([^"]+)")re"));
    for (const auto& [name, value] : n.attributes()) {
        auto it = field.globalMatch(value);
        while (it.hasNext()) {
            const auto m = it.next();
            if (m.captured(1) == dataset && !out.contains(m.captured(2), Qt::CaseInsensitive))
                out << m.captured(2);
        }
        // A node bound through its DataField and DataSetName attributes names its field bare,
        // without the quoted form, so that field is added separately. Duplicates are checked
        // without regard to case, so a column already listed from the rows keeps its own spelling.
        if (name == QStringLiteral("DataField") && n.attr(QStringLiteral("DataSetName")) == dataset &&
            !value.isEmpty() && !out.contains(value, Qt::CaseInsensitive))
            out << value;
    }
    // Recurses over the whole tree, so a field used anywhere in the document is collected.
    for (const auto& c : n.children())
        usedFields(c, dataset, out);
}
} // namespace

FieldTree::FieldTree(QWidget* parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("fieldTree"));
    setHeaderLabel(QStringLiteral("数据字段与变量"));
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        const QString text = memoText(item);
        if (!text.isEmpty())
            Q_EMIT chosen(text);
    });
}

void FieldTree::load(const print::ReportInput& input, const print::ReportDocument& document)
{
    clear();
    for (const QString& dataset : {print::ReportInput::kMaster, print::ReportInput::kDetail}) {
        auto* top = new QTreeWidgetItem(this, {dataset});
        top->setFlags(Qt::ItemIsEnabled);
        QStringList fields;
        // A dataset that is missing or has no rows contributes no columns, and its heading then
        // lists only the fields the document uses.
        const db::Rows* rows = input.dataset(dataset);
        if (rows && !rows->isEmpty())
            fields = rows->first().names();
        usedFields(document.root(), dataset, fields);
        for (const QString& f : fields) {
            auto* item = new QTreeWidgetItem(top, {f});
            item->setData(0, kTextRole, QStringLiteral("[%1.\"%2\"]").arg(dataset, f));
            item->setToolTip(0, item->data(0, kTextRole).toString());
        }
        top->setExpanded(true);
    }
    auto* variables = new QTreeWidgetItem(this, {QStringLiteral("变量")});
    variables->setFlags(Qt::ItemIsEnabled);
    QHash<QString, QTreeWidgetItem*> categories;
    for (const auto& v : input.variables) {
        if (v.name.startsWith(QLatin1Char(' ')))
            continue; // a category heading
        const QString cat = v.category.trimmed().isEmpty() ? QStringLiteral("其他") : v.category.trimmed();
        // A reference into the hash: a category's heading is made for its first variable and
        // reused for the later ones.
        QTreeWidgetItem*& parent = categories[cat];
        if (!parent) {
            parent = new QTreeWidgetItem(variables, {cat});
            parent->setFlags(Qt::ItemIsEnabled);
            parent->setExpanded(true);
        }
        auto* item = new QTreeWidgetItem(parent, {v.name});
        item->setData(0, kTextRole, QStringLiteral("[%1]").arg(v.name));
        item->setToolTip(0, v.expression);
    }
    for (const auto& [label, text] : {qMakePair(QStringLiteral("页码"), QStringLiteral("[Page#]")),
                                      qMakePair(QStringLiteral("总页数"), QStringLiteral("[TotalPages#]")),
                                      qMakePair(QStringLiteral("日期"), QStringLiteral("[Date]")),
                                      qMakePair(QStringLiteral("行号"), QStringLiteral("[Line#]"))}) {
        // System entries go through the same hash, so an input category with this same name would
        // share the heading.
        QTreeWidgetItem*& parent = categories[QStringLiteral("系统变量")];
        if (!parent) {
            parent = new QTreeWidgetItem(variables, {QStringLiteral("系统变量")});
            parent->setFlags(Qt::ItemIsEnabled);
        }
        auto* item = new QTreeWidgetItem(parent, {label});
        item->setData(0, kTextRole, text);
        item->setToolTip(0, text);
    }
    variables->setExpanded(true);
    if (!input.functions.isEmpty()) {
        auto* functions = new QTreeWidgetItem(this, {QStringLiteral("函数")});
        functions->setFlags(Qt::ItemIsEnabled);
        QStringList names = input.functions.keys();
        names.sort();
        for (const QString& key : names) {
            const QString decl = input.functions.value(key).declaration;
            // The shown name is taken from the "function name" part of the declaration, matched
            // without regard to case. When there is no match, the map key is used instead.
            static const QRegularExpression nameOf(QStringLiteral(R"(function\s+(\w+))"), QRegularExpression::CaseInsensitiveOption);
            const auto m = nameOf.match(decl);
            const QString name = m.hasMatch() ? m.captured(1) : key;
            auto* item = new QTreeWidgetItem(functions, {name});
            item->setData(0, kTextRole, QStringLiteral("[%1()]").arg(name));
            item->setToolTip(0, decl);
        }
    }
}

QString FieldTree::memoText(const QTreeWidgetItem* item)
{
    return item ? item->data(0, kTextRole).toString() : QString();
}

QStringList FieldTree::mimeTypes() const
{
    return {QStringLiteral("text/plain")};
}

QMimeData* FieldTree::mimeData(const QList<QTreeWidgetItem*>& items) const
{
    QStringList texts;
    for (const auto* item : items)
        if (!memoText(item).isEmpty())
            texts << memoText(item);
    // When only headings are dragged there is no data, and no drag starts.
    if (texts.isEmpty())
        return nullptr;
    auto* data = new QMimeData;
    // Several entries are dropped as one text, joined by spaces.
    data->setText(texts.join(QLatin1Char(' ')));
    return data;
}

} // namespace qv
