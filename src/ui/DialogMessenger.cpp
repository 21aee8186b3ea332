/*
 * Implements the Messenger calls by passing each one unchanged to the static helpers of
 * TfrmMsgDialog, or, for text input, to TfrmInputBox::getText.
 */
#include "DialogMessenger.h"

#include "TfrmInputBox.h"
#include "TfrmMsgDialog.h"

namespace qv {

void DialogMessenger::information(const QString& message, const QString& title)
{
    TfrmMsgDialog::information(message, title);
}

void DialogMessenger::warning(const QString& message, const QString& title)
{
    TfrmMsgDialog::warning(message, title);
}

void DialogMessenger::error(const QString& message, const QString& title)
{
    TfrmMsgDialog::error(message, title);
}

bool DialogMessenger::question(const QString& message, const QString& title)
{
    return TfrmMsgDialog::question(message, title);
}

void DialogMessenger::plain(const QString& message, const QString& title)
{
    TfrmMsgDialog::plain(message, title);
}

// value goes by reference to getText, which can replace it, and the boolean result is returned as
// is.
bool DialogMessenger::input(const QString& title, const QString& prompt, QString& value, bool password)
{
    return TfrmInputBox::getText(title, prompt, value, password);
}

} // namespace qv
