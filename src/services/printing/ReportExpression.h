#pragma once

#include "services/printing/ReportValue.h"

#include <QList>
#include <QString>
#include <memory>
#include <vector>

namespace qv::print {

// One node of a parsed expression.
struct ExprNode
{
    enum class Type { Number, Text, Field, Name, Call, Unary, Binary };
    Type type = Type::Number;
    QString text;    // literal text, field name, variable name, function name or operator
    QString dataset; // Field: the dataset ("主表", "从表")
    Decimal number;
    std::vector<std::unique_ptr<ExprNode>> args;
};

// What an expression can see while it is evaluated: fields of the current rows, variables (including the
// engine's own: Page#, TotalPages#, Line#, Date, Time), functions the program registers, and the running
// values of aggregate functions (SUM, COUNT, AVG, MIN, MAX), which the engine keeps per call.
class ExpressionContext
{
public:
    virtual ~ExpressionContext() = default;
    // Nothing when the dataset or field is unknown.
    virtual std::optional<ReportValue> field(const QString& dataset, const QString& name) = 0;
    virtual std::optional<ReportValue> variable(const QString& name) = 0;
    // A function the program registered (SmallToBig, GetDepotName); nothing when unknown.
    virtual std::optional<ReportValue> function(const QString& name, const QList<ReportValue>& args) = 0;
    virtual ReportValue aggregate(const ExprNode& call) = 0;
};

// Parses and evaluates the small expression language of report memos:
//   numbers (12, 3.5), strings ('text', '' for a quote), fields (<从表."SPNAME"> or 从表."SPNAME" or
//   从表.SPNAME), variables (<CompanyName>, Page#, [TotalPages#]), + - * / div mod, comparisons
//   (= <> < > <= >=), and/or/not, parentheses, and function calls. Built-in functions: IIF, FormatFloat,
//   FormatDateTime, Trim, UpperCase, LowerCase, Copy, Length, IntToStr, FloatToStr, DateToStr, Round,
//   Abs; the aggregates SUM/COUNT/AVG/MIN/MAX(expression, band).
// Arithmetic is exact to four decimals (division rounds half to even). No script is ever run.
class ReportExpression
{
public:
    // Throws qv::Error (kind Parse) for text that is not an expression.
    static std::shared_ptr<ExprNode> parse(const QString& text);
    static ReportValue evaluate(const ExprNode& node, ExpressionContext& context);
    static bool isAggregate(const QString& functionName);
    // Every aggregate call inside a node, for the engine to keep their running values.
    static void collectAggregates(const ExprNode& node, QList<const ExprNode*>& out);
};

// A memo's text split into literal pieces and bracketed expressions ("合计：[SUM(<从表."JE">,MasterData1)]").
// A bracket that does not close, or whose inside does not parse, is kept as literal text.
class MemoTemplate
{
public:
    struct Piece
    {
        QString literal;
        std::shared_ptr<ExprNode> expression; // set: evaluate; null: literal
        QString source;                       // the expression's text
    };
    explicit MemoTemplate(const QString& text);
    const QList<Piece>& pieces() const { return m_pieces; }
    bool isStatic() const;

private:
    QList<Piece> m_pieces;
};

} // namespace qv::print
