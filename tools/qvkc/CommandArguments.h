#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace qv::kc {

// The words after a command's group and verb. Options are "--name VALUE" or "--name=VALUE" and may
// stand anywhere; a lone "--" ends the options, so that later words are taken as they are.
class CommandArguments
{
public:
    CommandArguments() = default;
    CommandArguments(const QStringList& words, const QString& group);

    // Removes the option and returns its value; no value when it is absent. Throws UsageError when its
    // value is missing or the option is given twice.
    std::optional<QString> takeOption(const QString& name);
    // Removes every occurrence of a repeatable option and returns their values in order.
    QStringList takeOptions(const QString& name);
    // takeOption() limited to a set of values; `fallback` when the option is absent.
    QString takeChoice(const QString& name, const QStringList& allowed, const QString& fallback);

    // The words that are not options. Throws UsageError for an option that no takeOption() removed, so
    // call it after taking every option the command knows.
    QStringList positionals() const;
    // positionals(), requiring between `min` and `max` of them (max < 0: no upper limit).
    QStringList positionals(int min, int max) const;

private:
    QStringList m_words;
    QString m_group;
};

} // namespace qv::kc
