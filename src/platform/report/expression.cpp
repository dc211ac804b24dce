/*
 * Parses report expressions into trees of ExprNode, evaluates them against an ExprContext, and
 * splits template text into literal pieces and bracketed expressions. A recursive-descent Parser
 * reads text into constants, link.field references, variables, operators and function calls,
 * throwing ReportError, which parseExpression catches and turns into an error string and a null
 * result. evaluateExpression walks the tree and asks the context for field values, variables and
 * SUM/COUNT results. It combines numbers as Decimal for integers and decimals, or as double once a
 * float is involved. valueText renders results, optionally through a mask, and parseTextTemplate
 * runs parseExpression on each [expr|mask] part.
 */
#include "expression.h"

#include <db/decimal.h>
#include <db/field.h>
#include <db/format.h>

#include <QDateTime>

namespace {

// A bare single-part name that is not followed by '(' must be one of these. The parser upper-cases
// before matching, so "page#" is accepted too.
const QStringList &variableNames()
{
    static const QStringList names{QStringLiteral("PAGE#"), QStringLiteral("TOTALPAGES"), QStringLiteral("LINE#"),
                                   QStringLiteral("DATE"), QStringLiteral("TIME")};
    return names;
}

struct FunctionInfo {
    const char *name;
    int minArgs, maxArgs;
};
// Argument counts that the parser enforces. For example, COUNT takes zero or one argument and IIF
// takes exactly three. evaluateExpression dispatches on these names, and any call name it does not
// handle earlier reaches its final lowercase branch.
const FunctionInfo functions[] = {
    {"SUM", 1, 1}, {"COUNT", 0, 1}, {"IIF", 3, 3}, {"TRIM", 1, 1}, {"UPPER", 1, 1}, {"LOWER", 1, 1},
};

// Exact match against the table; callers pass the upper-cased name, which makes function names
// case-insensitive.
const FunctionInfo *findFunction(const QString &upper)
{
    for (const auto &f : functions)
        if (upper == QLatin1String(f.name)) return &f;
    return nullptr;
}

bool isNameStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
// '#' counts as a name character so that PAGE# and LINE# read as one name. A name may not start
// with a digit or '#'.
bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('#'); }

// Precedence, lowest to highest, is OR, AND, NOT, one comparison, + and -, * and /, unary minus,
// then primary. Errors are thrown as ReportError. The parser keeps a reference to the text, so
// that text must outlive it.
class Parser {
public:
    explicit Parser(const QString &t) : text(t) {}

    // The whole text must form one expression. Empty or blank text fails, and so does any leftover
    // text, which is quoted in the error (at most 12 characters).
    ExprPtr parseAll()
    {
        skip();
        if (pos >= text.size()) fail(QStringLiteral("表达式是空的"));
        ExprPtr e = parseOr();
        skip();
        if (pos < text.size()) fail(QStringLiteral("不应出现 '%1'").arg(text.mid(pos, 12)));
        return e;
    }

private:
    const QString &text;
    int pos = 0;
    // Counts the SUM/COUNT calls whose arguments are being parsed, so that an aggregate nested
    // inside another is rejected.
    int aggregateDepth = 0;

    [[noreturn]] void fail(const QString &why) { throw ReportError(why); }

    void skip()
    {
        while (pos < text.size() && text[pos].isSpace()) ++pos;
    }
    bool peekChar(QChar c)
    {
        skip();
        return pos < text.size() && text[pos] == c;
    }
    bool takeChar(QChar c)
    {
        if (!peekChar(c)) return false;
        ++pos;
        return true;
    }
    bool takeOp(const char *op)
    {
        skip();
        const QString o = QString::fromLatin1(op);
        if (!text.mid(pos).startsWith(o)) return false;
        pos += o.size();
        return true;
    }
    // A keyword must not run on into a longer name.
    bool takeKeyword(const char *kw)
    {
        skip();
        const QString k = QString::fromLatin1(kw);
        // The match is case-insensitive, so "and" works. The check that follows keeps "NOTE.x"
        // from being read as NOT followed by "E.x".
        if (text.mid(pos, k.size()).compare(k, Qt::CaseInsensitive) != 0) return false;
        const int end = pos + k.size();
        if (end < text.size() && isNameChar(text[end])) return false;
        pos = end;
        return true;
    }

    // The operator text stored in name is what evaluateExpression later compares against.
    static ExprPtr binary(const QString &op, ExprPtr a, ExprPtr b)
    {
        auto n = std::make_shared<ExprNode>();
        n->type = ExprNode::Binary;
        n->name = op;
        n->args = {a, b};
        return n;
    }

    // The loop makes operators left-associative: "a OR b OR c" becomes OR(OR(a,b),c), and the same
    // holds for AND, the sums and the products.
    ExprPtr parseOr()
    {
        ExprPtr e = parseAnd();
        while (takeKeyword("OR")) e = binary(QStringLiteral("OR"), e, parseAnd());
        return e;
    }
    ExprPtr parseAnd()
    {
        ExprPtr e = parseNot();
        while (takeKeyword("AND")) e = binary(QStringLiteral("AND"), e, parseNot());
        return e;
    }
    // NOT recurses into itself, so "NOT NOT x" works. It binds looser than comparisons: "NOT a =
    // b" means NOT (a = b).
    ExprPtr parseNot()
    {
        if (takeKeyword("NOT")) {
            auto n = std::make_shared<ExprNode>();
            n->type = ExprNode::Unary;
            n->name = QStringLiteral("NOT");
            n->args = {parseNot()};
            return n;
        }
        return parseCompare();
    }
    ExprPtr parseCompare()
    {
        ExprPtr e = parseSum();
        // Two-character operators come first. Otherwise "a <= b" would take "<" and then fail on
        // "= b".
        static const char *ops[] = {"<>", "<=", ">=", "=", "<", ">"};
        for (const char *op : ops)
            if (takeOp(op)) return binary(QString::fromLatin1(op), e, parseSum());
        return e;
    }
    // With left association, "10 - 3 - 2" is (10 - 3) - 2 = 5.
    ExprPtr parseSum()
    {
        ExprPtr e = parseProduct();
        for (;;) {
            if (takeChar(QLatin1Char('+'))) e = binary(QStringLiteral("+"), e, parseProduct());
            else if (takeChar(QLatin1Char('-'))) e = binary(QStringLiteral("-"), e, parseProduct());
            else return e;
        }
    }
    ExprPtr parseProduct()
    {
        ExprPtr e = parseUnary();
        for (;;) {
            if (takeChar(QLatin1Char('*'))) e = binary(QStringLiteral("*"), e, parseUnary());
            else if (takeChar(QLatin1Char('/'))) e = binary(QStringLiteral("/"), e, parseUnary());
            else return e;
        }
    }
    // Unary minus binds tighter than * and /, and it recurses, so "--5" is 5. There is no unary
    // plus.
    ExprPtr parseUnary()
    {
        if (takeChar(QLatin1Char('-'))) {
            auto n = std::make_shared<ExprNode>();
            n->type = ExprNode::Unary;
            n->name = QStringLiteral("-");
            n->args = {parseUnary()};
            return n;
        }
        return parsePrimary();
    }

    ExprPtr parsePrimary()
    {
        skip();
        if (pos >= text.size()) fail(QStringLiteral("表达式提前结束"));
        const QChar c = text[pos];
        auto n = std::make_shared<ExprNode>();
        // A parenthesised expression returns its inner node directly; no node is added for the
        // brackets.
        if (c == QLatin1Char('(')) {
            ++pos;
            ExprPtr e = parseOr();
            if (!takeChar(QLatin1Char(')'))) fail(QStringLiteral("缺少 ')'"));
            return e;
        }
        // A doubled quote inside a literal stands for one quote, so 'it''s' gives it's. Reaching
        // the end of the text first fails.
        if (c == QLatin1Char('\'')) {
            QString s;
            ++pos;
            for (;;) {
                if (pos >= text.size()) fail(QStringLiteral("文字常量缺少结尾的引号"));
                if (text[pos] == QLatin1Char('\'')) {
                    if (pos + 1 < text.size() && text[pos + 1] == QLatin1Char('\'')) {
                        s += QLatin1Char('\'');
                        pos += 2;
                        continue;
                    }
                    ++pos;
                    break;
                }
                s += text[pos++];
            }
            n->type = ExprNode::Constant;
            n->value = s;
            return n;
        }
        // A number is digits and dots and may begin with a dot if a digit follows, as in ".5". It
        // has no sign or exponent, and "1.2.3" is rejected.
        if (c.isDigit() || (c == QLatin1Char('.') && pos + 1 < text.size() && text[pos + 1].isDigit())) {
            const int start = pos;
            while (pos < text.size() && (text[pos].isDigit() || text[pos] == QLatin1Char('.'))) ++pos;
            const QString num = text.mid(start, pos - start);
            if (num.count(QLatin1Char('.')) > 1) fail(QStringLiteral("错误的数字 '%1'").arg(num));
            n->type = ExprNode::Constant;
            // more than four places cannot be a Decimal without rounding; keep them as a float
            const int places = num.contains(QLatin1Char('.')) ? int(num.size() - num.indexOf(QLatin1Char('.')) - 1) : 0;
            // The places count the digits after the dot: "2.5" has 1 and "7" has 0. When parsing
            // fails, a default Decimal is stored.
            if (places > Decimal::Scale) n->value = num.toDouble();
            else n->value = QVariant::fromValue(Decimal::parse(num).value_or(Decimal()));
            return n;
        }
        // Dotted parts keep joining only while a dot is followed by a name start. "orders.total"
        // gives two parts, while "a.5" stops after "a".
        if (!isNameStart(c)) fail(QStringLiteral("不应出现 '%1'").arg(c));
        QStringList parts;
        for (;;) {
            const int start = pos;
            while (pos < text.size() && isNameChar(text[pos])) ++pos;
            parts << text.mid(start, pos - start);
            if (pos + 1 < text.size() && text[pos] == QLatin1Char('.') && isNameStart(text[pos + 1])) {
                ++pos;
                continue;
            }
            break;
        }
        // A single part is a function call when '(' follows, even after spaces. Otherwise it must
        // be a known variable, so a field name without its link is refused.
        if (parts.size() == 1) {
            const QString upper = parts.first().toUpper();
            if (peekChar(QLatin1Char('('))) {
                ++pos;
                const FunctionInfo *fi = findFunction(upper);
                if (!fi) fail(QStringLiteral("未知的函数 '%1'").arg(parts.first()));
                // The depth is raised only while this call's own arguments are parsed.
                // SUM(IIF(x,a,0)) and IIF(x,SUM(a),0) pass, but SUM(COUNT()) fails.
                const bool aggregate = upper == QLatin1String("SUM") || upper == QLatin1String("COUNT");
                if (aggregate && aggregateDepth > 0) fail(QStringLiteral("%1 不能放在 SUM 或 COUNT 之中").arg(upper));
                if (aggregate) ++aggregateDepth;
                n->type = ExprNode::Call;
                n->name = upper;
                // "COUNT()" gives an empty argument list. Otherwise the arguments are full
                // expressions separated by commas.
                if (!takeChar(QLatin1Char(')'))) {
                    do n->args << parseOr();
                    while (takeChar(QLatin1Char(',')));
                    if (!takeChar(QLatin1Char(')'))) fail(QStringLiteral("%1(...) 中缺少 ')' 或 ','").arg(upper));
                }
                if (aggregate) --aggregateDepth;
                // The argument count is checked after parsing. The message gives either the exact
                // count or the allowed range.
                if (n->args.size() < fi->minArgs || n->args.size() > fi->maxArgs)
                    fail(QStringLiteral("%1 需要 %2 个参数")
                             .arg(upper, fi->minArgs == fi->maxArgs ? QString::number(fi->minArgs)
                                                                    : QStringLiteral("%1 to %2").arg(fi->minArgs).arg(fi->maxArgs)));
                return n;
            }
            if (!variableNames().contains(upper))
                fail(QStringLiteral("未知的名称 '%1'（字段应写作 链接.字段）").arg(parts.first()));
            n->type = ExprNode::Variable;
            n->name = upper;
            return n;
        }
        // The last part is the field and the rest joins as the link, so "a.b.c" gives link "a.b"
        // and field "c".
        n->type = ExprNode::FieldRef;
        n->field = parts.takeLast();
        n->link = parts.join(QLatin1Char('.'));
        return n;
    }
};

// Dec covers Decimal and every integer type, Float covers double and float, and None covers
// everything else, such as text, dates and booleans.
enum class NumKind { None, Dec, Float };

bool isNull(const QVariant &v) { return !v.isValid() || v.isNull(); }

NumKind numKind(const QVariant &v)
{
    if (v.metaType() == QMetaType::fromType<Decimal>()) return NumKind::Dec;
    switch (v.metaType().id()) {
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort:
        return NumKind::Dec;
    case QMetaType::Double: case QMetaType::Float:
        return NumKind::Float;
    default:
        return NumKind::None;
    }
}

// A null value reads as 0.
double toDouble(const QVariant &v)
{
    if (isNull(v)) return 0;
    if (v.metaType() == QMetaType::fromType<Decimal>()) return v.value<Decimal>().toDouble();
    return v.toDouble();
}

// Names the kind of a value for error messages, falling back to Qt's type name.
QString typeName(const QVariant &v)
{
    if (isNull(v)) return QStringLiteral("空值");
    if (v.metaType().id() == QMetaType::QString) return QStringLiteral("文字");
    if (v.metaType().id() == QMetaType::QDateTime) return QStringLiteral("日期");
    if (v.metaType().id() == QMetaType::Bool) return QStringLiteral("布尔值");
    if (numKind(v) != NumKind::None) return QStringLiteral("数字");
    return QString::fromLatin1(v.typeName());
}

// For the type check a null operand counts as Decimal, so null + a date still fails, while two
// nulls give null. Any float operand makes the result a double: a double 1.5 times a Decimal 2
// gives 3.0, and a null there reads as 0. Division by zero gives null in both paths rather than an
// error.
QVariant arithmetic(const QString &op, const QVariant &a, const QVariant &b)
{
    const NumKind ka = isNull(a) ? NumKind::Dec : numKind(a);
    const NumKind kb = isNull(b) ? NumKind::Dec : numKind(b);
    if (ka == NumKind::None || kb == NumKind::None)
        throw ReportError(QStringLiteral("'%1' 不能用于%2与%3").arg(op, typeName(a), typeName(b)));
    if (isNull(a) && isNull(b)) return QVariant();
    if (ka == NumKind::Float || kb == NumKind::Float) {
        const double x = toDouble(a), y = toDouble(b);
        if (op == QLatin1String("+")) return x + y;
        if (op == QLatin1String("-")) return x - y;
        if (op == QLatin1String("*")) return x * y;
        if (y == 0) return QVariant();
        return x / y;
    }
    const Decimal x = Decimal::fromVariant(a), y = Decimal::fromVariant(b);
    if (op == QLatin1String("+")) return QVariant::fromValue(x + y);
    if (op == QLatin1String("-")) return QVariant::fromValue(x - y);
    if (op == QLatin1String("*")) return QVariant::fromValue(x * y);
    if (y.isZero()) return QVariant();
    return QVariant::fromValue(x / y);
}

} // namespace

// On failure it returns null and writes the message only when error is non-null.
ExprPtr parseExpression(const QString &text, QString *error)
{
    try {
        Parser p(text);
        return p.parseAll();
    } catch (const ReportError &e) {
        if (error) *error = e.text();
        return nullptr;
    }
}

// Null is false, a bool keeps its value, text is true when non-empty and a number is true when
// non-zero. Any other kind, such as a date, is true.
bool isTruthy(const QVariant &v)
{
    if (isNull(v)) return false;
    if (v.metaType().id() == QMetaType::Bool) return v.toBool();
    if (v.metaType().id() == QMetaType::QString) return !v.toString().isEmpty();
    switch (numKind(v)) {
    case NumKind::Dec: return !Decimal::fromVariant(v).isZero();
    case NumKind::Float: return v.toDouble() != 0;
    default: return true;
    }
}

// Recursive evaluation; field values, variables and aggregates are delegated to ctx.
QVariant evaluateExpression(const ExprNode &n, ExprContext &ctx)
{
    switch (n.type) {
    case ExprNode::Constant:
        return n.value;
    case ExprNode::FieldRef:
        return ctx.fieldValue(n);
    case ExprNode::Variable:
        return ctx.variable(n.name);
    case ExprNode::Unary: {
        const QVariant v = evaluateExpression(*n.args[0], ctx);
        // NOT always yields a bool, and a null operand gives true.
        if (n.name == QLatin1String("NOT")) return !isTruthy(v);
        if (isNull(v)) return QVariant();
        switch (numKind(v)) {
        case NumKind::Dec: return QVariant::fromValue(-Decimal::fromVariant(v));
        case NumKind::Float: return -v.toDouble();
        default: throw ReportError(QStringLiteral("'-' 不能用于%1").arg(typeName(v)));
        }
    }
    case ExprNode::Binary: {
        const QString &op = n.name;
        // The && and || short-circuit, so the right side is not evaluated (and cannot throw) once
        // the left decides.
        if (op == QLatin1String("AND"))
            return isTruthy(evaluateExpression(*n.args[0], ctx)) && isTruthy(evaluateExpression(*n.args[1], ctx));
        if (op == QLatin1String("OR"))
            return isTruthy(evaluateExpression(*n.args[0], ctx)) || isTruthy(evaluateExpression(*n.args[1], ctx));
        const QVariant a = evaluateExpression(*n.args[0], ctx);
        const QVariant b = evaluateExpression(*n.args[1], ctx);
        // If either side is text, '+' joins the rendered texts, so 'No. ' + 5 gives "No. 5" and a
        // null adds nothing.
        if (op == QLatin1String("+") &&
            (a.metaType().id() == QMetaType::QString || b.metaType().id() == QMetaType::QString))
            return valueText(a) + valueText(b);
        if (op == QLatin1String("+") || op == QLatin1String("-") || op == QLatin1String("*") || op == QLatin1String("/"))
            return arithmetic(op, a, b);
        // The sign of compareValues drives all six comparisons; the final return covers ">=", the
        // only operator left.
        const int c = compareValues(a, b, true);
        if (op == QLatin1String("=")) return c == 0;
        if (op == QLatin1String("<>")) return c != 0;
        if (op == QLatin1String("<")) return c < 0;
        if (op == QLatin1String(">")) return c > 0;
        if (op == QLatin1String("<=")) return c <= 0;
        return c >= 0;
    }
    case ExprNode::Call: {
        // Aggregates are not computed from the tree here; the context supplies their value.
        if (n.name == QLatin1String("SUM") || n.name == QLatin1String("COUNT")) return ctx.aggregate(n);
        // Only the chosen branch of IIF is evaluated.
        if (n.name == QLatin1String("IIF"))
            return evaluateExpression(*n.args[isTruthy(evaluateExpression(*n.args[0], ctx)) ? 1 : 2], ctx);
        // TRIM, UPPER and LOWER work on the rendered text of their one argument, so a null gives
        // empty text.
        const QString s = valueText(evaluateExpression(*n.args[0], ctx));
        if (n.name == QLatin1String("TRIM")) return s.trimmed();
        if (n.name == QLatin1String("UPPER")) return s.toUpper();
        return s.toLower();
    }
    }
    return QVariant();
}

// An empty mask means default rendering. Integers print plainly without a mask and go through
// formatFloat with one. Dates widen to the start of their day, and byte arrays show a placeholder.
QString valueText(const QVariant &v, const QString &mask)
{
    if (isNull(v)) return QString();
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return mask.isEmpty() ? v.value<Decimal>().toString() : formatDecimal(mask, v.value<Decimal>());
    switch (v.metaType().id()) {
    case QMetaType::Double: case QMetaType::Float:
        return mask.isEmpty() ? floatText(v.toDouble()) : formatFloat(mask, v.toDouble());
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort:
        return mask.isEmpty() ? QString::number(v.toLongLong()) : formatFloat(mask, v.toDouble());
    case QMetaType::QDateTime:
        return mask.isEmpty() ? dateTimeText(v.toDateTime()) : formatDateTime(mask, v.toDateTime());
    case QMetaType::QDate:
        return mask.isEmpty() ? dateTimeText(v.toDate().startOfDay()) : formatDateTime(mask, v.toDate().startOfDay());
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QByteArray:
        return QStringLiteral("(BLOB)");
    default:
        return v.toString();
    }
}

// Pre-order walk: fn sees each parent before its children and may change nodes in place.
void forEachNode(const ExprPtr &root, const std::function<void(ExprNode &)> &fn)
{
    if (!root) return;
    fn(*root);
    for (const ExprPtr &a : root->args) forEachNode(a, fn);
}

// Splits text into literal segments and [expr] or [expr|mask] segments. "[[" is a literal "[", and
// out is written only on success.
bool parseTextTemplate(const QString &text, QVector<TextSegment> *out, QString *error)
{
    QVector<TextSegment> segs;
    QString lit;
    int i = 0;
    auto flush = [&] {
        if (lit.isEmpty()) return;
        TextSegment s;
        s.literal = lit;
        segs << s;
        lit.clear();
    };
    while (i < text.size()) {
        const QChar c = text[i];
        if (c != QLatin1Char('[')) {
            lit += c;
            ++i;
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == QLatin1Char('[')) {
            lit += c;
            i += 2;
            continue;
        }
        // find the matching bracket; quoted text and nested brackets do not end it
        int depth = 1, j = i + 1, bar = -1;
        bool quoted = false;
        // A quote toggles quoting, and quoted characters are skipped. Only the first '|' at the
        // outer depth starts the mask, so in "[IIF(x,'a|b',c)|0.00]" the mask is "0.00".
        for (; j < text.size(); ++j) {
            const QChar d = text[j];
            if (d == QLatin1Char('\'')) quoted = !quoted;
            else if (quoted) continue;
            else if (d == QLatin1Char('[')) ++depth;
            else if (d == QLatin1Char(']') && --depth == 0) break;
            else if (d == QLatin1Char('|') && depth == 1 && bar < 0) bar = j;
        }
        if (j >= text.size()) {
            // The reported position is 1-based.
            if (error) *error = QStringLiteral("第 %1 个字符的 '[' 缺少结尾的 ']'").arg(i + 1);
            return false;
        }
        const QString inner = text.mid(i + 1, j - i - 1);
        // The expression is the text before the bar and the mask is the trimmed text after it. The
        // source keeps the whole inner text, mask included.
        const QString exprText = bar < 0 ? inner : text.mid(i + 1, bar - i - 1);
        QString why;
        ExprPtr e = parseExpression(exprText, &why);
        if (!e) {
            if (error) *error = QStringLiteral("[%1]：%2").arg(inner, why);
            return false;
        }
        // Pending literal text is flushed first to keep segments in order. Literal characters
        // between expressions gather into one segment.
        flush();
        TextSegment s;
        s.expr = e;
        s.mask = bar < 0 ? QString() : text.mid(bar + 1, j - bar - 1).trimmed();
        s.source = inner;
        segs << s;
        i = j + 1;
    }
    flush();
    if (out) *out = segs;
    return true;
}
