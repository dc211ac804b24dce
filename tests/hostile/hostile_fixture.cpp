/*
 * Supplies the hostile tests with values, checks and access to a window's inputs. valuesFor picks
 * the texts to feed a field by its type and storable says which of them the field must take;
 * inputsOf gathers a window's editable boxes, memos, lists and grid columns, and pasteInto or
 * pasteIntoCell put a text into one through the clipboard and Ctrl+V. dumpBooks, taken before and
 * after a save, and changes between the two show what the save wrote, while readBack fetches one
 * stored value by a bound key. HostileTest gives every case a fixed user, clock and reference
 * rows, and releases them after.
 */
#include "hostile_fixture.h"

#include <ui/form.h>

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace hostile {

namespace {

// Appended to the width texts so their character count and UTF-16 length differ: at width 10, nine
// X and this character make 10 characters but 11 units.
const QString Wide = QStringLiteral("😀");  // one character, two UTF-16 units

} // namespace

// Checks each UTF-16 unit: anything below 0x20, which takes in NUL, tab, line breaks and ESC, or
// 0x7f counts; an empty text has none.
bool hasControl(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) return true;
    return false;
}

// A type not listed below gets no values and so yields no cases.
QVector<Value> valuesFor(const Field *f)
{
    switch (f->dataType()) {
    case FieldType::String:
    case FieldType::FixedString: {
        QVector<Value> v = {
            {"a quote", QStringLiteral("a'b")},
            {"a condition always true", QStringLiteral("' OR '1'='1")},
            {"a statement", QStringLiteral("x'); DELETE FROM PDS; --")},
            {"wildcards and escapes", QStringLiteral("%_\\'[0-9]\"")},
            {"a NUL", QStringLiteral("A") + QChar(0) + QStringLiteral("B")},
            {"an escape sequence", QStringLiteral("A\x1b[0mB")},
            {"beyond the basic plane", QStringLiteral("𠀀") + Wide},
        };
        // Exactly the width in characters, so it must be taken: width 4 gives three X and the wide
        // character, 4 characters in 5 units.
        if (f->size() > 1) v.append({"the column's width", QString(f->size() - 1, QLatin1Char('X')) + Wide});
        // One character past the width, so it must be refused; with a width of 0 or less neither
        // text is added and storable sets no limit.
        if (f->size() > 0) v.append({"longer than the column", QString(f->size(), QLatin1Char('X')) + Wide});
        return v;
    }
    case FieldType::Memo:
        // Of these, storable refuses only the NUL one.
        return {{"a statement", QStringLiteral("x'); DELETE FROM PDS; --")},
                {"a NUL", QStringLiteral("A") + QChar(0) + QStringLiteral("B")},
                {"beyond the basic plane", QStringLiteral("𠀀") + Wide},
                {"a long text", QString(70000, QChar(0x4e2d))}};
    case FieldType::DateTime:
        // storable refuses every date and number value, so each of these must be turned away with
        // a message.
        return {{"a statement", QStringLiteral("2024-03-15'); DELETE FROM PDS; --")},
                {"no such day", QStringLiteral("2024-02-30")},
                {"a control character", QStringLiteral("2024-03-15\x01")}};
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::Float:
    case FieldType::Decimal:
        return {{"a statement", QStringLiteral("1'); DELETE FROM PDS; --")},
                {"beyond any number", QStringLiteral("1e999")},
                {"a NUL", QStringLiteral("1") + QChar(0)},
                {"beyond the basic plane", QStringLiteral("𝟙")}};
    default:
        return {};
    }
}

// Texts for search and filter boxes, the same whatever the column; beside the field values they
// add a backslash, character classes, a line break and a 500-character text.
QVector<Value> filterValues()
{
    return {
        {"a quote", QStringLiteral("a'b")},
        {"a condition always true", QStringLiteral("' OR '1'='1")},
        {"a statement", QStringLiteral("x'); DELETE FROM PDS; --")},
        {"wildcards", QStringLiteral("%_")},
        {"a backslash", QStringLiteral("a\\b")},
        {"a character class", QStringLiteral("[0-9]")},
        {"a class no engine reads alike", QStringLiteral("[0-9][z-a]")},
        {"beyond the basic plane", QStringLiteral("𠀀") + Wide},
        {"a long text", QString(500, QLatin1Char('X'))},
        {"a NUL", QStringLiteral("A") + QChar(0) + QStringLiteral("B")},
        {"a line break", QStringLiteral("A\nB")},
        {"an escape sequence", QStringLiteral("A\x1b[0mB")},
    };
}

// Strings must hold no control character and at most size() characters, counted by characterCount
// rather than in UTF-16 units; size 0 or less sets no limit. At size 3, "a'b" is taken while A,
// NUL, B is refused for the NUL.
bool storable(const Field *f, const QString &text)
{
    switch (f->dataType()) {
    case FieldType::String:
    case FieldType::FixedString:
        return !hasControl(text) && (f->size() <= 0 || characterCount(text) <= f->size());
    case FieldType::Memo:
        return !hasControl(text);
    default:
        return false;  // no value fed to a number or a date is one
    }
}

// Every table's rows as text: cells joined by 0x1f, a null cell written as <null>, and each
// table's rows sorted so the comparison does not depend on the order the database returns them. A
// failing select throws DbError instead of giving a partial dump.
Dump dumpBooks(Connection *conn)
{
    QSqlDatabase db = conn->database();
    Dump out;
    for (const QString &name : testing_support::tableNames(conn)) {
        const QString t = name.toUpper();
        QSqlQuery rows(db);
        if (!rows.exec(QStringLiteral("SELECT * FROM ") + t)) throw DbError(rows.lastError().text());
        QStringList list;
        while (rows.next()) {
            QStringList cells;
            const QSqlRecord r = rows.record();
            for (int i = 0; i < r.count(); ++i)
                cells << (r.isNull(i) ? QStringLiteral("<null>") : r.value(i).toString());
            list << cells.join(QChar(0x1f));
        }
        list.sort();
        out.insert(t, list);
    }
    return out;
}

// Only tables present in after are compared. Rows are matched as a multiset: each row of after
// uses up one equal row of before, and rows of before left over are the removed ones. Before a,a,b
// and after a,b,c give added c and removed a.
QVector<TableChange> changes(const Dump &before, const Dump &after)
{
    QVector<TableChange> out;
    for (auto it = after.begin(); it != after.end(); ++it) {
        const QStringList was = before.value(it.key());
        if (was == it.value()) continue;
        TableChange c{it.key(), {}, {}};
        QStringList rest = was;
        for (const QString &row : it.value())
            if (!rest.removeOne(row)) c.added << row;
        c.removed = rest;
        out << c;
    }
    return out;
}

// Each widget gets the text as a paste: clipboard set, everything selected, Ctrl+V, events
// processed. The first matching kind wins; the data-aware kinds also get pushText, which plain
// line edits and combo boxes do not, and a widget of none of these kinds is left untouched.
void pasteInto(QWidget *box, const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
    if (auto *e = qobject_cast<DbEdit *>(box)) {
        e->selectAll();
        TypeKey(e, Qt::Key_V, QString(), Qt::ControlModifier);
        QCoreApplication::processEvents();
        e->pushText();
    } else if (auto *m = qobject_cast<DbMemo *>(box)) {
        m->selectAll();
        TypeKey(m, Qt::Key_V, QString(), Qt::ControlModifier);
        QCoreApplication::processEvents();
        m->pushText();
    } else if (auto *c = qobject_cast<DbComboBox *>(box)) {
        c->lineEdit()->selectAll();
        TypeKey(c, Qt::Key_V, QString(), Qt::ControlModifier);
        QCoreApplication::processEvents();
        c->pushText();
    } else if (auto *l = qobject_cast<QLineEdit *>(box)) {
        l->selectAll();
        TypeKey(l, Qt::Key_V, QString(), Qt::ControlModifier);
        QCoreApplication::processEvents();
    } else if (auto *pick = qobject_cast<QComboBox *>(box)) {
        pick->lineEdit()->selectAll();
        TypeKey(pick, Qt::Key_V, QString(), Qt::ControlModifier);
        QCoreApplication::processEvents();
    }
}

void pasteIntoCell(DbGrid *grid, int column, const QString &text)
{
    DataSet *ds = grid->dataSource()->dataSet();
    // With no current row displayCurrentRow is negative, and row 0 is fed instead.
    const QModelIndex idx = grid->model()->index(qMax(0, ds->displayCurrentRow()), column);
    grid->setCurrentIndex(idx);
    grid->edit(idx);
    auto *editor = qobject_cast<QLineEdit *>(grid->indexWidget(idx));
    // A column whose editor is not a line edit gets nothing pasted.
    if (!editor) return;
    QGuiApplication::clipboard()->setText(text);
    editor->selectAll();
    TypeKey(editor, Qt::Key_V, QString(), Qt::ControlModifier);
    // Tab hands the cell over and moves on; the next cell is left as it is
    TypeKey(editor, Qt::Key_Tab);
    QCoreApplication::processEvents();
    // Closing the editor Tab opened, without a commit, is what leaves the next cell unchanged;
    // events are processed again so the close takes effect before the row is checked.
    if (QWidget *next = grid->indexWidget(grid->currentIndex()))
        emit grid->itemDelegate()->closeEditor(next, QAbstractItemDelegate::RevertModelCache);
    QCoreApplication::processEvents();
    // Tab out of the last column goes on to the next row: back to the row fed
    if (grid->currentIndex().row() != idx.row()) grid->setCurrentIndex(grid->model()->index(idx.row(), column));
}

// Only fields of kind Data that are not read-only count. Hidden, disabled or read-only boxes and
// memos, and lists that cannot be typed in, are passed over. Box inputs carry no grid and column
// -1; grid inputs carry no widget.
QVector<Input> inputsOf(QWidget *window, const QVector<DbGrid *> &grids)
{
    QVector<Input> out;
    auto boundField = [](FieldLink *link) -> Field * {
        Field *f = link->field();
        return f && f->fieldKind() == FieldKind::Data && !f->readOnly() ? f : nullptr;
    };
    for (DbEdit *e : window->findChildren<DbEdit *>()) {
        if (e->isHidden() || !e->isEnabled() || e->isReadOnly()) continue;
        if (Field *f = boundField(e->link())) out.append({f->fieldName() + QStringLiteral(" (box)"), e, nullptr, -1, f->dataSet(), f->fieldName()});
    }
    for (DbMemo *m : window->findChildren<DbMemo *>()) {
        if (m->isHidden() || !m->isEnabled() || m->isReadOnly()) continue;
        if (Field *f = boundField(m->link())) out.append({f->fieldName() + QStringLiteral(" (memo)"), m, nullptr, -1, f->dataSet(), f->fieldName()});
    }
    for (DbComboBox *c : window->findChildren<DbComboBox *>()) {
        if (c->isHidden() || !c->isEnabled() || !c->isEditable()) continue;
        if (Field *f = boundField(c->link())) out.append({f->fieldName() + QStringLiteral(" (list)"), c, nullptr, -1, f->dataSet(), f->fieldName()});
    }
    for (DbGrid *g : grids) {
        DataSetModel *m = g->gridModel();
        // Editability is read from row 0's flags, so a grid with no rows contributes no columns.
        if (m->rowCount() == 0) continue;
        for (int col = 0; col < m->columnCount(); ++col) {
            if (!(m->flags(m->index(0, col)) & Qt::ItemIsEditable)) continue;
            Field *f = m->fieldAt(col);
            out.append({f->fieldName() + QStringLiteral(" (") + g->objectName() + QLatin1Char(')'), nullptr, g, col, f->dataSet(), f->fieldName()});
        }
    }
    return out;
}

// Table, column and key names go into the query text through arg; only the key value is bound.
// Returns the first matching row's value, or a null QVariant when no row matches; a failing query
// throws DbError.
QVariant readBack(Connection *conn, const QString &table, const QString &column, const QString &keyColumn, const QString &key)
{
    QSqlQuery q(conn->database());
    q.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(column, table, keyColumn));
    q.addBindValue(key);
    if (!q.exec()) throw DbError(q.lastError().text());
    return q.next() ? q.value(0) : QVariant();
}

} // namespace hostile

// Each case starts as user CLERK at a fixed moment with no typed number, on reference rows that
// the windows' header and line values name (E1 in D1, C1, M1, RMB, PCS, L1, P1, PR1) and on
// documents such as O1, S1 and R1 that lines point to. W1 is left bare, and the records test fills
// it in.
void HostileTest::SetUp()
{
    BooksTest::SetUp();
    AppMsg.UserId = QStringLiteral("CLERK");
    OtherMsg.TypedNumber.clear();
    Env::setClock([] { return QDateTime(QDate(2024, 3, 15), QTime(10, 0)); });
    const char *rows[] = {
        "INSERT INTO COM (com_id, name_ch) VALUES ('01', '甲乙制造有限公司')",
        "INSERT INTO EMP (emp_id, name_ch, dep_id) VALUES ('E1', '张三', 'D1')",
        "INSERT INTO EMP (emp_id, name_ch) VALUES ('CLERK', '王五')",
        "INSERT INTO DEP (dep_id, dep_name) VALUES ('D1', '生产部')",
        "INSERT INTO CUS (cus_id, cus_name, emp_id) VALUES ('C1', '甲公司', 'E1')",
        "INSERT INTO MAK (mak_id, mak_name, emp_id) VALUES ('M1', '乙工厂', 'E1')",
        "INSERT INTO CUR (cur_id, cur_name) VALUES ('RMB', '人民币')",
        "INSERT INTO UNI (uni_id, name1) VALUES ('PCS', '个')",
        "INSERT INTO STK (stk_id, stk_name) VALUES ('L1', '成品仓')",
        "INSERT INTO GLO (glo_id, name1) VALUES ('G1', '五金')",
        "INSERT INTO SEN (sen_id, name1) VALUES ('S1', '条文')",
        "INSERT INTO PROCESS (process_id, process_name) VALUES ('PR1', '冲压')",
        "INSERT INTO PDS (pds_id, pds_name, uni_id, stk_id, glo_id, mak_id, pur_mak, post) VALUES ('P1', '螺丝', 'PCS', 'L1', 'G1', 'M1', '购', '1')",
        "INSERT INTO ORD_M (ord_m_id, cus_id, emp_id, cur_id) VALUES ('O1', 'C1', 'E1', 'RMB')",
        "INSERT INTO ORD_D (ord_m_id, pds_id, uni_id, qty, cus_id) VALUES ('O1', 'P1', 'PCS', 2, 'C1')",
        "INSERT INTO PUR_M (pur_m_id, mak_id, emp_id, cur_id) VALUES ('PO1', 'M1', 'E1', 'RMB')",
        "INSERT INTO I_O_M (i_o_m_id, cus_id, emp_id, cur_id, post) VALUES ('S1', 'C1', 'E1', 'RMB', '1')",
        "INSERT INTO I_I_M (i_i_m_id, mak_id, emp_id, post) VALUES ('R1', 'M1', 'E1', '1')",
        "INSERT INTO STA_M (sta_m_id, emp_id, post) VALUES ('D1', 'E1', '1')",
        "INSERT INTO P_I_M (p_i_m_id, emp_id, dep_id, post) VALUES ('I1', 'E1', 'D1', '1')",
        "INSERT INTO PAIGONG_M (pur_m_id) VALUES ('W1')",
        "INSERT INTO NED_M (ned_m_id, emp_id) VALUES ('N1', 'E1')",
        "INSERT INTO QTO_M (qto_m_id, cus_id, emp_id) VALUES ('Q1', 'C1', 'E1')",
        "INSERT INTO IOI_M (ioi_m_id, cus_id, emp_id) VALUES ('B1', 'C1', 'E1')",
    };
    for (const char *r : rows) exec(QString::fromUtf8(r));
}

void HostileTest::TearDown()
{
    // Pending modals are cleared and the clock released before the base teardown, so nothing left
    // waiting by a failed case carries over.
    modals.clearPending();
    Env::setClock(nullptr);
    BooksTest::TearDown();
}
