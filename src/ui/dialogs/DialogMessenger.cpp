#include "ui/dialogs/DialogMessenger.h"

#include "ui/dialogs/InputBox.h"
#include "ui/dialogs/MessageDialog.h"

namespace qv {

void DialogMessenger::information(const QString& message, const QString& title)
{
    MessageDialog::information(message, title);
}

void DialogMessenger::warning(const QString& message, const QString& title)
{
    MessageDialog::warning(message, title);
}

void DialogMessenger::error(const QString& message, const QString& title)
{
    MessageDialog::error(message, title);
}

bool DialogMessenger::question(const QString& message, const QString& title)
{
    return MessageDialog::question(message, title);
}

void DialogMessenger::plain(const QString& message, const QString& title)
{
    MessageDialog::plain(message, title);
}

bool DialogMessenger::input(const QString& title, const QString& prompt, QString& value, bool password)
{
    return InputBox::getText(title, prompt, value, password);
}

} // namespace qv
