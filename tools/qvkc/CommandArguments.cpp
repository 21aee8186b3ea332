/*
 * Reads a command's words on demand. Each take call scans the remaining words, removes the
 * occurrences of its option and returns their values, so once every known option has been taken,
 * only positionals remain. Scans stop at a lone "--". positionals() then drops that first "--" and
 * rejects any word before it that still looks like an option. m_group is attached to every
 * UsageError, so the listing shown with it covers the right group.
 */
#include "CommandArguments.h"

#include "UsageError.h"

namespace qv::kc {

namespace {

const QString kEndOfOptions = QStringLiteral("--");

bool isOption(const QString& word)
{
    // A lone "--" is not an option, and neither is a single-dash word such as "-x".
    return word.startsWith(kEndOfOptions) && word.size() > 2;
}

} // namespace

CommandArguments::CommandArguments(const QStringList& words, const QString& group)
    : m_words(words), m_group(group)
{
}

std::optional<QString> CommandArguments::takeOption(const QString& name)
{
    const QString flag = kEndOfOptions + name;
    const QString flagEquals = flag + '=';
    std::optional<QString> value;
    // i is not advanced after a removal, because remove() shifts the next word into position i.
    for (int i = 0; i < m_words.size();) {
        const QString& word = m_words[i];
        if (word == kEndOfOptions)
            break;
        int taken = 0;
        QString found;
        if (word == flag) {
            // A flag that is the last word, or that stands before "--", has no value. "--name
            // --other", however, takes "--other" as the value.
            if (i + 1 >= m_words.size() || m_words[i + 1] == kEndOfOptions)
                throw UsageError(QStringLiteral("选项 %1 缺少值。").arg(flag), m_group);
            found = m_words[i + 1];
            taken = 2;
        } else if (word.startsWith(flagEquals)) {
            // "--name=" gives an empty value, which counts as present, not absent.
            found = word.mid(flagEquals.size());
            taken = 1;
        }
        if (taken == 0) {
            ++i;
            continue;
        }
        // A second occurrence throws even when it repeats the same value.
        if (value)
            throw UsageError(QStringLiteral("选项 %1 重复。").arg(flag), m_group);
        value = found;
        m_words.remove(i, taken);
    }
    return value;
}

// Accepts the same two forms but allows repeats. For example, "--tag a --tag=b" gives ["a", "b"].
QStringList CommandArguments::takeOptions(const QString& name)
{
    const QString flag = kEndOfOptions + name;
    const QString flagEquals = flag + '=';
    QStringList values;
    for (int i = 0; i < m_words.size();) {
        const QString& word = m_words[i];
        if (word == kEndOfOptions)
            break;
        if (word == flag) {
            if (i + 1 >= m_words.size() || m_words[i + 1] == kEndOfOptions)
                throw UsageError(QStringLiteral("选项 %1 缺少值。").arg(flag), m_group);
            values << m_words[i + 1];
            m_words.remove(i, 2);
        } else if (word.startsWith(flagEquals)) {
            values << word.mid(flagEquals.size());
            m_words.remove(i, 1);
        } else {
            ++i;
        }
    }
    return values;
}

QString CommandArguments::takeChoice(const QString& name, const QStringList& allowed, const QString& fallback)
{
    const std::optional<QString> value = takeOption(name);
    if (!value)
        return fallback;
    // The match is exact and case-sensitive, so "CSV" is rejected where "csv" is allowed.
    if (!allowed.contains(*value))
        throw UsageError(QStringLiteral("选项 --%1 只能是 %2。").arg(name, allowed.join('|')), m_group);
    return *value;
}

QStringList CommandArguments::positionals() const
{
    QStringList out;
    bool optionsEnded = false;
    for (const QString& word : m_words) {
        // Only the first "--" is dropped. A later "--" is kept as an ordinary positional.
        if (!optionsEnded && word == kEndOfOptions) {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && isOption(word))
            throw UsageError(QStringLiteral("未知的选项：%1").arg(word), m_group);
        out.append(word);
    }
    return out;
}

QStringList CommandArguments::positionals(int min, int max) const
{
    const QStringList words = positionals();
    if (words.size() < min)
        throw UsageError(QStringLiteral("参数不足。"), m_group);
    // For example, with max 2 and the words a b c, the message names "c".
    if (max >= 0 && words.size() > max)
        throw UsageError(QStringLiteral("参数过多：%1").arg(words.mid(max).join(' ')), m_group);
    return words;
}

} // namespace qv::kc
