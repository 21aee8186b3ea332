#pragma once

#include "core/Messenger.h"

#include <QList>
#include <QQueue>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace qvtest {

// A Messenger for tests: records every message and answers questions and input boxes from a script,
// so no test waits on a modal dialog. An unscripted question answers "否"; an unscripted input cancels.
class ScriptedMessenger : public qv::Messenger
{
public:
    struct Shown
    {
        QString kind; // "information", "warning", "error", "question", "plain", "input"
        QString message;
        QString title;
        QString context; // what `observe` said when the message showed
    };

    // Asked at each message, e.g. whether a wait window still shows over it.
    std::function<QString()> observe;

    QList<Shown> shown;
    QQueue<bool> answers;                  // for question()
    QQueue<std::optional<QString>> inputs; // for input(); nullopt = cancel

    void information(const QString& m, const QString& t) override
    {
        shown.append({"information", m, t, seen()});
    }
    void warning(const QString& m, const QString& t) override { shown.append({"warning", m, t, seen()}); }
    void error(const QString& m, const QString& t) override { shown.append({"error", m, t, seen()}); }
    void plain(const QString& m, const QString& t) override { shown.append({"plain", m, t, seen()}); }
    bool question(const QString& m, const QString& t) override
    {
        shown.append({"question", m, t, seen()});
        return answers.isEmpty() ? false : answers.dequeue();
    }
    bool input(const QString& title, const QString& prompt, QString& value, bool) override
    {
        shown.append({"input", prompt, title, seen()});
        if (inputs.isEmpty())
            return false;
        const auto v = inputs.dequeue();
        if (!v)
            return false;
        value = *v;
        return true;
    }

    QString last() const { return shown.isEmpty() ? QString() : shown.last().message; }
    QString lastKind() const { return shown.isEmpty() ? QString() : shown.last().kind; }
    void clear() { shown.clear(); }
    QString seen() const { return observe ? observe() : QString(); }
    // The messages of one kind, in order.
    QStringList texts(const QString& kind) const
    {
        QStringList out;
        for (const Shown& s : shown)
            if (s.kind == kind)
                out.append(s.message);
        return out;
    }
};

} // namespace qvtest
