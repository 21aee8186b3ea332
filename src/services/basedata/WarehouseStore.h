#pragma once

#include "data/Connection.h"
#include "services/basedata/BaseDataQuery.h"

#include <QList>
#include <QString>
#include <optional>

namespace qv {

// One row of ZLCKINFO. The name is the warehouse's key: bills and stock rows refer to it by text.
struct Warehouse
{
    QString name;      // CKNAME
    QString addr;      // ADDR
    QString keeper;    // CKMAN
    QString phone;     // CKPHONE
    QString note;      // CKNOTE
    bool inUse = true; // CKSTATE
    QString inputDate;
    QString lastDate;
    QString operMan;
};

// Storage rules of the warehouse list and dialog. The default warehouse (DefaultCK) is a setting the
// caller owns: the calls that affect it take the current value and return what it must become.
// Refusals are thrown as qv::Error (kind Invalid) carrying the message to show.
class WarehouseStore
{
public:
    static inline const QString kNameBlank = QStringLiteral("仓库名称不能为空。");
    static inline const QString kKeeperBlank = QStringLiteral("仓管员不能为空。");
    static inline const QString kNameTaken = QStringLiteral("已存在该仓库名称，请重新输入一个。");
    static inline const QString kInUse = QStringLiteral("该仓库已使用，不能删除");
    static inline const QString kNewNameTaken = QStringLiteral("系统已存在该名称，请输入另一个。");
    static inline const QString kNotFound = QStringLiteral("仓库资料不存在。");

    explicit WarehouseStore(db::Connection& con) : m_con(con) {}

    // The table as the list page shows it: keyed by name, no search, the database's order.
    static const BaseDataQuery::ListTable& listTable();

    QList<Warehouse> list(); // every warehouse, ordered by name
    std::optional<Warehouse> find(const QString& name);

    // Inserts with trimmed texts, INPUTDATE/LASTDATE now and OPERMAN; returns the stored row.
    Warehouse add(const Warehouse& w, const QString& operatorName);
    // Changes every column but the name and INPUTDATE.
    Warehouse update(const Warehouse& w, const QString& operatorName);

    // True when the name appears on a stock-in/out or stock-count bill, on either side of a transfer or in
    // a stock row.
    bool isInUse(const QString& name);
    // Deletes an unused warehouse; returns the default warehouse afterwards (emptied when it was this one).
    QString remove(const QString& name, const QString& currentDefault);

    // Renames the warehouse on BUSBILL, PDBILL, DBBILL (INCK and OUTCK), STOCKINFO and ZLCKINFO in one
    // transaction (all or nothing). Returns the default warehouse afterwards (the new name when it was the
    // old one). A blank new name does nothing and returns the default unchanged.
    QString rename(const QString& oldName, const QString& newName, const QString& currentDefault);

private:
    db::Connection& m_con;
};

} // namespace qv
