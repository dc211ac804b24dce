/*
 * Compiles a client filter text into a predicate over a data set's current record by recursive
 * descent. The precedence runs from or (loosest) through and, then not, down to a single
 * comparison, and each level wraps the closures built by the level below. Literals are fixed at
 * compile time, but field values are read afresh on every call, so one compiled filter can be run
 * row after row. Any syntax error throws DbError quoting the whole expression.
 */
#include "filterexpr.h"
#include "dataset.h"
#include "errors.h"

#include <QRegularExpression>
#include <atomic>
#include <memory>

namespace {

// A process-wide tally of LIKE patterns turned into regular expressions. Relaxed ordering is
// enough because nothing else is ordered by it.
std::atomic<quint64> likeCompilations{0};

using Value = std::function<QVariant(DataSet *)>;
using Pred = std::function<bool(DataSet *)>;

struct Parser {
    QString s;
    int i = 0;

    [[noreturn]] void fail(const QString &why) { throw DbError(QStringLiteral("过滤条件错误: %1 (%2)").arg(why, s)); }
    void skip() { while (i < s.size() && s[i].isSpace()) ++i; }
    // Matches a keyword without regard to case, and only as a whole word. A letter, digit or
    // underscore right after it means a longer name, so a field named notes is not read as not
    // followed by es. On a miss the position is left where skip() put it.
    bool word(const char *w)
    {
        skip();
        const QString ww = QLatin1String(w);
        if (s.mid(i, ww.size()).compare(ww, Qt::CaseInsensitive) != 0) return false;
        int e = i + ww.size();
        if (e < s.size() && (s[e].isLetterOrNumber() || s[e] == QLatin1Char('_'))) return false;
        i = e;
        return true;
    }
    bool sym(const char *t)
    {
        skip();
        const QString tt = QLatin1String(t);
        if (s.mid(i, tt.size()) != tt) return false;
        i += tt.size();
        return true;
    }

    Pred parseOr()
    {
        Pred l = parseAnd();
        // Left-associative, and both sides short-circuit, so the right side is not evaluated for a
        // row the left side already decides.
        while (word("or")) { Pred r = parseAnd(); l = [l, r](DataSet *d) { return l(d) || r(d); }; }
        return l;
    }
    Pred parseAnd()
    {
        Pred l = parseNot();
        while (word("and")) { Pred r = parseNot(); l = [l, r](DataSet *d) { return l(d) && r(d); }; }
        return l;
    }
    Pred parseNot()
    {
        if (word("not")) { Pred p = parseNot(); return [p](DataSet *d) { return !p(d); }; }
        return parseCmp();
    }
    Pred parseCmp()
    {
        skip();
        int save = i;
        if (sym("(")) {
            // a parenthesised condition, unless it is a value in parentheses
            Pred p = parseOr();
            if (sym(")")) return p;
            // No closing parenthesis followed, so rewind and let the opening parenthesis be read
            // again as the start of a value.
            i = save;
        }
        // Set only when the right side is a quoted literal ending in a star. Numbers, null and
        // field names leave it false.
        bool literalStar = false;
        Value l = parseValue(nullptr);
        if (word("is")) {
            bool neg = word("not");
            if (!word("null")) fail(QStringLiteral("IS 之后应为 NULL"));
            return [l, neg](DataSet *d) { QVariant v = l(d); bool n = !v.isValid() || v.isNull(); return neg ? !n : n; };
        }
        if (word("like")) {
            Value r = parseValue(&literalStar);
            // the pattern is compiled when it changes (once for a literal), not for every row
            struct Compiled { bool ready = false; QString pattern; QRegularExpression re; };
            auto compiled = std::make_shared<Compiled>();
            return [l, r, compiled](DataSet *d) {
                QVariant v = l(d);
                if (!v.isValid() || v.isNull()) return false;
                const QString pattern = r(d).toString();
                // The cache sits behind a shared_ptr, so every copy of the predicate shares it. A
                // literal pattern compiles once, and a field-valued pattern compiles again only
                // when its text changes.
                if (!compiled->ready || pattern != compiled->pattern) {
                    QString p;
                    for (QChar ch : pattern) {
                        // Both % and * match any run of characters and _ matches exactly one;
                        // everything else is escaped. For example, 'A%' becomes \A(?:A.*)\z, which
                        // matches abc but not xab.
                        if (ch == QLatin1Char('%') || ch == QLatin1Char('*')) p += QLatin1String(".*");
                        else if (ch == QLatin1Char('_')) p += QLatin1Char('.');
                        else p += QRegularExpression::escape(QString(ch));
                    }
                    compiled->re = QRegularExpression(QStringLiteral("\\A(?:") + p + QStringLiteral(")\\z"),
                                                      QRegularExpression::CaseInsensitiveOption |
                                                      QRegularExpression::DotMatchesEverythingOption);
                    compiled->re.optimize();
                    compiled->pattern = pattern;
                    compiled->ready = true;
                    likeCompilations.fetch_add(1, std::memory_order_relaxed);
                }
                return compiled->re.match(v.toString()).hasMatch();
            };
        }
        QString op;
        for (const char *o : {"<>", "!=", "<=", ">=", "=", "<", ">"})
            if (sym(o)) { op = QLatin1String(o); break; }
        if (op.isEmpty()) fail(QStringLiteral("缺少比较运算符"));
        Value r = parseValue(&literalStar);
        // For name = 'ab*', the star is dropped and the value must start with ab, ignoring case.
        // Only = and <> work this way; != compares the star as text.
        const bool prefix = literalStar && (op == QLatin1String("=") || op == QLatin1String("<>"));
        return [l, r, op, prefix](DataSet *d) {
            QVariant a = l(d), b = r(d);
            if (prefix) {
                QString want = b.toString();
                want.chop(1);
                bool m = (a.isValid() && !a.isNull()) && a.toString().startsWith(want, Qt::CaseInsensitive);
                return op == QLatin1String("=") ? m : !m;
            }
            const bool an = !a.isValid() || a.isNull(), bn = !b.isValid() || b.isNull();
            // With a null side, = holds only when both sides are null, <> and != hold only when
            // exactly one is, and every ordering operator is false.
            if (an || bn) return op == QLatin1String("<>") || op == QLatin1String("!=") ? an != bn : (op == QLatin1String("=") && an && bn);
            int c = compareValues(a, b, true);
            if (op == QLatin1String("=")) return c == 0;
            if (op == QLatin1String("<>") || op == QLatin1String("!=")) return c != 0;
            if (op == QLatin1String("<")) return c < 0;
            if (op == QLatin1String(">")) return c > 0;
            if (op == QLatin1String("<=")) return c <= 0;
            return c >= 0;
        };
    }
    Value parseValue(bool *endsWithStar)
    {
        skip();
        if (i >= s.size()) fail(QStringLiteral("条件不完整"));
        QChar c = s[i];
        // Either quote opens a literal, and the same quote closes it. A doubled quote stands for
        // one, so 'O''Brien' yields O'Brien. Running off the end throws.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            QChar q = c;
            QString lit;
            ++i;
            for (;;) {
                if (i >= s.size()) fail(QStringLiteral("字符串没有结束"));
                if (s[i] == q) {
                    if (i + 1 < s.size() && s[i + 1] == q) { lit += q; i += 2; continue; }
                    ++i;
                    break;
                }
                lit += s[i++];
            }
            if (endsWithStar) *endsWithStar = lit.endsWith(QLatin1Char('*'));
            return [lit](DataSet *) { return QVariant(lit); };
        }
        // Takes a leading digit, minus or point, then digits and points only. Decimal::parse
        // judges the text, so a lone - throws here.
        if (c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('.')) {
            int j = i + 1;
            while (j < s.size() && (s[j].isDigit() || s[j] == QLatin1Char('.'))) ++j;
            QString num = s.mid(i, j - i);
            i = j;
            auto d = Decimal::parse(num);
            if (!d) fail(QStringLiteral("数值无效"));
            QVariant v = QVariant::fromValue(*d);
            return [v](DataSet *) { return v; };
        }
        if (word("null")) return [](DataSet *) { return QVariant(); };
        QString name;
        // Brackets allow any characters up to the first ], spaces included, and are not part of
        // the name.
        if (c == QLatin1Char('[')) {
            int j = s.indexOf(QLatin1Char(']'), i);
            if (j < 0) fail(QStringLiteral("字段名没有结束"));
            name = s.mid(i + 1, j - i - 1);
            i = j + 1;
        } else {
            int j = i;
            while (j < s.size() && (s[j].isLetterOrNumber() || s[j] == QLatin1Char('_'))) ++j;
            if (j == i) fail(QStringLiteral("无法识别的字符 '%1'").arg(c));
            name = s.mid(i, j - i);
            i = j;
        }
        // The field is looked up by name each time the predicate runs, not once at compile time.
        return [name](DataSet *d) { return d->fieldByName(name)->value(); };
    }
};

} // namespace

std::function<bool(DataSet *)> compileFilter(const QString &expr)
{
    Parser p{expr};
    Pred pred = p.parseOr();
    p.skip();
    // Leftover text is refused, so a = 1 b fails rather than being cut off at b.
    if (p.i != expr.size()) p.fail(QStringLiteral("多余的内容"));
    return pred;
}

quint64 likePatternCompilations() { return likeCompilations.load(std::memory_order_relaxed); }
