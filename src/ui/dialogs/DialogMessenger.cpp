#include "ui/dialogs/DialogMessenger.h"

#include "ui/dialogs/InputBox.h"
#include "ui/dialogs/MessageDialog.h"
#include "ui/dialogs/WaitWindow.h"

namespace qv {

namespace {

// A message ends the wait it comes in: the wait window would otherwise stay over the message, or hide it.
// The window goes for good; its guard still frees it.
void hideWait()
{
    if (WaitWindow* wait = WaitWindow::current())
        wait->hide();
}

} // namespace

void DialogMessenger::information(const QString& message, const QString& title)
{
    hideWait();
    MessageDialog::information(message, title);
}

void DialogMessenger::warning(const QString& message, const QString& title)
{
    hideWait();
    MessageDialog::warning(message, title);
}

void DialogMessenger::error(const QString& message, const QString& title)
{
    hideWait();
    MessageDialog::error(message, title);
}

bool DialogMessenger::question(const QString& message, const QString& title)
{
    hideWait();
    return MessageDialog::question(message, title);
}

void DialogMessenger::plain(const QString& message, const QString& title)
{
    hideWait();
    MessageDialog::plain(message, title);
}

bool DialogMessenger::input(const QString& title, const QString& prompt, QString& value, bool password)
{
    hideWait();
    return InputBox::getText(title, prompt, value, password);
}

} // namespace qv
