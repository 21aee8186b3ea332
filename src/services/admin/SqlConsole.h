#pragma once

#include "data/Connection.h"
#include "data/Row.h"

#include <QStringList>

namespace qv {

class ModuleRights;

// The SQL console: runs text typed by a maintainer against the open account set. It is the only place
// that runs typed SQL, and only for an operator whose rights enable the menu entry "mmSQL".
class SqlConsole
{
public:
    SqlConsole(db::Connection& con, const ModuleRights& rights);

    static inline const QString kEmpty = QStringLiteral("SQL命令不能为空。");

    // "查询命令": the trimmed text as one select; its rows (committed, like the automatic mode).
    db::Rows query(const QString& text);
    // "更新命令": the lines that are not blank, joined, executed as one statement and committed; returns the
    // rows it changed.
    qint64 update(const QString& text);
    // The statement an update sends: every line that is not empty after trimming, as it is.
    static QString updateText(const QString& text);

private:
    void checkRight() const;

    db::Connection& m_con;
    const ModuleRights& m_rights;
};

} // namespace qv
