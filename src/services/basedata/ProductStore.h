#pragma once

#include "core/Decimal.h"
#include "data/Connection.h"
#include "services/basedata/BaseDataQuery.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace qv {

// One row of ZLSPINFO as the product list and dialog use it.
struct Product
{
    QString code;
    QString name;
    QString barcode; // SPSN
    QString model;   // SPKG
    QString brand;   // SPPINPAI
    QString color;   // SPCOLOR
    QString unit;    // SPDW
    QString note;    // SPNOTE
    std::optional<qint64> classId;
    Decimal inPrice;   // SPINPRICE
    Decimal outPrice;  // SPOUTPRICE
    Decimal high;      // SPHI
    Decimal low;       // SPLOW
    bool inUse = true; // SPSTATE
    QString imCode;    // filled by the store from the name
    QString inputDate;
    QString lastDate;
    QString operMan;
};

// Which products a list page shows: an optional search on one search field ("contains" or "equals"),
// an optional class with all classes below it, and optionally only products in use.
struct ProductFilter
{
    QString field; // one of searchFields(); empty: no search
    QString value;
    bool exact = false;
    std::optional<qint64> classId; // nullopt or 0: every class
    bool onlyInUse = false;
};

struct ProductPage
{
    QList<Product> rows;
    bool more = false; // rows exist beyond this page
};

// Storage rules of the product list and dialog: checks before saving, use check before deleting, code
// renames through every bill line and stock row, quick codes and the batch changes of the list. It never
// talks to the user: refusals are thrown as qv::Error (kind Invalid) carrying the message to show.
class ProductStore
{
public:
    static inline const QString kCodeBlank = QStringLiteral("商品编码不能为空。");
    static inline const QString kNameBlank = QStringLiteral("商品名称不能为空。");
    static inline const QString kClassBlank = QStringLiteral("该商品所属类别不能为空。");
    static inline const QString kClassMissing = QStringLiteral("该商品所属类别不存在，请重新选择。");
    static inline const QString kCodeTaken =
        QStringLiteral("注：商品编号具有唯一性，不能重复。系统已存在了相同的商品资料编码，请重新录入。");
    static inline const QString kSameName = QStringLiteral("已存在相同商品名称， 不能录入。");
    static inline const QString kSameModel = QStringLiteral("已存在相同商品规格， 不能录入。");
    static inline const QString kInUse =
        QStringLiteral("该商品已经开始使用，不能删除，如不使用请修改为停用状态。");
    static inline const QString kSomeInUse = QStringLiteral("所选商品已经在单据中录入使用，不能删除");
    static inline const QString kNewCodeTaken = QStringLiteral("系统已存在该编码，请输入另一个。");
    static inline const QString kNotFound = QStringLiteral("商品资料不存在。");

    // Settings that decide the checks and roundings of a save.
    struct Options
    {
        bool sameNameRefused = false;                 // SameSpName = 1
        bool sameModelRefused = false;                // SameSpKg = 1
        QString priceFormat = QStringLiteral("0.00"); // PriceSet
        QString countFormat = QStringLiteral("0.00"); // CountSet
        bool autoCode = false; // add(): the code is the next automatic code ("S…"), taken at the insert
    };

    static const QStringList&
    searchFields(); // SPCODE, SPNAME, SPKG, SPDW, SPPINPAI, SPCOLOR, SPSN, SPNOTE, IMCODE
    // The table as the list page shows it: search fields, key, in-use column, order.
    static const BaseDataQuery::ListTable& listTable();

    explicit ProductStore(db::Connection& con) : m_con(con) {}

    // Checks in the dialog's order, then inserts with trimmed texts, rounded prices and limits, the quick
    // code of the name, INPUTDATE/LASTDATE now and OPERMAN. Returns the stored row.
    // The rules of a product, in the dialog's order: a code (a new one not numbered automatically), a
    // name, a class named and existing; for a new product a code, and as the options say a name and a
    // model, that no other product has. A refusal is qv::Error (Invalid) naming its field: "code", "name",
    // "class" or "model". The dialog and add()/update() both check here.
    void check(const Product& p, bool isNew, const Options& options);
    Product add(const Product& p, const QString& operatorName, const Options& options);
    // Changes every column but the code and INPUTDATE, then refreshes the copies in STOCKINFO (bill lines
    // keep theirs). The product row stays changed when the refresh fails.
    Product update(const Product& p, const QString& operatorName, const Options& options);
    std::optional<Product> find(const QString& code);

    // True when any code appears on a bill line of any kind or in a stock row (even with quantity 0).
    bool isInUse(const QStringList& codes);
    void remove(const QString& code);          // refuses with kInUse
    void removeMany(const QStringList& codes); // refuses with kSomeInUse; deletes nothing then

    // Renames a code on BUSBILL_2, DBBILL_2, PDBILL_2, STOCKINFO and ZLSPINFO in one transaction; any
    // failure rolls everything back. A blank new code does nothing and returns false.
    bool renameCode(const QString& oldCode, const QString& newCode, const QString& operatorName);

    // Sets IMCODE from SPNAME for the given codes, in one transaction. Returns the number changed.
    int regenerateQuickCodes(const QStringList& codes);

    // Batch changes of the list, on the given codes only, each in one transaction.
    void setInUse(const QStringList& codes, bool inUse);
    void setHigh(const QStringList& codes, const Decimal& value);
    void setLow(const QStringList& codes, const Decimal& value);
    void setClass(const QStringList& codes, qint64 classId); // refuses a missing class (kClassMissing)

    // One page (0-based) ordered by SPCODE.
    ProductPage list(const ProductFilter& filter, int pageIndex, int pageSize);

private:
    Product normalized(const Product& p, const Options& options) const;
    void setColumn(const QString& column, const QStringList& codes, const db::Value& value);

    db::Connection& m_con;
};

} // namespace qv
