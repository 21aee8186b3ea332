/*
 * Turns errors and service notices into message boxes through a Messenger. reportError sends an
 * Error to the refusal box when its kind is Invalid and to the failure box otherwise, joining the
 * box's prefix to the error's message. guarded runs a piece of work, catches an Error or any
 * std::exception, reports it the same way and returns whether the work finished.
 */
#include "ui/dialogs/ErrorReport.h"

#include "core/Error.h"
#include "core/Messenger.h"
#include "core/Notice.h"

#include <exception>

namespace qv {

// A notice always gets its kind's default title, because no title is passed.
void showNotice(Messenger& messenger, const Notice& notice)
{
    switch (notice.box) {
    case Notice::Box::Information:
        messenger.information(notice.text);
        break;
    case Notice::Box::Warning:
        messenger.warning(notice.text);
        break;
    case Notice::Box::Error:
        messenger.error(notice.text);
        break;
    }
}

namespace {

void show(Messenger& messenger, const ErrorBox& box, const QString& message)
{
    // A box made with ErrorBox::only shows just its prefix, so the error's own message is dropped.
    const QString text = box.withMessage ? box.prefix + message : box.prefix;
    switch (box.box) {
    case Notice::Box::Information:
        // An empty title is left out of the call rather than passed on, so the Messenger's default
        // title for the kind is used instead of a blank strip.
        if (box.title.isEmpty())
            messenger.information(text);
        else
            messenger.information(text, box.title);
        break;
    case Notice::Box::Warning:
        if (box.title.isEmpty())
            messenger.warning(text);
        else
            messenger.warning(text, box.title);
        break;
    case Notice::Box::Error:
        if (box.title.isEmpty())
            messenger.error(text);
        else
            messenger.error(text, box.title);
        break;
    }
}

ErrorBoxes plainBoxes(const QString& prefix)
{
    // The plain form: a refusal becomes a warning and any other failure an error box, both with
    // the same prefix and default titles.
    return {{Notice::Box::Warning, prefix, {}}, {Notice::Box::Error, prefix, {}}};
}

} // namespace

ErrorBoxes sameBox(Notice::Box box, const QString& prefix, const QString& title)
{
    const ErrorBox one{box, prefix, title};
    return {one, one};
}

void reportError(Messenger& messenger, const ErrorBoxes& boxes, const Error& error)
{
    // With the prefix "保存失败：" and a refusal "名称重复", the warning box reads "保存失败：名称重复".
    show(messenger, error.kind() == Error::Kind::Invalid ? boxes.refusal : boxes.failure, error.message());
}

void reportError(Messenger& messenger, const QString& prefix, const Error& error)
{
    reportError(messenger, plainBoxes(prefix), error);
}

bool guarded(Messenger& messenger, const ErrorBoxes& boxes, const std::function<void()>& work)
{
    try {
        work();
        return true;
    } catch (const Error& e) {
        reportError(messenger, boxes, e);
    } catch (const std::exception& e) {
        // A foreign exception has no kind, so it always counts as a failure; what() is decoded
        // with the local 8-bit codec.
        show(messenger, boxes.failure, QString::fromLocal8Bit(e.what()));
    }
    return false;
}

bool guarded(Messenger& messenger, const QString& prefix, const std::function<void()>& work)
{
    return guarded(messenger, plainBoxes(prefix), work);
}

} // namespace qv
