#pragma once

#include <QString>

namespace qv::db {

// What the user is told when the connection to the database server breaks. The data layer reattaches
// by itself on the next use; a transaction that was running when the connection broke is gone with it
// (the server rolls it back), so its operation is reported as not done, or, when the break came while
// the commit was on its way, as not known to be done. Such errors have kind ConnectionLost and carry the
// driver's own text in brackets after the message.
struct ConnectionLoss
{
    static inline const QString kLost =
        QStringLiteral("与数据库服务器的连接已断开，本次操作没有完成。请在服务器恢复后重试。");
    static inline const QString kUnreachable =
        QStringLiteral("无法连接到数据库服务器，本次操作没有完成。请在服务器恢复后重试。");
    static inline const QString kAtCommit = QStringLiteral(
        "提交数据时与数据库服务器的连接已断开，无法确定本次操作是否已完成。请在服务器恢复后刷新查看。");

    // True when `message` is one of the texts above (with or without the driver's text).
    static bool isLossMessage(const QString& message)
    {
        return message.startsWith(kLost) || message.startsWith(kUnreachable) || message.startsWith(kAtCommit);
    }
};

} // namespace qv::db
