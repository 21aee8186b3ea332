// libFuzzer target: any bytes as the bill file of "qvkc bill add" (JSON). The first byte chooses the bill
// kind; the rest is parsed as qvkc parses it and turned into a bill against a small account set (a warehouse
// "总仓", products S1 and S2). A bill that is made must hold lines of known products and totals that are
// the sums of its lines.
#include "core/Error.h"
#include "data/Connection.h"
#include "data/DatabaseBuilder.h"
#include "services/basedata/ClassTreeService.h"
#include "services/basedata/ProductStore.h"
#include "services/basedata/WarehouseStore.h"
#include "services/bills/BillJson.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

namespace {

qv::db::Connection* con = nullptr;

void prepare()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/qv-fuzz-billjson-XXXXXX"));
    qv::db::ConnectionParams p;
    p.database = dir.path() + QStringLiteral("/fuzz.FDB");
    qv::db::DatabaseBuilder::createAccountSet(p);
    con = new qv::db::Connection(p);
    con->open();
    const qint64 cls = qv::ClassTreeService(*con).addClass(qv::ClassTreeService::Tree::Product, 0, QStringLiteral("水果"));
    for (const auto& [code, name] : {std::pair{"S1", "苹果"}, std::pair{"S2", "香蕉"}}) {
        qv::Product product;
        product.code = QString::fromLatin1(code);
        product.name = QString::fromUtf8(name);
        product.classId = cls;
        product.inPrice = qv::Decimal::fromInt(3);
        product.outPrice = qv::Decimal::fromInt(5);
        qv::ProductStore(*con).add(product, QStringLiteral("fuzz"), {});
    }
    qv::Warehouse w;
    w.name = QStringLiteral("总仓");
    w.keeper = QStringLiteral("张三");
    qv::WarehouseStore(*con).add(w, QStringLiteral("fuzz"));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    prepare();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static const qv::BillKind kinds[] = {qv::BillKind::StockIn, qv::BillKind::StockOut, qv::BillKind::Transfer,
                                         qv::BillKind::StockCount};
    const qv::BillKind kind = kinds[data[0] % 4];
    QJsonParseError problem;
    const QJsonDocument doc =
        QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)), &problem);
    if (!doc.isObject())
        return 0;
    try {
        const qv::Bill bill = qv::BillJson::fromJson(kind, doc.object(), *con);
        if (bill.lines.isEmpty())
            __builtin_trap();
        qv::Decimal qty, money;
        for (const qv::BillLine& l : bill.lines) {
            if (l.spCode != QLatin1String("S1") && l.spCode != QLatin1String("S2"))
                __builtin_trap();
            qty += l.qty;
            money += l.amount;
        }
        if (kind != qv::BillKind::StockCount && (!(qty == bill.header.billQty) || !(money == bill.header.billMoney)))
            __builtin_trap();
        (void)QJsonDocument(qv::BillJson::toJson(bill)).toJson();
    } catch (const qv::Error&) {
        // refused: an answer
    }
    return 0;
}
