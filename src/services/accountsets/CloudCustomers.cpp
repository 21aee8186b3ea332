/*
 * Registers cloud customers in the registry held by ServerAccountSets, each with a Firebird user
 * of its own. add() runs a single transact call that inserts the customer, builds the key from the
 * new id, stores the key's digest, creates the user and grants it the view. createAccountSet()
 * finds that user through userOf(), creates the account set, then grants the user every table and
 * sequence in it.
 */
#include "services/accountsets/CloudCustomers.h"

#include "core/Error.h"
#include "data/Statement.h"
#include "data/Transaction.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace qv {

namespace {

// Letters and digits only: the password has to stand as a literal in CREATE USER, which takes no
// parameters, and so nothing in it can end the literal.
QString makePassword()
{
    // Draws 24 characters from these 56 using the system generator, which gives about 139 bits.
    static const QString alphabet =
        QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789");
    QString s;
    for (int i = 0; i < 24; ++i)
        s += alphabet.at(QRandomGenerator::system()->bounded(int(alphabet.size())));
    return s;
}

QString userName(qint64 id)
{
    // Id 42 gives "QVC000042"; ids longer than six digits simply grow the name.
    return QStringLiteral("QVC%1").arg(id, 6, 10, QLatin1Char('0'));
}

} // namespace

CloudCustomers::CloudCustomers(ServerAccountSets& sets) : m_sets(sets) {}

QString CloudCustomers::keyDigest(const QString& storedKey)
{
    // Trimming means a key pasted with blanks or a line end gives the same digest that add()
    // stored.
    return QString::fromLatin1(
        QCryptographicHash::hash(storedKey.trimmed().toUtf8(), QCryptographicHash::Sha256).toHex());
}

CloudCustomers::NewCustomer CloudCustomers::add(const QString& name, const QString& host,
                                                const QString& serviceCert)
{
    const QString n = name.trimmed();
    const QString h = host.trimmed();
    if (n.isEmpty())
        throw Error(QStringLiteral("请输入客户名称。"), Error::Kind::Invalid);
    // A host containing a blank would split into two fields of the blank-separated key.
    if (h.isEmpty() || h.contains(QRegularExpression(QStringLiteral("\\s"))))
        throw Error(QStringLiteral("服务器地址不能为空，也不能含有空格。"), Error::Kind::Invalid);
    const QString pin = serviceCert.trimmed().toLower();
    // 64 hex digits is the length of a SHA-256 digest; the check runs on the lower-cased text.
    if (!pin.isEmpty() && !QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(pin).hasMatch())
        throw Error(QStringLiteral("服务证书的指纹应为 64 位十六进制数字。"), Error::Kind::Invalid);
    NewCustomer c;
    const QString password = makePassword();
    m_sets.registry().transact([&](db::Transaction& t) {
        // A placeholder digest first (UKEY is unique): the key names the id, which the insert makes.
        const QString placeholder = QStringLiteral("new:") + makePassword();
        db::Statement insert(
            t, QStringLiteral("INSERT INTO ZLCUSTOM (UKEY, CUSNAME) VALUES (?, ?) RETURNING IID"));
        const auto row = insert.executeReturning({placeholder, n});
        c.id = row->at(0).toInteger();
        c.user = userName(c.id);
        // For id 42 the fields are "QVKEY 42 2 <host> <password> QVC000042", plus the pin when one
        // was given; they are then Base64-encoded.
        QStringList fields = {
            QStringLiteral("QVKEY"), QString::number(c.id), QStringLiteral("2"), h, password, c.user};
        if (!pin.isEmpty())
            fields << pin;
        c.key = QString::fromLatin1(fields.join(' ').toUtf8().toBase64());
        // Storing the digest of the exact key returned lets keyDigest() of the pasted key find
        // this row.
        t.exec("UPDATE ZLCUSTOM SET UKEY = ?, DBUSER = ? WHERE IID = ?", {keyDigest(c.key), c.user, c.id});
        // The user name is made here from the id, the password from letters and digits: no outside text.
        t.exec(QStringLiteral("CREATE USER %1 PASSWORD '%2' USING PLUGIN Srp").arg(c.user, password));
        // In the registry the user may read only the view.
        t.exec(QStringLiteral("GRANT SELECT ON %1 TO USER %2").arg(kView, c.user));
    });
    return c;
}

QString CloudCustomers::userOf(qint64 customer)
{
    const auto row = m_sets.registry().queryOne("SELECT DBUSER FROM ZLCUSTOM WHERE IID = ?", {customer});
    // A blank DBUSER counts as no customer, the same as a missing row.
    if (!row || row->text("DBUSER").trimmed().isEmpty())
        throw Error(QStringLiteral("没有这个客户：%1").arg(customer), Error::Kind::NotFound);
    return row->text("DBUSER").trimmed();
}

void CloudCustomers::createAccountSet(qint64 customer, const QString& name, const QString& note)
{
    const QString user = userOf(customer);
    m_sets.create(name, note, customer);
    try {
        grantAccountSet(name, user);
    } catch (const Error& e) {
        // A failed grant keeps its original error kind.
        throw Error(QStringLiteral("建立账套失败。") + e.message(), e.kind());
    }
}

void CloudCustomers::grantAccountSet(const QString& accountSet, const QString& user)
{
    db::Connection con(m_sets.accountSetParams(accountSet));
    con.open();
    // The account set's own tables and sequences, as the server lists them (names never come from input).
    const db::Rows tables = con.query("SELECT TRIM(RDB$RELATION_NAME) AS N FROM RDB$RELATIONS "
                                      "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0");
    const db::Rows sequences = con.query("SELECT TRIM(RDB$GENERATOR_NAME) AS N FROM RDB$GENERATORS "
                                         "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0");
    con.transact([&](db::Transaction& t) {
        for (const db::Row& r : tables)
            t.exec(QStringLiteral("GRANT ALL ON \"%1\" TO USER %2").arg(r.text("N"), user));
        for (const db::Row& r : sequences)
            t.exec(QStringLiteral("GRANT USAGE ON SEQUENCE \"%1\" TO USER %2").arg(r.text("N"), user));
    });
}

} // namespace qv
