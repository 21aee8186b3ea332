/*
 * Declares the Messenger that sends every message and text request to the program's own dialogs,
 * each kind with its usual Chinese title.
 */
#pragma once

#include "core/Messenger.h"

namespace qv {

// The program's Messenger: every message goes through MessageDialog, text input through InputBox.
class DialogMessenger : public Messenger
{
public:
    // These default titles apply only when the call is made through a DialogMessenger; a call
    // through Messenger& uses the base class's defaults, since C++ default arguments follow the
    // static type.
    void information(const QString& message, const QString& title = QStringLiteral("友情提示")) override;
    void warning(const QString& message, const QString& title = QStringLiteral("系统警告")) override;
    void error(const QString& message, const QString& title = QStringLiteral("错误提示")) override;
    bool question(const QString& message, const QString& title = QStringLiteral("系统询问")) override;
    void plain(const QString& message, const QString& title = QStringLiteral("友情提示")) override;
    bool input(const QString& title, const QString& prompt, QString& value, bool password = false) override;
};

} // namespace qv
