#pragma once

#include "data/Connection.h"
#include "services/printing/PrintKind.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace qv::print {

// One row of the template list.
struct TemplateEntry
{
    QString name;
    bool visible = true;
    int orderNo = 0;
    int type = 0;
};

// The print templates kept in REPORTS: the list per kind, the documents, and the manager's changes.
// Names are unique over the whole table; lookups by name ignore the kind. Every value is a parameter.
class TemplateStore
{
public:
    explicit TemplateStore(db::Connection& con) : m_con(con) {}

    // The list query of the manager: "select reportname, isvisible, orderno, type from Reports" with
    // " WHERE  1=1 " or " WHERE  ISVISIBLE=TRUE " and the kind, by ORDERNO and then name: the first
    // visible one is the one printed. all() lists the kinds in the same order.
    QList<TemplateEntry> list(int type, bool showHidden);
    QList<TemplateEntry> all();
    bool exists(const QString& name);
    // The stored document of a template; throws qv::Error (NotFound) when there is no such template.
    QByteArray document(const QString& name);
    // The design run's write-back.
    void saveDocument(const QString& name, const QByteArray& document);
    // Adds a template after checking that the document is one the engine reads and that the name is free
    // (throws qv::Error: Invalid for an empty name or a taken one, Parse for a document it refuses).
    // Without an order number the template goes after the kind's others, so the one printed so far stays
    // the default until the user changes the order. Returns the reader's note on the document's encoding
    // (empty when it was read as it declares).
    QString insert(const QString& name, int type, const QByteArray& document,
                   std::optional<int> orderNo = std::nullopt, bool visible = true);
    void remove(const QString& name, int type);
    void setOrder(const QString& name, int orderNo);
    void rename(const QString& name, const QString& newName);
    void setVisible(const QString& name, bool visible);

    static inline const QString kExists = QStringLiteral("已存在该格式名称，请重新输入另外一个名称。");

private:
    db::Connection& m_con;
};

} // namespace qv::print
