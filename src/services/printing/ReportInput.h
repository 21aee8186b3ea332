#pragma once

#include "data/Row.h"
#include "services/printing/ReportValue.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace qv::print {

// One template variable. A name beginning with a blank is a category heading; `expression` is evaluated
// like a memo expression when a template uses the variable ("'某某公司'" gives the text, "10" the number).
struct ReportVariable
{
    QString category;
    QString name;
    QString expression;
};

// A function a template may call, with its declaration as templates see it
// ("function SmallToBig(dSmall: real): string;").
struct ReportFunction
{
    QString declaration;
    std::function<ReportValue(const QList<ReportValue>&)> call;
};

// What one run of a template is given: the two datasets ("主表" the master, "从表" the detail), the
// variables and the functions. The dataset names are the ones templates use.
struct ReportInput
{
    static inline const QString kMaster = QStringLiteral("主表");
    static inline const QString kDetail = QStringLiteral("从表");

    db::Rows master;
    db::Rows detail;
    QList<ReportVariable> variables;
    QHash<QString, ReportFunction> functions; // keyed by upper-cased name

    void addVariable(const QString& category, const QString& name, const QString& expression)
    {
        variables.append({category, name, expression});
    }
    // A text variable: the value is quoted as a text expression.
    void addTextVariable(const QString& category, const QString& name, const QString& value)
    {
        QString quoted = value;
        quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
        variables.append({category, name, QLatin1Char('\'') + quoted + QLatin1Char('\'')});
    }
    void addFunction(const QString& name, const QString& declaration,
                     std::function<ReportValue(const QList<ReportValue>&)> call)
    {
        functions.insert(name.toUpper(), {declaration, std::move(call)});
    }
    const db::Rows* dataset(const QString& name) const
    {
        if (name == kMaster)
            return &master;
        if (name == kDetail)
            return &detail;
        return nullptr;
    }
};

} // namespace qv::print
