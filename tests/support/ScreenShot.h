#pragma once

#include <QDir>
#include <QString>
#include <QTest>
#include <QWidget>

namespace qvtest {

// With QV_SHOTS set, saves a picture of `widget` as /tmp/qv-shots/<name>.png for a look by eye.
inline void saveShot(QWidget* widget, const QString& name)
{
    if (qEnvironmentVariableIsEmpty("QV_SHOTS"))
        return;
    QDir().mkpath(QStringLiteral("/tmp/qv-shots"));
    QVERIFY(widget->grab().save(QStringLiteral("/tmp/qv-shots/%1.png").arg(name)));
}

} // namespace qvtest
