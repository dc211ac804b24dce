/*
 * Works out, from a statement's text alone, the type each result column will have, by tokenizing
 * it, parsing it into selects with their branches, select items and FROM sources, and typing items
 * only when asked. Selects are kept in one vector by index, 0 being the whole statement, and each
 * records the select and branch it sits in, so name lookups can walk outward from a subquery to
 * the queries around it. column() types a result column by position or by name through columnAt,
 * itemType and infer, which recurse into subqueries, common table expressions and derived tables
 * and cache what they find. Real tables' columns come from the TableLookup given to the
 * constructor, and anything that cannot be settled is left as an unknown type. tables() and
 * readsOnce() answer from the parsed sources without typing anything.
 */
#include "resulttypes.h"
#include "connection.h"

#include <QHash>
#include <QSet>
#include <QVector>
#include <algorithm>
#include <vector>

namespace {

// One lexical token; pos and end are character offsets into the statement, end one past the last
// character, so sql.mid(pos, end - pos) is its spelling.
struct Tok {
    enum Kind { Word, Quoted, Number, Text, Punct };
    Kind kind;
    QString text;       // words and quoted names in lower case (names compare without case)
    int depth = 0;      // parentheses open before the token; a pair has its surroundings' depth
    int pos = 0, end = 0;
    int match = -1;     // a parenthesis's partner
};

// A name starts with a letter or underscore and goes on with letters, digits, underscores and
// dollar signs, so "t$1" is one word.
bool isNameStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); }

// The statement as tokens; false when its quotes or parentheses do not close.
bool tokenize(const QString &sql, std::vector<Tok> &out)
{
    // Indexes in out of the parentheses still open; its size when a token is pushed is that
    // token's depth.
    std::vector<int> open;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    auto push = [&](Tok::Kind k, qsizetype from, qsizetype to, QString text) {
        // A "(" takes its depth before it is pushed on open and a ")" after it is popped, so both
        // halves of a pair get the depth around them: in "f(a)" f and both parentheses have depth
        // 0 and a has 1.
        Tok t{k, std::move(text), int(open.size()), int(from), int(to), -1};
        out.push_back(std::move(t));
    };
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) { ++i; continue; }
        // A line comment runs to the end of the line or of the statement; the newline itself is
        // then skipped as space.
        if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            while (i < n && sql[i] != QLatin1Char('\n')) ++i;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const qsizetype e = sql.indexOf(QLatin1String("*/"), i + 2);
            // An unclosed block comment makes the whole statement untokenizable.
            if (e < 0) return false;
            i = e + 2;
            continue;
        }
        const qsizetype from = i;
        // A string literal: two quotes in a row stand for one quote and do not end it, so 'it''s'
        // is a single token. Its text is left empty; only its kind is used later.
        if (c == QLatin1Char('\'')) {
            ++i;
            for (;;) {
                if (i >= n) return false;
                if (sql[i] == QLatin1Char('\'')) {
                    if (i + 1 < n && sql[i + 1] == QLatin1Char('\'')) { i += 2; continue; }
                    break;
                }
                ++i;
            }
            ++i;
            push(Tok::Text, from, i, QString());
            continue;
        }
        // A quoted name ends at the first closing character, with no doubling; its text is the
        // name without quotes, lowercased like words, so "Total" and total compare equal.
        if (c == QLatin1Char('"') || c == QLatin1Char('[') || c == QLatin1Char('`')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            const qsizetype e = sql.indexOf(close, i + 1);
            if (e < 0) return false;
            push(Tok::Quoted, from, e + 1, sql.mid(i + 1, e - i - 1).toLower());
            i = e + 1;
            continue;
        }
        // A number is a run of digits and dots; an e or E is an exponent only when a digit follows
        // it, after an optional sign, so "2e" reads as the number 2 and then the word e.
        if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && sql[i + 1].isDigit())) {
            while (i < n && (sql[i].isDigit() || sql[i] == QLatin1Char('.'))) ++i;
            if (i < n && (sql[i] == QLatin1Char('e') || sql[i] == QLatin1Char('E'))) {
                qsizetype k = i + 1;
                if (k < n && (sql[k] == QLatin1Char('+') || sql[k] == QLatin1Char('-'))) ++k;
                if (k < n && sql[k].isDigit()) {
                    i = k;
                    while (i < n && sql[i].isDigit()) ++i;
                }
            }
            push(Tok::Number, from, i, sql.mid(from, i - from));
            continue;
        }
        if (isNameStart(c)) {
            while (i < n && isNameChar(sql[i])) ++i;
            push(Tok::Word, from, i, sql.mid(from, i - from).toLower());
            continue;
        }
        if (c == QLatin1Char('(')) {
            push(Tok::Punct, from, i + 1, QStringLiteral("("));
            // The index pushed is the "(" token's own index in out, which the matching ")" reads
            // back.
            open.push_back(int(out.size()) - 1);
            ++i;
            continue;
        }
        if (c == QLatin1Char(')')) {
            // A closing parenthesis with nothing open fails the tokenizing; otherwise the pair get
            // each other's index in match.
            if (open.empty()) return false;
            const int partner = open.back();
            open.pop_back();
            push(Tok::Punct, from, i + 1, QStringLiteral(")"));
            out.back().match = partner;
            out[size_t(partner)].match = int(out.size()) - 1;
            ++i;
            continue;
        }
        // The listed two-character operators are taken whole; any other character, such as a
        // comma, dot, star or semicolon, becomes a one-character punctuation token.
        static const char *const pairs[] = {"||", "<=", ">=", "<>", "!=", "==", "::"};
        QString op(c);
        if (i + 1 < n)
            for (const char *p : pairs)
                if (c == QLatin1Char(p[0]) && sql[i + 1] == QLatin1Char(p[1])) op = QLatin1String(p);
        i += op.size();
        push(Tok::Punct, from, i, op);
    }
    // Parentheses left open also fail the tokenizing.
    return open.empty();
}

bool isNumeric(FieldType t)
{
    return t == FieldType::Integer || t == FieldType::SmallInt || t == FieldType::Float || t == FieldType::Decimal;
}
bool isWhole(FieldType t) { return t == FieldType::Integer || t == FieldType::SmallInt; }
bool isTextual(FieldType t) { return t == FieldType::String || t == FieldType::FixedString || t == FieldType::Memo; }

ColumnType unknownType() { return ColumnType{}; }
ColumnType nullType()
{
    ColumnType t;
    t.state = ColumnType::Null;
    return t;
}
// Size and scale default to 0 when the caller gives none.
ColumnType known(FieldType type, int size = 0, int scale = 0)
{
    ColumnType t;
    t.state = ColumnType::Known;
    t.type = type;
    t.size = size;
    t.scale = scale;
    return t;
}

// The type both of two values can be held in (coalesce, CASE, a union's branches).
ColumnType merge(const ColumnType &a, const ColumnType &b)
{
    // Two of one type keep it; a size of 0 on either side makes the result's size 0, otherwise the
    // larger size is kept, and the larger scale always is: String(10) with String(20) gives
    // String(20), with String(0) gives String(0).
    if (a.type == b.type) {
        ColumnType r = a;
        r.size = a.size == 0 || b.size == 0 ? 0 : std::max(a.size, b.size);
        r.scale = std::max(a.scale, b.scale);
        return r;
    }
    // Among numbers a float wins, then a decimal keeps its own size and scale, and two whole types
    // give Integer: SmallInt with Decimal(10,2) gives Decimal(10,2).
    if (isNumeric(a.type) && isNumeric(b.type)) {
        if (a.type == FieldType::Float || b.type == FieldType::Float) return known(FieldType::Float);
        if (a.type == FieldType::Decimal || b.type == FieldType::Decimal) {
            const ColumnType &d = a.type == FieldType::Decimal ? a : b;
            const ColumnType &o = a.type == FieldType::Decimal ? b : a;
            return known(FieldType::Decimal, o.type == FieldType::Decimal ? std::max(d.size, o.size) : d.size,
                         o.type == FieldType::Decimal ? std::max(d.scale, o.scale) : d.scale);
        }
        return known(FieldType::Integer);
    }
    // Two texts give Memo if either is Memo and String otherwise.
    if (isTextual(a.type) && isTextual(b.type))
        return known(a.type == FieldType::Memo || b.type == FieldType::Memo ? FieldType::Memo : FieldType::String);
    // a text beside anything else is read as text
    if (isTextual(a.type) || isTextual(b.type)) return known(FieldType::String);
    // Any other pair of unlike types is left undecided.
    return unknownType();
}

// Nulls add nothing, so a list of only nulls, or an empty one, gives the Null type; any unknown
// member makes the whole unknown. [Null, Integer, Decimal(8,2)] gives Decimal(8,2).
ColumnType combine(const QVector<ColumnType> &types)
{
    ColumnType out = nullType();
    for (const ColumnType &t : types) {
        if (t.state == ColumnType::Unknown) return unknownType();
        if (t.state == ColumnType::Null) continue;
        out = out.state == ColumnType::Null ? t : merge(out, t);
        if (out.state == ColumnType::Unknown) return out;
    }
    return out;
}

// + - * / %: whole numbers stay whole (both engines divide them so), anything else
// numeric is a float; texts and dates are left to the engine.
ColumnType arithmetic(const QVector<ColumnType> &types)
{
    // Nulls are skipped and an all-null list stays Null; Integer with SmallInt gives Integer,
    // while Integer with Decimal gives Float, not Decimal.
    bool any = false, whole = true;
    for (const ColumnType &t : types) {
        if (t.state == ColumnType::Unknown) return unknownType();
        if (t.state == ColumnType::Null) continue;
        if (!isNumeric(t.type)) return unknownType();
        any = true;
        whole = whole && isWhole(t.type);
    }
    if (!any) return nullType();
    return known(whole ? FieldType::Integer : FieldType::Float);
}

bool oneOf(const QString &w, std::initializer_list<const char *> words)
{
    for (const char *x : words)
        if (w == QLatin1String(x)) return true;
    return false;
}

// Words after which a select item's last word is no alias of it.
bool endsAnExpression(const QString &w) { return oneOf(w, {"null", "end", "true", "false", "and", "or", "not", "distinct", "all", "asc", "desc"}); }
// Words that end a select list or a FROM clause.
bool endsSelectList(const QString &w)
{
    return oneOf(w, {"from", "where", "group", "having", "order", "limit", "window", "offset", "fetch", "for", "into"});
}
bool endsFrom(const QString &w) { return oneOf(w, {"where", "group", "having", "order", "limit", "window", "offset", "fetch", "for"}); }
bool joinWord(const QString &w) { return oneOf(w, {"join", "natural", "left", "right", "full", "inner", "outer", "cross", "lateral"}); }
bool notAnAlias(const QString &w) { return joinWord(w) || endsFrom(w) || oneOf(w, {"on", "using", "as", "union", "intersect", "except"}); }

} // namespace

// Holds the tokens and every select parsed from them, all addressed by index so selects, branches
// and items can point at each other and at the scope around them.
struct ResultTypes::Impl {
    // One row source of a FROM clause: a named table or common table expression, or a derived
    // table by its select's index.
    struct Source {
        QString alias;      // lower case; empty: the table's own name
        QString aliasText;  // the alias as the statement spells it
        QString table;      // a table or common table expression
        int select = -1;    // a derived table
    };
    // One select-list entry: b and e bound the expression's tokens without its alias, name is what
    // the result calls the column, and columnRef marks a bare or qualified column name.
    struct Item {
        int b = 0, e = 0;   // the expression's tokens
        QString name;       // lower case
        bool star = false;
        QString qualifier;  // of "q.*"
        bool columnRef = false;
    };
    // One branch of a select: its list and FROM sources, with ok false when it does not start with
    // SELECT or is empty.
    struct Core {
        QVector<Item> items;
        QVector<Source> sources;
        int nested = -1;    // a branch that is a parenthesized select of its own
        bool ok = true;
    };
    // A statement or subquery: its compound branches in order, the common table expressions it
    // defines by name and select index, and outer and outerCore, the select and branch it is
    // nested in, or -1.
    struct Select {
        QVector<Core> branches;
        QVector<QPair<QString, int>> ctes;
        QStringList columnNames;    // a common table expression's own names for its columns
        int outer = -1, outerCore = -1;
    };

    QString sql;
    TableLookup tables;
    std::vector<Tok> toks;
    bool ok = false;
    // Held through unique_ptr so a reference to a Select stays good while later parsing grows the
    // vector.
    std::vector<std::unique_ptr<Select>> selects;
    // The key packs the subquery's first and end token as (b << 32) | e, so typing the same
    // subquery again reuses its select instead of parsing it anew.
    QHash<qint64, int> subqueryAt;              // a scalar subquery's tokens -> its select
    // The key packs select, branch and item as (sel << 32) | (branch << 16) | k: select 2, branch
    // 1, item 3 gives 0x200010003.
    QHash<qint64, ColumnType> itemTypes;        // (select, branch, item) -> type
    // Items whose type is being worked out right now; meeting one again means it depends on
    // itself.
    QSet<qint64> inProgress;
    int depth = 0;                              // recursion, bounded for any input

    struct Guard {
        Impl *d;
        bool ok;
        // ok turns false once 200 guards are live at once, and the destructor undoes the count
        // either way; parseSelect, parseFrom, selectColumnNamed, infer and term each build one on
        // entry and stop when it is false.
        explicit Guard(Impl *i) : d(i), ok(++i->depth < 200) {}
        ~Guard() { --d->depth; }
    };

    // word, punct and isName check bounds, so callers may look one past a range or at -1 without
    // testing first; words compare lowercased, as tokenize stored them.
    bool word(int i, const char *w) const
    {
        return i >= 0 && i < int(toks.size()) && toks[size_t(i)].kind == Tok::Word && toks[size_t(i)].text == QLatin1String(w);
    }
    bool punct(int i, const char *p) const
    {
        return i >= 0 && i < int(toks.size()) && toks[size_t(i)].kind == Tok::Punct && toks[size_t(i)].text == QLatin1String(p);
    }
    bool isName(int i) const
    {
        return i >= 0 && i < int(toks.size()) && (toks[size_t(i)].kind == Tok::Word || toks[size_t(i)].kind == Tok::Quoted);
    }
    const Tok &tok(int i) const { return toks[size_t(i)]; }

    // ------------------------------------------------------------ structure

    int parseSelect(int b, int e, int outer, int outerCore)
    {
        // The select is registered before any check so its index is returned even when parsing
        // stops early; a select past the depth limit stays empty.
        Guard g(this);
        const int index = int(selects.size());
        selects.push_back(std::make_unique<Select>());
        selects.back()->outer = outer;
        selects.back()->outerCore = outerCore;
        if (!g.ok) return index;
        // Parentheses around the whole range are stripped, so "((select 1))" parses as "select 1".
        while (b < e && punct(b, "(") && tok(b).match == e - 1) { ++b; --e; }
        int i = b;
        // Each common table expression is a name, an optional column list, AS, an optional NOT
        // MATERIALIZED and a parenthesized body; anything else ends the parse with no branches.
        if (word(i, "with")) {
            ++i;
            if (word(i, "recursive")) ++i;
            while (i < e && isName(i)) {
                const QString name = tok(i).text;
                ++i;
                QStringList columns;
                if (punct(i, "(")) {
                    for (int k = i + 1; k < tok(i).match; ++k)
                        if (isName(k)) columns << tok(k).text;
                    i = tok(i).match + 1;
                }
                if (!word(i, "as")) return index;
                ++i;
                if (word(i, "not")) ++i;
                if (word(i, "materialized")) ++i;
                if (!punct(i, "(") || tok(i).match >= e) return index;
                // A body's outer is this select, so cteNamed finds every expression of this WITH,
                // itself included; its outerCore of -1 puts no branch's sources in its scope.
                const int body = parseSelect(i + 1, tok(i).match, index, -1);
                selects[size_t(body)]->columnNames = columns;
                selects[size_t(index)]->ctes.append({name, body});
                i = tok(i).match + 1;
                if (!punct(i, ",")) break;
                ++i;
            }
        }
        // A WITH with nothing after it gives a select with no branches.
        if (i >= e) return index;
        // the branches of a compound select
        const int base = tok(i).depth;
        int from = i;
        for (int k = i; k <= e; ++k) {
            const bool split = k == e || (tok(k).depth == base && (word(k, "union") || word(k, "intersect") || word(k, "except")));
            if (!split) continue;
            // parseCore runs before the append, which lets it read the branch's index as the
            // current count.
            Core core = parseCore(from, k, index);
            selects[size_t(index)]->branches.append(core);
            from = k + 1;
            if (word(from, "all") || word(from, "distinct")) ++from;
        }
        return index;
    }

    Core parseCore(int b, int e, int sel)
    {
        Core core;
        // The index this branch will have once parseSelect appends it.
        const int coreIndex = selects[size_t(sel)]->branches.size();
        if (b >= e) { core.ok = false; return core; }
        // A parenthesized branch is a select of its own nested in this branch; its items stand for
        // the branch's.
        if (punct(b, "(") && tok(b).match == e - 1) {
            core.nested = parseSelect(b + 1, e - 1, sel, coreIndex);
            return core;
        }
        // VALUES or anything else but SELECT marks the branch failed, which firstCore and columnAt
        // treat as untypable.
        if (!word(b, "select")) { core.ok = false; return core; }
        const int base = tok(b).depth;
        int i = b + 1;
        if (word(i, "distinct")) {
            ++i;
            // DISTINCT ON and its parenthesized expressions are passed over.
            if (word(i, "on") && punct(i + 1, "(")) i = tok(i + 1).match + 1;
        } else if (word(i, "all")) {
            ++i;
        }
        // The list ends at the first clause word at the select's own depth, or at the range's end;
        // items split at commas at that depth, so "f(a, b)" is one item, and an empty list still
        // gives one empty item.
        int listEnd = i;
        while (listEnd < e && !(tok(listEnd).depth == base && tok(listEnd).kind == Tok::Word && endsSelectList(tok(listEnd).text))) ++listEnd;
        int itemStart = i;
        for (int k = i; k <= listEnd; ++k) {
            if (k < listEnd && !(tok(k).depth == base && punct(k, ","))) continue;
            core.items.append(parseItem(itemStart, k));
            itemStart = k + 1;
        }
        if (word(listEnd, "from")) {
            int fromEnd = listEnd + 1;
            while (fromEnd < e && !(tok(fromEnd).depth == base && tok(fromEnd).kind == Tok::Word && endsFrom(tok(fromEnd).text))) ++fromEnd;
            // the sources are read into the core once it is in place: a derived table's
            // own scope is this core
            selects[size_t(sel)]->branches.append(core);
            // The sources land in branches[coreIndex] of the temporary copy; takeLast brings them
            // back into core, and parseSelect appends it again at that same index, so derived
            // tables' outerCore stays right.
            parseFrom(listEnd + 1, fromEnd, sel, coreIndex);
            core = selects[size_t(sel)]->branches.takeLast();
        }
        return core;
    }

    Item parseItem(int b, int e)
    {
        Item item;
        item.b = b;
        item.e = e;
        if (b >= e) return item;
        // A lone star or q.* stands for columns not listed here; such items get no name and no
        // type.
        if (e - b == 1 && punct(b, "*")) { item.star = true; return item; }
        if (e - b == 3 && isName(b) && punct(b + 1, ".") && punct(b + 2, "*")) {
            item.star = true;
            item.qualifier = tok(b).text;
            return item;
        }
        const int last = e - 1;
        // A trailing name is an alias after AS, or right after a name, number, string or closing
        // parenthesis that is not an operator word: "price*qty total" is named total and "count(*)
        // n" is named n, but "a.b" and "x and y" have none.
        if (e - b >= 2 && isName(last) && !(tok(last).kind == Tok::Word && endsAnExpression(tok(last).text))) {
            if (word(last - 1, "as")) {
                item.name = tok(last).text;
                item.e = last - 1;
            } else if (!punct(last - 1, ".") &&
                       (isName(last - 1) || tok(last - 1).kind == Tok::Number || tok(last - 1).kind == Tok::Text || punct(last - 1, ")")) &&
                       !(tok(last - 1).kind == Tok::Word && oneOf(tok(last - 1).text, {"and", "or", "not", "is", "in", "like", "between", "case", "when", "then", "else"}))) {
                item.name = tok(last).text;
                item.e = last;
            }
        }
        // With the alias cut off, an item of one name or q.name is a column reference.
        const int n = item.e - item.b;
        const bool ref = (n == 1 && isName(item.b)) || (n == 3 && isName(item.b) && punct(item.b + 1, ".") && isName(item.b + 2));
        item.columnRef = ref;
        // Without an alias, "T.Price" is named price and "Price * 2" by its lowercased source text
        // "price * 2", spaced as written.
        if (item.name.isEmpty()) {
            // as the engine names it: a column by its name, anything else by its text
            if (ref) item.name = tok(item.e - 1).text;
            else item.name = sql.mid(tok(item.b).pos, tok(item.e - 1).end - tok(item.b).pos).toLower();
        }
        return item;
    }

    void parseFrom(int b, int e, int sel, int core)
    {
        // Sources are appended to branch core of select sel; a parenthesized join recurses here
        // with the same sel and core, so its tables join that branch's list.
        Guard g(this);
        if (!g.ok || b >= e) return;
        const int base = tok(b).depth;
        int i = b;
        while (i < e) {
            // Commas and join words between sources are passed over.
            if (punct(i, ",") || (tok(i).kind == Tok::Word && joinWord(tok(i).text))) { ++i; continue; }
            Source src;
            bool have = false;
            if (punct(i, "(")) {
                const int m = tok(i).match;
                // A parenthesis opening with SELECT, WITH or another parenthesis is a derived
                // table nested in this branch.
                if (word(i + 1, "select") || word(i + 1, "with") || punct(i + 1, "(")) {
                    src.select = parseSelect(i + 1, m, sel, core);
                    have = true;
                } else {
                    parseFrom(i + 1, m, sel, core);   // a parenthesized join
                }
                i = m + 1;
            } else if (isName(i)) {
                src.table = tok(i).text;
                ++i;
                // A dotted name keeps its last part, so "main.orders" is looked up as orders.
                while (punct(i, ".") && isName(i + 1)) { src.table = tok(i + 1).text; i += 2; }
                // A name followed by parentheses is a table function; its source is dropped, but
                // an alias after it is still stepped over.
                if (punct(i, "(")) {
                    // a table function: its columns are not known
                    src.table.clear();
                    i = tok(i).match + 1;
                }
                have = !src.table.isEmpty();
            } else {
                ++i;
                continue;
            }
            // A word that begins a join, a clause or a set operator is no alias, so in "from t
            // where" t has none.
            if (word(i, "as")) ++i;
            if (isName(i) && !(tok(i).kind == Tok::Word && notAnAlias(tok(i).text))) {
                src.alias = tok(i).text;
                // aliasText keeps the spelling and any quotes as written, for readsOnce to hand
                // back.
                src.aliasText = sql.mid(tok(i).pos, tok(i).end - tok(i).pos);
                ++i;
                if (punct(i, "(")) i = tok(i).match + 1;   // its columns' own names
            }
            // Only a table or derived table is kept, not a table function.
            if (have) selects[size_t(sel)]->branches[core].sources.append(src);
            // the join's condition, up to the next source
            while (i < e && !(tok(i).depth == base && (punct(i, ",") || (tok(i).kind == Tok::Word && joinWord(tok(i).text))))) ++i;
        }
    }

    // ------------------------------------------------------------ names

    int cteNamed(int sel, const QString &name) const
    {
        // Searches this select and then each enclosing one, so a nearer expression of the same
        // name wins.
        for (int s = sel; s >= 0; s = selects[size_t(s)]->outer)
            for (const auto &c : selects[size_t(s)]->ctes)
                if (c.first == name) return c.second;
        return -1;
    }

    // A column of a source: found, and its type.
    bool sourceColumn(const Source &src, int sel, const QString &name, ColumnType &out)
    {
        // A derived table, or a name that is a common table expression in scope, is searched by
        // its select's columns; only other names go to the table lookup, which may be unset.
        int sub = src.select;
        if (sub < 0) sub = cteNamed(sel, src.table);
        if (sub >= 0) return selectColumnNamed(sub, name, out);
        const TableInfo *t = tables ? tables(src.table) : nullptr;
        if (!t) return false;
        const ColumnInfo *c = t->column(name);
        if (!c) return false;
        out = known(c->type, c->size, c->scale);
        return true;
    }

    bool sourceNamed(const Source &src, const QString &q) const
    {
        // An aliased source answers only to its alias: in "from orders o", orders.id does not find
        // it.
        return src.alias.isEmpty() ? src.table == q : src.alias == q;
    }

    ColumnType columnRef(int sel, int core, const QString &qualifier, const QString &name)
    {
        // Walks from the given branch outward through the branches enclosing it, so a correlated
        // subquery finds the outer query's columns; a branch of -1, as for a WITH body, is skipped
        // and the walk goes on.
        for (int s = sel, c = core; s >= 0; c = selects[size_t(s)]->outerCore, s = selects[size_t(s)]->outer) {
            if (c < 0 || c >= selects[size_t(s)]->branches.size()) continue;
            const QVector<Source> sources = selects[size_t(s)]->branches[c].sources;
            for (const Source &src : sources) {
                // Unqualified, the first source with the column wins; qualified, the first source
                // of that name decides, and if it lacks the column the reference is unknown rather
                // than searched further out.
                if (!qualifier.isEmpty() && !sourceNamed(src, qualifier)) continue;
                ColumnType t;
                if (sourceColumn(src, s, name, t)) return t;
                if (!qualifier.isEmpty()) return unknownType();
            }
        }
        return unknownType();
    }

    // ------------------------------------------------------------ selects' columns

    // The first branch that holds a select list (a parenthesized one is followed).
    bool firstCore(int &sel) const
    {
        // Follows at most 100 parenthesized first branches; sel ends on the select holding the
        // list, and false means no branches, a failed branch or nesting past that bound.
        for (int guard = 0; guard < 100; ++guard) {
            const Select &s = *selects[size_t(sel)];
            if (s.branches.isEmpty()) return false;
            if (s.branches[0].nested < 0) return s.branches[0].ok;
            sel = s.branches[0].nested;
        }
        return false;
    }

    bool selectColumnNamed(int sel, const QString &name, ColumnType &out)
    {
        Guard g(this);
        if (!g.ok) return false;
        // Column names from a common table expression's list are read from the select asked about,
        // before firstCore may move sel into a parenthesized branch; they match items by position.
        const int pos = selects[size_t(sel)]->columnNames.indexOf(name);
        if (!firstCore(sel)) return false;
        const Core &first = selects[size_t(sel)]->branches[0];
        if (pos >= 0) {
            // A position past the list or onto a star cannot be typed.
            if (pos >= first.items.size() || first.items[pos].star) return false;
            out = columnAt(sel, pos);
            return true;
        }
        // Otherwise the first item called by that name gives the type, as the first branch names
        // the result's columns.
        for (int k = 0; k < first.items.size(); ++k)
            if (!first.items[k].star && first.items[k].name == name) {
                out = columnAt(sel, k);
                return true;
            }
        // through a star of the first branch
        for (const Item &it : first.items) {
            if (!it.star) continue;
            // A star's sources are searched from the first branch outward, a qualified star only
            // in its own source.
            const ColumnType t = columnRef(sel, 0, it.qualifier, name);
            if (t.state != ColumnType::Unknown) {
                out = t;
                return true;
            }
        }
        return false;
    }

    // Item k of a select's first branch: a column of the first branch's table is that
    // column, as the engines tell it; otherwise the branches together decide.
    ColumnType columnAt(int sel, int k)
    {
        const Select &s = *selects[size_t(sel)];
        // A single branch decides alone, and so does a first item that is a plain column of known
        // type.
        const ColumnType first = itemType(sel, 0, k);
        if (s.branches.size() == 1) return first;
        if (s.branches[0].items[k].columnRef && first.known()) return first;
        QVector<ColumnType> all{first};
        for (int b = 1; b < s.branches.size(); ++b) {
            const Core &c = s.branches[b];
            // A branch that cannot be laid beside the first, being nested, failed, of another
            // width or holding a star, leaves the first branch's type.
            if (c.nested >= 0 || !c.ok || c.items.size() != s.branches[0].items.size()) return first;
            if (std::any_of(c.items.begin(), c.items.end(), [](const Item &it) { return it.star; })) return first;
            all.append(itemType(sel, b, k));
        }
        // Otherwise all branches merge: "select 1 union select 2.5" gives Float, and "select null
        // union select 'a'" gives String.
        return combine(all);
    }

    ColumnType itemType(int sel, int branch, int k)
    {
        const qint64 key = (qint64(sel) << 32) | (qint64(branch) << 16) | qint64(k);
        // A cached type is returned as is, so each item is typed once however often it is asked
        // for.
        if (auto it = itemTypes.constFind(key); it != itemTypes.constEnd()) return it.value();
        if (inProgress.contains(key)) return unknownType();   // a recursive definition
        inProgress.insert(key);
        const Item item = selects[size_t(sel)]->branches[branch].items[k];
        // A star item has no single type.
        const ColumnType t = item.star ? unknownType() : infer(item.b, item.e, sel, branch);
        inProgress.remove(key);
        itemTypes.insert(key, t);
        return t;
    }

    // ------------------------------------------------------------ expressions

    ColumnType infer(int b, int e, int sel, int core)
    {
        Guard g(this);
        if (!g.ok || b >= e) return unknownType();
        // Parentheses around the whole range hold either a scalar subquery, typed as its first
        // column, or a grouped expression, typed by what is inside.
        if (punct(b, "(") && tok(b).match == e - 1) {
            if (word(b + 1, "select") || word(b + 1, "with")) {
                // The subquery is parsed once per token range and then found in subqueryAt; its
                // outer is this select and branch, so its columns may refer to ours.
                const qint64 key = (qint64(b) << 32) | qint64(e);
                int sub = subqueryAt.value(key, -1);
                if (sub < 0) {
                    sub = parseSelect(b + 1, e - 1, sel, core);
                    subqueryAt.insert(key, sub);
                }
                int first = sub;
                if (!firstCore(first) || selects[size_t(first)]->branches[0].items.isEmpty()) return unknownType();
                return columnAt(first, 0);
            }
            return infer(b + 1, e - 1, sel, core);
        }
        // Only tokens at the expression's own depth are scanned; a parenthesis pair shares that
        // depth, so a call or group counts as one operand.
        const int base = tok(b).depth;
        QVector<QPair<int, int>> operands;
        int start = b;
        bool expectOperand = true, concat = false;
        for (int k = b; k < e; ++k) {
            const Tok &t = tok(k);
            if (t.depth != base) continue;
            // A CASE is skipped to its matching END, counting nested CASEs, and counts as one
            // operand; a CASE with no END leaves the type unknown.
            if (word(k, "case")) {
                int nest = 0;
                for (; k < e; ++k) {
                    if (tok(k).depth != base) continue;
                    if (word(k, "case")) ++nest;
                    else if (word(k, "end") && --nest == 0) break;
                }
                if (k >= e) return unknownType();
                expectOperand = false;
                continue;
            }
            if (t.kind == Tok::Punct) {
                const QString &p = t.text;
                // A plus or minus where an operand is expected is a sign; elsewhere it splits off
                // an operand, as do *, / and %. "a + b * 2" gives operands a, b and 2: precedence
                // does not matter, as arithmetic only asks whether all are whole.
                if (p == QLatin1String("+") || p == QLatin1String("-")) {
                    if (expectOperand) continue;   // a sign
                    operands.append({start, k});
                    start = k + 1;
                    expectOperand = true;
                } else if (p == QLatin1String("*") || p == QLatin1String("/") || p == QLatin1String("%")) {
                    // A star where an operand is expected is not arithmetic, so the type is left
                    // unknown.
                    if (expectOperand) return unknownType();
                    operands.append({start, k});
                    start = k + 1;
                    expectOperand = true;
                } else if (p == QLatin1String("||")) {
                    concat = true;
                    expectOperand = true;
                } else if (p == QLatin1String(")")) {
                    expectOperand = false;
                } else if (p == QLatin1String("(") || p == QLatin1String(".")) {
                    // a call's arguments or a qualified name follow
                } else {
                    return unknownType();   // comparisons, casts: left to the engine
                }
                continue;
            }
            // Logical, pattern, collation and window words leave the type to the engine.
            if (t.kind == Tok::Word &&
                oneOf(t.text, {"and", "or", "not", "is", "in", "like", "between", "glob", "regexp", "exists", "ilike", "similar",
                               "escape", "collate", "over", "filter"}))
                return unknownType();
            expectOperand = false;
        }
        // concat is checked first, so "a || b + 1" is a String.
        if (concat) return known(FieldType::String);
        if (!operands.isEmpty()) {
            operands.append({start, e});
            QVector<ColumnType> types;
            for (const auto &o : operands) types.append(term(o.first, o.second, sel, core));
            return arithmetic(types);
        }
        // A single operand is typed by term.
        return term(b, e, sel, core);
    }

    ColumnType term(int b, int e, int sel, int core)
    {
        Guard g(this);
        if (!g.ok || b >= e) return unknownType();
        // A sign keeps its operand's type when that is numeric or not known; "-'a'" is unknown.
        if (punct(b, "+") || punct(b, "-")) {
            const ColumnType t = term(b + 1, e, sel, core);
            if (t.known() && !isNumeric(t.type)) return unknownType();
            return t;
        }
        if (punct(b, "(") && tok(b).match == e - 1) return infer(b, e, sel, core);
        const int n = e - b;
        const Tok &t = tok(b);
        if (n == 1) {
            if (t.kind == Tok::Number) {
                // A number with a dot or exponent is Float, otherwise Integer: "42" gives Integer,
                // "4.2" and "4e2" give Float.
                const bool fraction = t.text.contains(QLatin1Char('.')) || t.text.contains(QLatin1Char('e'), Qt::CaseInsensitive);
                return known(fraction ? FieldType::Float : FieldType::Integer);
            }
            if (t.kind == Tok::Text) return known(FieldType::String);
            if (word(b, "null")) return nullType();
            if (t.kind == Tok::Word && oneOf(t.text, {"true", "false", "current_date", "current_time", "current_timestamp"}))
                return unknownType();
            // A bare name is looked up unqualified through the sources in scope.
            if (isName(b)) return columnRef(sel, core, QString(), t.text);
            return unknownType();
        }
        if (n == 3 && isName(b) && punct(b + 1, ".") && isName(b + 2)) return columnRef(sel, core, t.text, tok(b + 2).text);
        if (word(b, "case") && word(e - 1, "end")) return caseType(b, e, sel, core);
        // CAST takes the words after the last AS at its own parentheses' inner depth, joined with
        // spaces, to columnTypeFromDeclared: "cast(x as decimal(10,2))" passes "decimal ( 10 , 2
        // )"; an AS of a nested cast lies deeper and is not taken.
        if (word(b, "cast") && punct(b + 1, "(") && tok(b + 1).match == e - 1) {
            int as = -1;
            for (int k = b + 2; k < e - 1; ++k)
                if (tok(k).depth == t.depth + 1 && word(k, "as")) as = k;
            if (as < 0 || as + 1 >= e - 1) return unknownType();
            QStringList words;
            for (int k = as + 1; k < e - 1; ++k) words << (tok(k).kind == Tok::Punct || tok(k).kind == Tok::Number ? tok(k).text : tok(k).text);
            ColumnInfo c;
            columnTypeFromDeclared(words.join(QLatin1Char(' ')), c);
            return known(c.type, c.size, c.scale);
        }
        // A word followed by parentheses that close the range is a function call.
        if (t.kind == Tok::Word && punct(b + 1, "(") && tok(b + 1).match == e - 1) return call(t.text, b + 2, e - 1, sel, core);
        return unknownType();
    }

    ColumnType caseType(int b, int e, int sel, int core)
    {
        // At the CASE's own depth, nest counts CASE words so the keywords of a CASE nested at that
        // depth are passed over; each result runs from after THEN or ELSE to the next WHEN, ELSE
        // or END.
        const int base = tok(b).depth;
        QVector<ColumnType> results;
        int nest = 0, resultFrom = -1;
        for (int k = b; k < e; ++k) {
            if (tok(k).depth != base) continue;
            const bool open = word(k, "case"), close = word(k, "end");
            if (open) ++nest;
            if (nest == 1 && (word(k, "when") || word(k, "else") || close)) {
                if (resultFrom >= 0) results.append(infer(resultFrom, k, sel, core));
                resultFrom = -1;
            }
            if (nest == 1 && (word(k, "then") || word(k, "else"))) resultFrom = k + 1;
            if (close) --nest;
        }
        // Conditions are not typed, and a CASE with no ELSE adds no null: "case when x then 1 else
        // 2.5 end" gives Float.
        return combine(results);
    }

    ColumnType call(const QString &name, int b, int e, int sel, int core)
    {
        QVector<QPair<int, int>> args;
        if (b < e) {
            const int base = tok(b).depth;
            int start = b;
            // Arguments split at commas at their own depth; a leading DISTINCT or ALL is dropped
            // from the first.
            for (int k = b; k <= e; ++k)
                if (k == e || (tok(k).depth == base && punct(k, ","))) {
                    args.append({start, k});
                    start = k + 1;
                }
            if (word(args[0].first, "distinct") || word(args[0].first, "all")) ++args[0].first;
        }
        // Arguments are inferred only when a function's rule reads them.
        auto arg = [&](int i) { return i < args.size() ? infer(args[i].first, args[i].second, sel, core) : unknownType(); };
        auto all = [&] {
            QVector<ColumnType> v;
            for (int i = 0; i < args.size(); ++i) v.append(arg(i));
            return v;
        };
        // count is Integer whatever its argument, so count(*) never types the star.
        if (name == QLatin1String("count")) return known(FieldType::Integer);
        // sum of whole numbers is Integer, of other numbers or texts Float; a null or unknown
        // argument passes through.
        if (name == QLatin1String("sum")) {
            const ColumnType a = arg(0);
            if (a.state != ColumnType::Known) return a;
            if (isWhole(a.type)) return known(FieldType::Integer);
            if (isNumeric(a.type) || isTextual(a.type)) return known(FieldType::Float);
            return unknownType();
        }
        // avg and total are Float unless the argument has the Null type.
        if (oneOf(name, {"avg", "total"})) {
            const ColumnType a = arg(0);
            return a.state == ColumnType::Null ? a : known(FieldType::Float);
        }
        // min and max with one argument have its type; with more they take the merged type of all.
        if (oneOf(name, {"min", "max"})) return args.size() == 1 ? arg(0) : combine(all());
        if (oneOf(name, {"coalesce", "ifnull", "isnull", "nvl"})) return combine(all());
        // nullif has its first argument's type.
        if (name == QLatin1String("nullif")) return arg(0);
        if (name == QLatin1String("abs")) {
            const ColumnType a = arg(0);
            return a.known() && !isNumeric(a.type) ? unknownType() : a;
        }
        if (name == QLatin1String("round")) {
            const ColumnType a = arg(0);
            if (a.state == ColumnType::Null) return a;
            // round is Float for any numeric or unknown argument.
            return a.known() && !isNumeric(a.type) ? unknownType() : known(FieldType::Float);
        }
        if (oneOf(name, {"upper", "lower", "trim", "ltrim", "rtrim", "substr", "substring", "replace", "left", "right", "concat",
                         "lpad", "rpad", "repeat", "reverse"}))
            return known(FieldType::String);
        if (oneOf(name, {"length", "char_length", "character_length", "octet_length", "instr", "strpos"})) return known(FieldType::Integer);
        // Any other function is left unknown.
        return unknownType();
    }
};

// An empty statement, or one whose quotes, block comments or parentheses do not close, is not ok
// and types nothing; otherwise the whole of it is parsed as select 0.
ResultTypes::ResultTypes(const QString &sql, TableLookup tables) : d_(std::make_unique<Impl>())
{
    d_->sql = sql;
    d_->tables = std::move(tables);
    d_->ok = tokenize(sql, d_->toks) && !d_->toks.empty();
    if (d_->ok) d_->parseSelect(0, int(d_->toks.size()), -1, -1);
}

ResultTypes::~ResultTypes() = default;

ColumnType ResultTypes::column(int index, const QString &name, int count) const
{
    // Position is used only when the first branch has no star and as many items as the result has
    // columns; otherwise the column is found by its lowercased name, so "select * from t" is typed
    // through t's columns.
    if (!d_->ok || d_->selects.empty()) return ColumnType{};
    int sel = 0;
    if (!d_->firstCore(sel)) return ColumnType{};
    const auto &items = d_->selects[size_t(sel)]->branches[0].items;
    const bool starred = std::any_of(items.begin(), items.end(), [](const Impl::Item &it) { return it.star; });
    if (!starred && items.size() == count && index >= 0 && index < count) return d_->columnAt(sel, index);
    ColumnType t;
    if (d_->selectColumnNamed(sel, name.toLower(), t)) return t;
    return ColumnType{};
}

// Lists each source that names neither a derived table nor a common table expression visible from
// its select, once, lowercased and without schema, in order of first appearance.
QStringList ResultTypes::tables() const
{
    QStringList out;
    for (size_t s = 0; s < d_->selects.size(); ++s)
        for (const Impl::Core &core : d_->selects[s]->branches)
            for (const Impl::Source &src : core.sources)
                if (src.select < 0 && !src.table.isEmpty() && d_->cteNamed(int(s), src.table) < 0 && !out.contains(src.table))
                    out << src.table;
    return out;
}

// True when the outermost select's first branch, a parenthesized one followed, reads the table as
// exactly one direct source, parenthesized joins included but not derived tables; alias gets the
// last such source's alias as spelled, empty when it has none, and is written even when the answer
// is false.
bool ResultTypes::readsOnce(const QString &table, QString &alias) const
{
    if (!d_->ok || d_->selects.empty()) return false;
    int sel = 0;
    if (!d_->firstCore(sel)) return false;
    const QString name = table.toLower();
    int found = 0;
    for (const Impl::Source &src : d_->selects[size_t(sel)]->branches[0].sources)
        if (src.select < 0 && src.table == name) {
            alias = src.aliasText;
            ++found;
        }
    return found == 1;
}
