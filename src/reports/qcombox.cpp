/*
 * A read-only combo box filled from a database query, showing the second column's texts while the
 * parallel Values list keeps the first column's keys, index for index. Switching it active reloads
 * the items and selects the "*" item if there is one, else the first; switching it off only clears
 * the selection. LoadItems opens a connection and a query just for the load, shows a warning and
 * leaves the box empty when opening fails, and can put a "*" item first and sort the texts,
 * reordering Values to match.
 */
#include "qcombox.h"

#include <db/connection.h>
#include <db/dataset.h>
#include <db/errors.h>
#include <db/field.h>
#include <db/server.h>
#include <ui/messages.h>

#include <pub_unit.h>

#include <algorithm>
#include <memory>

TComboBoxQ::TComboBoxQ(QWidget *owner) : QComboBox(owner)
{
    setEditable(false);  // a drop-down list: only its items can be chosen
    setCurrentIndex(-1);
}

QStringList TComboBoxQ::Items() const
{
    QStringList items;
    items.reserve(count());
    for (int i = 0; i < count(); ++i) items << itemText(i);
    return items;
}

QString TComboBoxQ::Value() const
{
    const int i = currentIndex();
    // An index of -1, or one past the end of Values, gives an empty string.
    return i >= 0 && i < Values.size() ? Values.at(i) : QString();
}

void TComboBoxQ::setActive(bool b)
{
    // Setting the same state again does nothing, so it does not reload.
    if (b == active_) return;
    setCurrentIndex(-1);
    active_ = b;
    if (!b) return;
    LoadItems();
    const int all = findText(QStringLiteral("*"), Qt::MatchExactly | Qt::MatchCaseSensitive);
    // An empty list leaves no selection (-1).
    setCurrentIndex(all >= 0 ? all : (count() > 0 ? 0 : -1));
}

void TComboBoxQ::LoadItems()
{
    clear();
    Values.clear();
    const QString sql = SQL.join(QLatin1Char('\n'));
    // A blank statement or database name loads nothing and leaves the box empty.
    if (sql.trimmed().isEmpty() || DatabaseName.trimmed().isEmpty()) return;

    // The query and its connection live only for this load, also when a step fails.
    auto conn = std::make_unique<Connection>();
    auto query = std::make_unique<DataSet>(nullptr, conn.get());
    QStringList texts, keys;
    try {
        conn->setSettings(BooksServer::create(ServerSettings())->settingsFor(DatabaseName.trimmed()));
        conn->open();
        query->setSql(sql);
        query->open();
        // A result with no columns is treated as a database error, so the same warning is shown.
        if (query->fieldCount() == 0) throw DbError(QString());
    } catch (const DbError &) {
        MessageDlg(QStringLiteral("SQL語法錯誤或資料庫有誤!"), MsgType::Warning, mbOK);
        return;
    }
    // The "*" item, whose key is also "*", comes first, before any sorting.
    if (AllOption) {
        addItem(QStringLiteral("*"));
        Values << QStringLiteral("*");
        texts << QStringLiteral("*");
        keys << QStringLiteral("*");
    }
    for (query->first(); !query->eof(); query->next()) {
        // a result of one column has no text to show: that is the statement's fault, told as such
        Field *text = query->field(1);
        if (!text) throw DbError(QStringLiteral("字段索引超出范围: 1"));
        const QString key = query->field(0)->asString();
        addItem(text->asString());
        Values << key;
        texts << text->asString();
        keys << key;
    }
    query->close();
    if (Sorted) {
        QStringList items = Items();
        // A stable, case-insensitive sort: "b", "A", "a" becomes "A", "a", "b".
        std::stable_sort(items.begin(), items.end(), [](const QString &a, const QString &b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });
        clear();
        addItems(items);
        // Each sorted text's key is looked up through that text's position in the unsorted texts
        // list.
        for (int i = 0; i < items.size(); ++i) Values[i] = keys.at(texts.indexOf(items.at(i)));
    }
}
