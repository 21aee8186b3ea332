/*
 * Parses report expressions into an ExprNode tree and evaluates that tree against an
 * ExpressionContext. Expressions may hold Pascal-style operators and keywords, single-quoted
 * strings, numbers, field and variable references, and function calls. ReportExpression::parse
 * runs the Parser, which pulls tokens from the Lexer one at a time and tells it whether an operand
 * or an operator comes next. evaluate walks the tree and hands fields, variables, aggregates and
 * unknown functions to the context. MemoTemplate cuts memo text into literal runs and bracketed
 * expressions parsed once up front, and collectAggregates finds aggregate calls ahead of
 * evaluation.
 */
#include "services/printing/ReportExpression.h"

#include "core/Error.h"
#include "core/NumberFormat.h"

namespace qv::print {

namespace {

// The limit counts orExpr and unary calls together. Each parenthesis level passes through both, so
// the top level plus at most 49 nested parentheses fit before a syntax error is thrown.
constexpr int kMaxNesting = 100;

struct Token
{
    enum class Kind { End, Number, String, Ident, Ref, Op, LParen, RParen, Comma };
    Kind kind = Kind::End;
    QString text;
    // Holds the part before the dot for a Ref or a dotted name; it is empty for a plain name.
    QString dataset; // Ref / Ident with a dataset part
};

// Every syntax error has Error::Kind::Parse, which MemoTemplate catches to keep a bracket as
// literal text.
Error syntax(const QString& what)
{
    return Error(QStringLiteral("表达式错误：%1").arg(what), Error::Kind::Parse);
}

// '#' counts as a name character. Digits do too, but a token that starts with a digit is read as a
// number first.
bool isIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('#');
}

class Lexer
{
public:
    explicit Lexer(const QString& s) : m_s(s) {}

    // operandExpected decides what '<' means. Where an operand is due, it opens a reference that
    // runs to the next '>'; elsewhere it is a comparison. So "<Qty> < 5" gives a Ref, the operator
    // "<", then 5. At the end of input the token is End.
    Token next(bool operandExpected)
    {
        while (m_i < m_s.size() && m_s[m_i].isSpace())
            ++m_i;
        Token t;
        if (m_i >= m_s.size())
            return t;
        const QChar c = m_s[m_i];
        // Digits and dots are taken greedily, so "1.2.3" is one token that Decimal::tryParse later
        // rejects. ".5" starts a number, but a lone "." does not.
        if (c.isDigit() || (c == QLatin1Char('.') && m_i + 1 < m_s.size() && m_s[m_i + 1].isDigit())) {
            const int start = m_i;
            while (m_i < m_s.size() && (m_s[m_i].isDigit() || m_s[m_i] == QLatin1Char('.')))
                ++m_i;
            t.kind = Token::Kind::Number;
            t.text = m_s.mid(start, m_i - start);
            return t;
        }
        // Pascal strings: a doubled quote stands for one, so 'it''s' gives it's, and an unclosed
        // string throws.
        if (c == QLatin1Char('\'')) {
            ++m_i;
            QString out;
            for (;;) {
                if (m_i >= m_s.size())
                    throw syntax(QStringLiteral("字符串没有结束"));
                if (m_s[m_i] == QLatin1Char('\'')) {
                    if (m_i + 1 < m_s.size() && m_s[m_i + 1] == QLatin1Char('\'')) {
                        out += QLatin1Char('\'');
                        m_i += 2;
                        continue;
                    }
                    ++m_i;
                    break;
                }
                out += m_s[m_i++];
            }
            t.kind = Token::Kind::String;
            t.text = out;
            return t;
        }
        if (c == QLatin1Char('<') && operandExpected) {
            // The reference ends at the first '>' after it, whatever lies between, and its inside
            // is trimmed; a missing '>' throws.
            const int close = m_s.indexOf(QLatin1Char('>'), m_i + 1);
            if (close < 0)
                throw syntax(QStringLiteral("缺少 >"));
            const QString inner = m_s.mid(m_i + 1, close - m_i - 1).trimmed();
            m_i = close + 1;
            t.kind = Token::Kind::Ref;
            splitReference(inner, t);
            return t;
        }
        // A word may also be written in double quotes, which lets it hold spaces and other
        // characters.
        if (isIdentChar(c) || c == QLatin1Char('"')) {
            QString word;
            if (c == QLatin1Char('"')) {
                word = quoted();
            } else {
                const int start = m_i;
                while (m_i < m_s.size() && isIdentChar(m_s[m_i]))
                    ++m_i;
                word = m_s.mid(start, m_i - start);
            }
            t.kind = Token::Kind::Ident;
            t.text = word;
            // dataset.field or dataset."field"
            if (m_i + 1 < m_s.size() && m_s[m_i] == QLatin1Char('.') &&
                (m_s[m_i + 1] == QLatin1Char('"') || isIdentChar(m_s[m_i + 1]))) {
                // A dot joins a second part only when a name character or a double quote follows
                // straight after it. Items.Qty becomes a Ref with dataset Items and field Qty. A
                // trailing "Items." stays a plain name, and the stray dot then throws as an
                // unknown character.
                ++m_i;
                QString field;
                if (m_s[m_i] == QLatin1Char('"')) {
                    field = quoted();
                } else {
                    const int start = m_i;
                    while (m_i < m_s.size() && isIdentChar(m_s[m_i]))
                        ++m_i;
                    field = m_s.mid(start, m_i - start);
                }
                t.kind = Token::Kind::Ref;
                t.dataset = word;
                t.text = field;
            }
            return t;
        }
        // Anything else is a one- or two-character symbol; characters such as ';' or a lone '.'
        // throw.
        ++m_i;
        switch (c.unicode()) {
        case '(':
            t.kind = Token::Kind::LParen;
            return t;
        case ')':
            t.kind = Token::Kind::RParen;
            return t;
        case ',':
            t.kind = Token::Kind::Comma;
            return t;
        case '+':
        case '-':
        case '*':
        case '/':
        case '=':
            t.kind = Token::Kind::Op;
            t.text = c;
            return t;
        case '<':
        case '>':
            t.kind = Token::Kind::Op;
            t.text = c;
            // A second character is taken only to form "<=", ">=" or "<>"; "><" stays two separate
            // operators.
            if (m_i < m_s.size() &&
                (m_s[m_i] == QLatin1Char('=') || (c == QLatin1Char('<') && m_s[m_i] == QLatin1Char('>'))))
                t.text += m_s[m_i++];
            return t;
        default:
            throw syntax(QStringLiteral("不认识的字符 %1").arg(c));
        }
    }

    // Splits at the first dot, unless the dot is the first character. <Items."Unit Price"> gives
    // dataset Items and field Unit Price, with the quotes removed. <Total> has no dataset and
    // becomes a variable. An empty name or field throws.
    static void splitReference(const QString& inner, Token& t)
    {
        const int dot = inner.indexOf(QLatin1Char('.'));
        if (dot > 0) {
            t.dataset = inner.left(dot).trimmed();
            QString f = inner.mid(dot + 1).trimmed();
            if (f.size() >= 2 && f.startsWith(QLatin1Char('"')) && f.endsWith(QLatin1Char('"')))
                f = f.mid(1, f.size() - 2);
            t.text = f;
        } else {
            t.text = inner;
        }
        if (t.text.isEmpty())
            throw syntax(QStringLiteral("空的引用"));
    }

private:
    // Called with m_i on the opening quote. There is no escape, so the word ends at the next
    // double quote.
    QString quoted()
    {
        ++m_i; // opening "
        const int close = m_s.indexOf(QLatin1Char('"'), m_i);
        if (close < 0)
            throw syntax(QStringLiteral("缺少 \""));
        const QString s = m_s.mid(m_i, close - m_i);
        m_i = close + 1;
        return s;
    }

    // A reference to the text being parsed, so a Lexer must not outlive the string it was built
    // on.
    const QString& m_s;
    int m_i = 0;
};

class Parser
{
public:
    // The first token is read at once, in operand position.
    explicit Parser(const QString& s) : m_lex(s) { advance(true); }

    // Anything left after one complete expression, as in "1 2", is a syntax error.
    std::unique_ptr<ExprNode> parseAll()
    {
        auto n = orExpr();
        if (m_tok.kind != Token::Kind::End)
            throw syntax(QStringLiteral("多余的内容 %1").arg(m_tok.text));
        return n;
    }

private:
    // Callers pass true after an operator, '(' or ',', and false after an operand, which tells the
    // lexer how to read '<'.
    void advance(bool operandExpected) { m_tok = m_lex.next(operandExpected); }

    // Keywords match names case-insensitively, so "OR" and "Or" both work. A dataset-qualified
    // name such as T.or is a Ref and never a keyword.
    bool isWord(const char* w) const
    {
        return m_tok.kind == Token::Kind::Ident && m_tok.dataset.isEmpty() &&
               m_tok.text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    }

    static std::unique_ptr<ExprNode> binary(const QString& op, std::unique_ptr<ExprNode> l,
                                            std::unique_ptr<ExprNode> r)
    {
        auto n = std::make_unique<ExprNode>();
        n->type = ExprNode::Type::Binary;
        n->text = op;
        n->args.push_back(std::move(l));
        n->args.push_back(std::move(r));
        return n;
    }

    struct DepthGuard
    {
        explicit DepthGuard(int& d) : depth(d)
        {
            if (++depth > kMaxNesting)
                throw syntax(QStringLiteral("嵌套太深"));
        }
        ~DepthGuard() { --depth; }
        int& depth;
    };

    // Precedence from loosest to tightest: or, and, comparisons, + and -, then * / div mod, unary
    // prefixes and primaries. Each loop makes its operators left-associative, so 1 - 2 - 3 is (1 -
    // 2) - 3, and a = b = c compares the result of a = b with c.
    std::unique_ptr<ExprNode> orExpr()
    {
        DepthGuard g(m_depth);
        auto l = andExpr();
        while (isWord("or")) {
            advance(true);
            l = binary(QStringLiteral("or"), std::move(l), andExpr());
        }
        return l;
    }
    std::unique_ptr<ExprNode> andExpr()
    {
        auto l = compare();
        while (isWord("and")) {
            advance(true);
            l = binary(QStringLiteral("and"), std::move(l), compare());
        }
        return l;
    }
    std::unique_ptr<ExprNode> compare()
    {
        auto l = additive();
        while (m_tok.kind == Token::Kind::Op &&
               (m_tok.text == QStringLiteral("=") || m_tok.text == QStringLiteral("<>") ||
                m_tok.text == QStringLiteral("<") || m_tok.text == QStringLiteral(">") ||
                m_tok.text == QStringLiteral("<=") || m_tok.text == QStringLiteral(">="))) {
            const QString op = m_tok.text;
            advance(true);
            l = binary(op, std::move(l), additive());
        }
        return l;
    }
    std::unique_ptr<ExprNode> additive()
    {
        auto l = term();
        while (m_tok.kind == Token::Kind::Op &&
               (m_tok.text == QStringLiteral("+") || m_tok.text == QStringLiteral("-"))) {
            const QString op = m_tok.text;
            advance(true);
            l = binary(op, std::move(l), term());
        }
        return l;
    }
    std::unique_ptr<ExprNode> term()
    {
        auto l = unary();
        for (;;) {
            QString op;
            if (m_tok.kind == Token::Kind::Op &&
                (m_tok.text == QStringLiteral("*") || m_tok.text == QStringLiteral("/")))
                op = m_tok.text;
            else if (isWord("div"))
                op = QStringLiteral("div");
            else if (isWord("mod"))
                op = QStringLiteral("mod");
            else
                break;
            advance(true);
            l = binary(op, std::move(l), unary());
        }
        return l;
    }
    std::unique_ptr<ExprNode> unary()
    {
        DepthGuard g(m_depth);
        // Prefixes nest by recursion, so "- - 5" gives two Unary nodes, and each one counts
        // against the depth limit.
        if (m_tok.kind == Token::Kind::Op &&
            (m_tok.text == QStringLiteral("-") || m_tok.text == QStringLiteral("+"))) {
            const QString op = m_tok.text;
            advance(true);
            auto n = std::make_unique<ExprNode>();
            n->type = ExprNode::Type::Unary;
            n->text = op;
            n->args.push_back(unary());
            return n;
        }
        if (isWord("not")) {
            advance(true);
            auto n = std::make_unique<ExprNode>();
            n->type = ExprNode::Type::Unary;
            n->text = QStringLiteral("not");
            n->args.push_back(unary());
            return n;
        }
        return primary();
    }
    std::unique_ptr<ExprNode> primary()
    {
        auto n = std::make_unique<ExprNode>();
        switch (m_tok.kind) {
        case Token::Kind::Number: {
            // This is where a greedy number token such as "1.2.3" is finally rejected.
            const auto d = Decimal::tryParse(m_tok.text);
            if (!d)
                throw syntax(QStringLiteral("不是数字 %1").arg(m_tok.text));
            n->type = ExprNode::Type::Number;
            n->number = *d;
            advance(false);
            return n;
        }
        case Token::Kind::String:
            n->type = ExprNode::Type::Text;
            n->text = m_tok.text;
            advance(false);
            return n;
        // A reference without a dataset becomes a Name, the same node a bare word gives; one with
        // a dataset becomes a Field.
        case Token::Kind::Ref:
            if (m_tok.dataset.isEmpty()) {
                n->type = ExprNode::Type::Name;
            } else {
                n->type = ExprNode::Type::Field;
                n->dataset = m_tok.dataset;
            }
            n->text = m_tok.text;
            advance(false);
            return n;
        case Token::Kind::Ident: {
            const QString name = m_tok.text;
            // The token after a name is read in operator position. If it is '(', the name is a
            // call; otherwise the name stays a variable.
            advance(false);
            if (m_tok.kind == Token::Kind::LParen) {
                n->type = ExprNode::Type::Call;
                n->text = name;
                advance(true);
                // An empty list, as in f(), gives a call with no arguments. A trailing comma, as
                // in f(1,), fails because the missing argument has no operand.
                if (m_tok.kind != Token::Kind::RParen) {
                    for (;;) {
                        n->args.push_back(orExpr());
                        if (m_tok.kind == Token::Kind::Comma) {
                            advance(true);
                            continue;
                        }
                        break;
                    }
                }
                if (m_tok.kind != Token::Kind::RParen)
                    throw syntax(QStringLiteral("缺少 )"));
                advance(false);
                return n;
            }
            n->type = ExprNode::Type::Name;
            n->text = name;
            return n;
        }
        // Parentheses leave no node of their own; the inner tree is returned directly.
        case Token::Kind::LParen: {
            advance(true);
            auto inner = orExpr();
            if (m_tok.kind != Token::Kind::RParen)
                throw syntax(QStringLiteral("缺少 )"));
            advance(false);
            return inner;
        }
        default:
            throw syntax(QStringLiteral("缺少运算对象"));
        }
    }

    Lexer m_lex;
    Token m_tok;
    int m_depth = 0;
};

// "%2.2n" (grouped) and "%2.2f"/"%.2f" (plain) as number patterns; other text is taken as a pattern.
QString numberPattern(const QString& format)
{
    const QString f = format.trimmed();
    // Only a leading '%' marks a printf-style format. Its last character picks grouping, and the
    // digits after the dot give the decimals, clamped to 0–4 with a default of 2. "%2.2n" gives
    // "#,##0.00", "%.0f" gives "0", and "%g" gives an empty pattern. Other text, such as "0.000",
    // is used as it is.
    if (f.startsWith(QLatin1Char('%'))) {
        const QChar kind = f.isEmpty() ? QChar() : f.back().toLower();
        int decimals = 2;
        const int dot = f.indexOf(QLatin1Char('.'));
        if (dot >= 0) {
            bool ok = false;
            const int d = f.mid(dot + 1, f.size() - dot - 2).toInt(&ok);
            if (ok)
                decimals = std::clamp(d, 0, 4);
        }
        QString pattern =
            decimals > 0 ? QStringLiteral("0.") + QString(decimals, QLatin1Char('0')) : QStringLiteral("0");
        if (kind == QLatin1Char('n') || kind == QLatin1Char('m'))
            pattern.prepend(QStringLiteral("#,##"));
        if (kind == QLatin1Char('g'))
            return QString();
        return pattern;
    }
    return f;
}

// If either side is a number and neither is text, both go through toNumber. A number against text
// compares numerically only when both texts parse as decimals. Every other pair compares as text,
// case-sensitively by character code, so 'a' sorts after 'B'.
int compareValues(const ReportValue& a, const ReportValue& b)
{
    if ((a.isNumber() || b.isNumber()) && a.kind != ReportValue::Kind::Text &&
        b.kind != ReportValue::Kind::Text) {
        const auto x = a.toNumber(), y = b.toNumber();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.isNumber() || b.isNumber()) {
        const auto x = Decimal::tryParse(a.toText()), y = Decimal::tryParse(b.toText());
        if (x && y)
            return *x < *y ? -1 : (*x > *y ? 1 : 0);
    }
    return QString::compare(a.toText(), b.toText());
}

QString pascalDateFormat(QString f)
{
    // Delphi's patterns: yyyy mm dd hh nn ss; "mm" after "hh" means minutes there, "nn" here.
    f.replace(QStringLiteral("nn"), QStringLiteral("mm_MIN_"));
    QString out;
    // months are "mm" in Delphi and "MM" in Qt
    for (int i = 0; i < f.size(); ++i) {
        // Trace of "yyyy-mm-dd hh:nn": the replace makes it "yyyy-mm-dd hh:mm_MIN_", and this loop
        // turns that into "yyyy-MM-dd hh:mm", because every other 'm' becomes a month 'M'.
        if (f.mid(i, 7) == QStringLiteral("mm_MIN_")) {
            out += QStringLiteral("mm");
            i += 6;
        } else if (f[i] == QLatin1Char('m')) {
            out += QLatin1Char('M');
        } else {
            out += f[i];
        }
    }
    return out;
}

} // namespace

std::shared_ptr<ExprNode> ReportExpression::parse(const QString& text)
{
    // Text longer than 10000 characters is refused before any lexing. The caller gets either the
    // whole tree or an Error, never a partial tree.
    if (text.size() > 10000)
        throw syntax(QStringLiteral("表达式太长"));
    Parser p(text);
    return std::shared_ptr<ExprNode>(p.parseAll().release());
}

bool ReportExpression::isAggregate(const QString& name)
{
    static const QStringList names{QStringLiteral("SUM"), QStringLiteral("COUNT"), QStringLiteral("AVG"),
                                   QStringLiteral("MIN"), QStringLiteral("MAX")};
    // The check ignores case, so "sum" and "Sum" both count.
    return names.contains(name.toUpper());
}

void ReportExpression::collectAggregates(const ExprNode& node, QList<const ExprNode*>& out)
{
    // Works in pre-order and does not search inside a found aggregate. SUM(<a>) + MAX(<b>) lists
    // both calls, but a MAX inside a SUM is not listed on its own.
    if (node.type == ExprNode::Type::Call && isAggregate(node.text)) {
        out << &node;
        return;
    }
    for (const auto& a : node.args)
        collectAggregates(*a, out);
}

ReportValue ReportExpression::evaluate(const ExprNode& node, ExpressionContext& ctx)
{
    using T = ExprNode::Type;
    switch (node.type) {
    case T::Number:
        return ReportValue::fromNumber(node.number);
    case T::Text:
        return ReportValue::fromText(node.text);
    case T::Field: {
        // An unknown field or variable is an error here rather than an empty value.
        const auto v = ctx.field(node.dataset, node.text);
        if (!v)
            throw Error(QStringLiteral("不认识的字段 %1.\"%2\"").arg(node.dataset, node.text),
                        Error::Kind::Parse);
        return *v;
    }
    case T::Name: {
        const auto v = ctx.variable(node.text);
        if (!v)
            throw Error(QStringLiteral("不认识的变量 %1").arg(node.text), Error::Kind::Parse);
        return *v;
    }
    case T::Unary: {
        const ReportValue v = evaluate(*node.args[0], ctx);
        if (node.text == QStringLiteral("not"))
            return ReportValue::fromBool(!v.toBool());
        if (node.text == QStringLiteral("-"))
            return ReportValue::fromNumber(-v.toNumber());
        // Unary + still sends the value through toNumber.
        return ReportValue::fromNumber(v.toNumber());
    }
    case T::Binary: {
        const QString& op = node.text;
        // C++ short-circuits, so the right side of and/or runs only when the left side does not
        // decide the result; in that case an unknown field on the right raises no error.
        if (op == QStringLiteral("and"))
            return ReportValue::fromBool(evaluate(*node.args[0], ctx).toBool() &&
                                         evaluate(*node.args[1], ctx).toBool());
        if (op == QStringLiteral("or"))
            return ReportValue::fromBool(evaluate(*node.args[0], ctx).toBool() ||
                                         evaluate(*node.args[1], ctx).toBool());
        const ReportValue a = evaluate(*node.args[0], ctx);
        const ReportValue b = evaluate(*node.args[1], ctx);
        // '+' joins the texts when either side is text; otherwise the numbers add.
        if (op == QStringLiteral("+")) {
            if (a.kind == ReportValue::Kind::Text || b.kind == ReportValue::Kind::Text)
                return ReportValue::fromText(a.toText() + b.toText());
            return ReportValue::fromNumber(a.toNumber() + b.toNumber());
        }
        if (op == QStringLiteral("-"))
            return ReportValue::fromNumber(a.toNumber() - b.toNumber());
        // Products and quotients round half to even. Division by zero throws a General error, not
        // a Parse one.
        if (op == QStringLiteral("*"))
            return ReportValue::fromNumber(a.toNumber().mul(b.toNumber(), Decimal::Rounding::HalfEven));
        if (op == QStringLiteral("/")) {
            if (b.toNumber().isZero())
                throw Error(QStringLiteral("除数为零。"), Error::Kind::General);
            return ReportValue::fromNumber(a.toNumber().div(b.toNumber(), Decimal::Rounding::HalfEven));
        }
        if (op == QStringLiteral("div") || op == QStringLiteral("mod")) {
            // div and mod use only the whole parts of both values: 7.9 div 2 is 7 div 2 = 3, and
            // 7.9 mod 2 is 1. A divisor whose whole part is 0, such as 0.5, counts as zero.
            const qint64 x = a.toNumber().raw() / Decimal::One, y = b.toNumber().raw() / Decimal::One;
            if (y == 0)
                throw Error(QStringLiteral("除数为零。"), Error::Kind::General);
            return ReportValue::fromNumber(Decimal::fromInt(op == QStringLiteral("div") ? x / y : x % y));
        }
        // The remaining operators are comparisons ordered by compareValues, and the last branch is
        // >=.
        const int c = compareValues(a, b);
        if (op == QStringLiteral("="))
            return ReportValue::fromBool(c == 0);
        if (op == QStringLiteral("<>"))
            return ReportValue::fromBool(c != 0);
        if (op == QStringLiteral("<"))
            return ReportValue::fromBool(c < 0);
        if (op == QStringLiteral(">"))
            return ReportValue::fromBool(c > 0);
        if (op == QStringLiteral("<="))
            return ReportValue::fromBool(c <= 0);
        return ReportValue::fromBool(c >= 0);
    }
    case T::Call:
        break;
    }

    // Function names match case-insensitively. Aggregates go to the context, which receives the
    // call node itself with its arguments unevaluated.
    const QString name = node.text.toUpper();
    if (isAggregate(name))
        return ctx.aggregate(node);
    if (name == QStringLiteral("IIF")) {
        if (node.args.size() != 3)
            throw syntax(QStringLiteral("IIF 需要三个参数"));
        // Only the chosen branch is evaluated, so IIF(<Qty> = 0, 0, <Amt> / <Qty>) never divides
        // by zero.
        return evaluate(*node.args[evaluate(*node.args[0], ctx).toBool() ? 1 : 2], ctx);
    }
    // Every other function has all its arguments evaluated, left to right, before the argument
    // count is checked.
    QList<ReportValue> args;
    for (const auto& a : node.args)
        args << evaluate(*a, ctx);
    auto need = [&](int n) {
        if (args.size() != n)
            throw syntax(QStringLiteral("%1 需要 %2 个参数").arg(node.text).arg(n));
    };
    if (name == QStringLiteral("FORMATFLOAT")) {
        need(2);
        // The format comes first and the value second, as in FormatFloat('%2.2n', <Amt>).
        return ReportValue::fromText(args[1].toNumber().format(numberPattern(args[0].toText())));
    }
    if (name == QStringLiteral("FORMATDATETIME")) {
        need(2);
        // A value that is neither a date nor a date-time comes back as its plain text,
        // unformatted.
        if (args[1].kind != ReportValue::Kind::Date && args[1].kind != ReportValue::Kind::DateTime)
            return ReportValue::fromText(args[1].toText());
        return ReportValue::fromText(args[1].dateTime.toString(pascalDateFormat(args[0].toText())));
    }
    if (name == QStringLiteral("TRIM")) {
        need(1);
        return ReportValue::fromText(args[0].toText().trimmed());
    }
    if (name == QStringLiteral("UPPERCASE")) {
        need(1);
        return ReportValue::fromText(args[0].toText().toUpper());
    }
    if (name == QStringLiteral("LOWERCASE")) {
        need(1);
        return ReportValue::fromText(args[0].toText().toLower());
    }
    if (name == QStringLiteral("COPY")) {
        need(3);
        // Copy is 1-based: Copy('abcdef', 2, 3) gives mid(1, 3) = "bcd". A start below 1 or past
        // the end, or a length of 0 or less, gives empty text. A length longer than the rest just
        // runs to the end.
        const qint64 start = args[1].toNumber().raw() / Decimal::One,
                     len = args[2].toNumber().raw() / Decimal::One;
        const QString s = args[0].toText();
        if (start < 1 || len <= 0 || start > s.size())
            return ReportValue::fromText(QString());
        return ReportValue::fromText(s.mid(int(start - 1), int(std::min<qint64>(len, s.size()))));
    }
    if (name == QStringLiteral("LENGTH")) {
        need(1);
        return ReportValue::fromNumber(Decimal::fromInt(args[0].toText().size()));
    }
    if (name == QStringLiteral("INTTOSTR") || name == QStringLiteral("FLOATTOSTR") ||
        name == QStringLiteral("DATETOSTR") || name == QStringLiteral("VARTOSTR")) {
        need(1);
        // These conversions all come down to toText, whatever the argument's type.
        return ReportValue::fromText(args[0].toText());
    }
    if (name == QStringLiteral("ROUND")) {
        if (args.size() != 1 && args.size() != 2)
            throw syntax(QStringLiteral("Round 需要一或两个参数"));
        // Round(x) rounds to a whole number. Places are clamped to 0–4, and ties go to the even
        // digit, so Round(2.5) is 2 and Round(3.5) is 4.
        const int places = args.size() == 2 ? int(args[1].toNumber().raw() / Decimal::One) : 0;
        return ReportValue::fromNumber(
            args[0].toNumber().roundTo(std::clamp(places, 0, 4), Decimal::Rounding::HalfEven));
    }
    if (name == QStringLiteral("ABS")) {
        need(1);
        return ReportValue::fromNumber(args[0].toNumber().abs());
    }
    // The built-ins above take precedence. The context gets the name as written and the evaluated
    // arguments; an empty answer means the function is unknown.
    if (auto v = ctx.function(node.text, args))
        return *v;
    throw Error(QStringLiteral("不认识的函数 %1").arg(node.text), Error::Kind::Parse);
}

// Splits memo text into literal runs and [expression] pieces. "Total: [SUM(<Amt>)] yuan" gives
// "Total: ", then the parsed SUM call with its source text, then " yuan".
MemoTemplate::MemoTemplate(const QString& text)
{
    QString literal;
    int i = 0;
    while (i < text.size()) {
        if (text[i] != QLatin1Char('[')) {
            literal += text[i++];
            continue;
        }
        // find the matching ']' (brackets nest; quoted text is skipped)
        int depth = 0;
        int j = i;
        bool inQuote = false;
        for (; j < text.size(); ++j) {
            const QChar c = text[j];
            // A single quote toggles quoting, so brackets inside '...' are not counted. The scan
            // starts on the opening '[' itself, which brings the depth to 1.
            if (c == QLatin1Char('\''))
                inQuote = !inQuote;
            if (inQuote)
                continue;
            if (c == QLatin1Char('['))
                ++depth;
            else if (c == QLatin1Char(']') && --depth == 0)
                break;
        }
        // An unclosed '[' turns the rest of the text into literal text.
        if (j >= text.size()) {
            literal += text.mid(i);
            break;
        }
        const QString source = text.mid(i + 1, j - i - 1);
        std::shared_ptr<ExprNode> expr;
        // A bracket whose contents fail to parse, such as "[1 2]", stays in the literal text with
        // its brackets, so it merges with the literal runs around it into one piece.
        try {
            expr = ReportExpression::parse(source);
        } catch (const Error&) {
            expr.reset();
        }
        if (!expr) {
            literal += text.mid(i, j - i + 1);
        } else {
            if (!literal.isEmpty())
                m_pieces.append({literal, nullptr, QString()});
            literal.clear();
            m_pieces.append({QString(), expr, source});
        }
        i = j + 1;
    }
    if (!literal.isEmpty())
        m_pieces.append({literal, nullptr, QString()});
}

// Empty text also counts as static, since it yields no pieces.
bool MemoTemplate::isStatic() const
{
    for (const auto& p : m_pieces)
        if (p.expression)
            return false;
    return true;
}

} // namespace qv::print
