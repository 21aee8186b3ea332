#pragma once

#include "data/Connection.h"

#include <QList>
#include <QString>

namespace qv {

// One entry of a lookup list (ZLTYPE): colours, brands, models, units, settlement methods,
// stock-in and stock-out types, told apart by TYPE.
struct LookupEntry
{
    qint64 id = 0;
    QString name; // TYPENAME
    int kind = 0; // TYPE
};

// The lookup lists. Products and bills store an entry's text, not its id, so renaming or deleting an
// entry changes nothing else. The lists themselves allow the same text twice; contains() lets a caller
// that wants to refuse a duplicate ask first.
class LookupStore
{
public:
    static inline const QString kNameBlank = QStringLiteral("名称不能为空。");
    static inline const QString kNotFound = QStringLiteral("该项目不存在。");

    // The window title of a kind ("商品颜色管理" for 1, …); empty for an unknown kind.
    static QString title(int kind);

    explicit LookupStore(db::Connection& con) : m_con(con) {}

    QList<LookupEntry> list(int kind);              // in ID order
    bool contains(int kind, const QString& name);   // compares the trimmed text
    LookupEntry add(int kind, const QString& name); // the database assigns the id
    void rename(qint64 id, const QString& name);
    void remove(qint64 id);

private:
    db::Connection& m_con;
};

} // namespace qv
