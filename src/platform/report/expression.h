#pragma once
// The expressions a report text carries in square brackets, e.g.
//   第[PAGE#]页,共[TOTALPAGES]页      [ord_d.qty * ord_d.price + ord_d.other_outlay|#,##0.00]
//   [IIF(i_i_m.style = '附加', '(附加物料)', '')]      [SUM(pur_d.amount)]
//
// Grammar (names and keywords ignore letter case):
//   expr     := or
//   or       := and { OR and }            and := not { AND not }
//   not      := NOT not | compare         compare := sum [ (= | <> | < | > | <= | >=) sum ]
//   sum      := product { (+ | -) product }
//   product  := unary { (* | /) unary }   unary := - unary | primary
//   primary  := number | 'text' ('' inside is one quote) | ( expr )
//             | name ( [expr {, expr}] )  a function: SUM, COUNT, IIF, TRIM, UPPER, LOWER
//             | link.field                a field of a data link; the link name may itself
//                                         hold dots ("cache.emp.name_ch": link "cache.emp")
//             | PAGE# | TOTALPAGES | LINE# | DATE | TIME
// In a text, "[expr|mask]" formats the value with a display mask.
//
// Values: null, text, whole and fixed-point numbers (kept as Decimal, never double),
// floats (double), date-times and Booleans. + joins texts when either side is a
// text; arithmetic treats null as 0, a division by zero gives null. Comparisons
// follow the data sets: numbers as numbers, text without regard to letter case.

#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <stdexcept>

class ReportError : public std::runtime_error {
public:
    explicit ReportError(const QString &text) : std::runtime_error(text.toStdString()), text_(text) {}
    QString text() const { return text_; }

private:
    QString text_;
};

struct ExprNode;
using ExprPtr = std::shared_ptr<ExprNode>;

struct ExprNode {
    enum Type { Constant, FieldRef, Variable, Unary, Binary, Call };
    Type type = Constant;
    QVariant value;                 // Constant
    QString link, field;            // FieldRef
    QString name;                   // Variable and Call: upper case; Unary and Binary: the operator
    QVector<ExprPtr> args;
    int slot = -1;                  // SUM and COUNT: the engine's accumulator
};

// What an expression reads while it is evaluated.
class ExprContext {
public:
    virtual ~ExprContext() = default;
    virtual QVariant fieldValue(const ExprNode &ref) = 0;
    virtual QVariant variable(const QString &name) = 0;
    virtual QVariant aggregate(const ExprNode &call) = 0;
};

// Parses one expression; nullptr with *error set when it does not parse.
ExprPtr parseExpression(const QString &text, QString *error);
// Throws ReportError on a value that an operator cannot take.
QVariant evaluateExpression(const ExprNode &node, ExprContext &ctx);
bool isTruthy(const QVariant &v);
// A value as a text prints it; with a mask, numbers and dates are formatted by it.
QString valueText(const QVariant &v, const QString &mask = QString());
// Every node of a tree, the root first.
void forEachNode(const ExprPtr &root, const std::function<void(ExprNode &)> &fn);

// A report text split into literal runs and bracketed expressions.
struct TextSegment {
    QString literal;                // when expr is null
    ExprPtr expr;
    QString mask;                   // "[expr|mask]"
    QString source;                 // the bracket's inner text as written
};
// Brackets may nest ("[IIF(a.b = '[x]', 1, 2)]" keeps the quoted bracket); "[[" is a literal "[".
bool parseTextTemplate(const QString &text, QVector<TextSegment> *out, QString *error);
