#pragma once

#include "core/Decimal.h"
#include "data/Connection.h"
#include "services/basedata/BaseDataQuery.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace qv {

// One row of ZLCUSTOM: a customer or a supplier.
struct Partner
{
    QString code;    // CUSCODE
    QString name;    // CUSNAME
    QString contact; // CUSMAN
    QString phone;   // CUSPHONE
    QString addr;    // CUSADDR
    QString fax;     // CUSFAX
    QString email;   // CUSEMAIL
    QString url;     // CUSURL
    QString bank;    // CUSBANK
    QString accNo;   // CUSACCNO
    QString taxNo;   // CUSTAXNO
    QString note;    // CUSNOTE
    std::optional<qint64> classId;
    bool inUse = true; // CUSSTATE
    QString imCode;
    Decimal ysMoney;
    Decimal yfMoney;
    QString inputDate;
    QString lastDate;
    QString operMan;
};

struct PartnerFilter
{
    QString field; // one of searchFields(); empty: no search
    QString value;
    bool exact = false;
    std::optional<qint64> classId; // nullopt or 0: every class
};

struct PartnerPage
{
    QList<Partner> rows;
    bool more = false;
};

// Storage rules of the partner list and dialog. Refusals are thrown as qv::Error (kind Invalid) carrying
// the message to show.
class PartnerStore
{
public:
    static inline const QString kCodeBlank = QStringLiteral("编码不能为空。");
    static inline const QString kNameBlank = QStringLiteral("名称不能为空。");
    static inline const QString kClassBlank = QStringLiteral("所属分类不能为空。");
    static inline const QString kClassMissing = QStringLiteral("所属分类不存在，请重新选择。");
    static inline const QString kCodeTaken = QStringLiteral("系统已存在相同的编码，请重新录入。");
    static inline const QString kInUse =
        QStringLiteral("该往来单位已经开始使用，不能删除，如不使用请修改为停用状态。");
    static inline const QString kNewCodeTaken = QStringLiteral("系统已存在该编码，请输入另一个。");
    static inline const QString kNotFound = QStringLiteral("往来单位资料不存在。");

    static const QStringList& searchFields(); // CUSCODE, CUSNAME, CUSMAN, … , IMCODE, CUSNOTE
    // The table as the list page shows it: search fields, key, in-use column, order.
    static const BaseDataQuery::ListTable& listTable();

    explicit PartnerStore(db::Connection& con) : m_con(con) {}

    // Inserts with trimmed texts, the quick code of the name, YSMONEY and YFMONEY 0, dates now and
    // OPERMAN. With `autoCode` the code is the next automatic code ("K…"), taken at the insert.
    // The rules of a partner, in the dialog's order: a number (a new one not numbered automatically), a
    // name, a class named and existing, then a new number no other partner has. A refusal is qv::Error
    // (Invalid) naming its field: "code", "name" or "class". The dialog and add()/update() both check here.
    void check(const Partner& p, bool isNew, bool autoCode = false);
    Partner add(const Partner& p, const QString& operatorName, bool autoCode = false);
    // Changes every column but the code, INPUTDATE, YSMONEY and YFMONEY. Bills keep their copies.
    Partner update(const Partner& p, const QString& operatorName);
    std::optional<Partner> find(const QString& code);

    bool isInUse(const QString& code); // named on any stock-in or stock-out bill
    void remove(const QString& code);  // refuses with kInUse

    // Renames the code on BUSBILL and ZLCUSTOM in one transaction (all or nothing). A blank new code
    // does nothing and returns false.
    bool renameCode(const QString& oldCode, const QString& newCode, const QString& operatorName);
    int regenerateQuickCodes(const QStringList& codes); // one transaction; returns the rows changed

    PartnerPage list(const PartnerFilter& filter, int pageIndex, int pageSize); // ordered by CUSCODE

private:
    db::Connection& m_con;
};

} // namespace qv
