#pragma once

#include <QString>

namespace qv {

// How forms talk to the user. The program implements it with its own message box; tests replace it
// with a scripted one so that no test ever waits on a modal dialog. Services never use it: they return
// results or throw qv::Error, and the form turns that into a message.
class Messenger
{
public:
    virtual ~Messenger() = default;

    // Information box, title normally "友情提示".
    virtual void information(const QString& message, const QString& title = QStringLiteral("友情提示")) = 0;
    // Warning box, title normally "系统警告".
    virtual void warning(const QString& message, const QString& title = QStringLiteral("系统警告")) = 0;
    // Error box (red title strip), title normally "错误提示".
    virtual void error(const QString& message, const QString& title = QStringLiteral("错误提示")) = 0;
    // Question box with "是" and "否"; true when "是" was chosen.
    virtual bool question(const QString& message, const QString& title = QStringLiteral("系统询问")) = 0;
    // Plain box with "是" and "否" whose answer is ignored.
    virtual void plain(const QString& message, const QString& title = QStringLiteral("友情提示")) = 0;
    // Text input box. Returns false when cancelled; `value` holds the text typed otherwise.
    virtual bool input(const QString& title, const QString& prompt, QString& value, bool password = false) = 0;
};

} // namespace qv
