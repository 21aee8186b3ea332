/*
 * Runs SQL typed in the console: the mmSQL right is checked on every call, and each statement runs
 * in its own transaction on the connection.
 */
#include "services/admin/SqlConsole.h"

#include "core/Error.h"
#include "data/Transaction.h"
#include "services/session/ModuleRights.h"

namespace qv {

SqlConsole::SqlConsole(db::Connection& con, const ModuleRights& rights) : m_con(con), m_rights(rights) {}

void SqlConsole::checkRight() const
{
    if (!m_rights.menuItemEnabled(QStringLiteral("mmSQL")))
        throw Error(QStringLiteral("没有该功能的操作权限，请在系统管理-操作员选项分配操作权限。"),
                    Error::Kind::Invalid);
}

QString SqlConsole::updateText(const QString& text)
{
    QStringList kept;
    // Splits on \n and drops a trailing \r, so Windows line ends go too: "UPDATE T\r\n\r\nSET A=1"
    // gives "UPDATE T\nSET A=1".
    for (const QString& line : text.split('\n')) {
        QString l = line;
        if (l.endsWith('\r'))
            l.chop(1);
        if (!l.trimmed().isEmpty())
            kept.append(l);
    }
    return kept.join('\n');
}

db::Rows SqlConsole::query(const QString& text)
{
    checkRight();
    const QString sql = text.trimmed();
    if (sql.isEmpty())
        throw Error(kEmpty, Error::Kind::Invalid);
    db::Rows rows;
    m_con.transact([&](db::Transaction& t) { rows = t.query(sql); });
    return rows;
}

qint64 SqlConsole::update(const QString& text)
{
    checkRight();
    // The raw text is tested for blankness before updateText; the statement sent keeps each line's
    // own spacing.
    if (text.trimmed().isEmpty())
        throw Error(kEmpty, Error::Kind::Invalid);
    const QString sql = updateText(text);
    qint64 changed = 0;
    m_con.transact([&](db::Transaction& t) { changed = t.exec(sql); });
    return changed;
}

} // namespace qv
