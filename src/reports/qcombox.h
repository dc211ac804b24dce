#pragma once
// A drop-down list that keeps a key beside every text it shows: Items are the texts,
// Values the keys at the same positions, Value the key of the chosen item. It can
// fill both lists itself from an SQL text run on a set of books (first column the
// key, second the text); the query builder fills them directly instead.

#include <QComboBox>
#include <QStringList>

class TComboBoxQ : public QComboBox {
    Q_OBJECT
public:
    explicit TComboBoxQ(QWidget *owner = nullptr);

    QStringList SQL;           // the statement, one line per entry
    QString DatabaseName;      // the set of books it runs on
    QStringList Values;        // entry i is the key of item i
    bool AllOption = false;    // loading puts "*" first

    // The texts, in the order shown.
    QStringList Items() const;
    // The key of the chosen item; empty when none is chosen.
    QString Value() const;

    bool Active() const { return active_; }
    // Activating loads the lists once and chooses "*" when present, else the first
    // item; deactivating only clears the shown text and keeps the items.
    void setActive(bool b);

    // Whether the box keeps its items in text order (the keys follow them).
    bool Sorted = false;

private:
    void LoadItems();
    bool active_ = false;
};
