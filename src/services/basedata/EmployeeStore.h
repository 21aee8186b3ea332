#pragma once

#include "data/Connection.h"
#include "services/basedata/BaseDataQuery.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace qv {

// One row of ZLEMPLOYEE. The class is the employee's department.
struct Employee
{
    QString code;  // EMPCODE
    QString name;  // EMPNAME
    QString sex;   // EMPSEX: "男性" or "女性"
    QString phone; // EMPPHONE
    QString addr;  // EMPADDR
    QString note;  // EMPNOTE
    std::optional<qint64> classId;
    QDate inDate;          // EMPINDATE
    bool inService = true; // EMPSTATE: "在职" true, "离职" false
    QString imCode;
    QString inputDate;
    QString lastDate;
    QString operMan;
};

struct EmployeeFilter
{
    QString field; // one of searchFields(); empty: no search
    QString value;
    bool exact = false;
    std::optional<qint64> classId; // nullopt or 0: every department
    bool onlyInService = false;    // what the employee picker offers
};

struct EmployeePage
{
    QList<Employee> rows;
    bool more = false;
};

// Storage rules of the employee list and dialog. Bills and warehouses name employees by text, so neither
// a deletion nor a change of number or name touches anything but ZLEMPLOYEE. Refusals are thrown as
// qv::Error (kind Invalid) carrying the message to show.
class EmployeeStore
{
public:
    static inline const QString kCodeBlank = QStringLiteral("工号不能为空。");
    static inline const QString kNameBlank = QStringLiteral("姓名不能为空。");
    static inline const QString kSexBlank = QStringLiteral("请选择性别。");
    static inline const QString kClassBlank = QStringLiteral("请选择所属部门。"); // the field reads 所属部门
    static inline const QString kClassMissing = QStringLiteral("所属分类不存在，请重新选择。");
    static inline const QString kCodeTaken = QStringLiteral("系统已存在相同的工号。");
    static inline const QString kCodeTakenOnEdit = QStringLiteral("系统已存在相同工号，请重新输入。");
    static inline const QString kNotFound = QStringLiteral("员工资料不存在。");

    // EMPCODE, EMPNAME, EMPSEX, EMPPHONE, EMPADDR, EMPSTATE, IMCODE, EMPNOTE
    static const QStringList& searchFields();
    // The table as the list page shows it: search fields, key, in-use column, order.
    static const BaseDataQuery::ListTable& listTable();

    explicit EmployeeStore(db::Connection& con) : m_con(con) {}

    // The rules of an employee, in the dialog's order: number (not for one numbered automatically), name,
    // sex, department named and existing, then a number no other employee has (a new one, or a changed
    // number on an edit from `oldCode`). A refusal is qv::Error (Invalid) naming its field: "code",
    // "name", "sex" or "class". The dialog and add()/update() both check here.
    void check(const Employee& e, const std::optional<QString>& oldCode, bool autoCode = false);

    // Inserts with trimmed texts, the quick code of the name, dates now and OPERMAN. With `autoCode` the
    // number is the next automatic code ("E…"), taken at the insert.
    Employee add(const Employee& e, const QString& operatorName, bool autoCode = false);
    // Rewrites the row found by `oldCode`, number included; a number that another employee has is
    // refused with kCodeTakenOnEdit.
    Employee update(const QString& oldCode, const Employee& e, const QString& operatorName);
    std::optional<Employee> find(const QString& code);
    void remove(const QString& code); // no use check
    int regenerateQuickCodes(const QStringList& codes);

    EmployeePage list(const EmployeeFilter& filter, int pageIndex, int pageSize); // ordered by EMPCODE

private:
    db::Connection& m_con;
};

} // namespace qv
