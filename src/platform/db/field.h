#pragma once
// A column of a data set as the windows see it: typed access to the current
// record, display settings, and the validate/change events that run on every
// assignment.

#include "decimal.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <functional>

class DataSet;

enum class FieldType { Unknown, String, FixedString, Memo, Integer, SmallInt, Float, Decimal, DateTime, Blob, Boolean };
enum class FieldKind { Data, Lookup, Calculated };

class Field {
public:
    using Event = std::function<void(Field *)>;

    Field(DataSet *owner, const QString &name, FieldType type, int size, FieldKind kind);

    DataSet *dataSet() const { return owner_; }
    const QString &fieldName() const { return name_; }
    FieldType dataType() const { return type_; }
    FieldKind fieldKind() const { return kind_; }
    int size() const { return size_; }
    void setSize(int s) { size_ = s; }
    int scale() const { return scale_; }
    void setScale(int s) { scale_ = s; }
    int index() const;                      // position in the data set's field list
    bool isNumeric() const;
    bool isString() const { return type_ == FieldType::String || type_ == FieldType::FixedString || type_ == FieldType::Memo; }

    // Where a column comes from, "TABLE.column", the table spelt as the statement spells
    // it: what names the column unambiguously in a statement over several tables. Empty
    // for a calculated or lookup field and for a result column no table column stands
    // behind (a sum, a renamed column).
    QString origin() const;

    QString displayLabel() const { return label_.isEmpty() ? name_ : label_; }
    void setDisplayLabel(const QString &l) { label_ = l; }
    QString displayFormat() const { return displayFormat_; }
    void setDisplayFormat(const QString &f) { displayFormat_ = f; }
    QString editMask() const { return editMask_; }
    void setEditMask(const QString &m) { editMask_ = m; }
    bool required() const { return required_; }
    void setRequired(bool r) { required_ = r; }
    bool visible() const { return visible_; }
    void setVisible(bool v) { visible_ = v; }
    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool r) { readOnly_ = r; }
    // Text assigned loses its blanks at both ends (QString::trimmed), not only the
    // trailing ones: for codes that are typed again elsewhere and must match.
    bool trimmed() const { return trimmed_; }
    void setTrimmed(bool t) { trimmed_ = t; }
    int displayWidth() const { return displayWidth_ > 0 ? displayWidth_ : (size_ > 0 ? size_ : 10); }
    void setDisplayWidth(int w) { displayWidth_ = w; }

    // Reading the current record (or the record being calculated).
    QVariant value() const;                 // invalid QVariant for null
    QVariant oldValue() const;              // as last read from / written to the database
    bool isNull() const;
    QString asString() const;               // null reads as ""
    int asInteger() const;
    qint64 asLargeInt() const;
    double asFloat() const;
    Decimal asDecimal() const;
    QDateTime asDateTime() const;
    bool asBoolean() const;
    QByteArray asBytes() const;
    QString displayText() const;            // with the display format
    QString text() const { return asString(); }

    // Writing: the data set must be editing or inserting. Empty text becomes null,
    // strings lose trailing blanks; text longer than the field's width, or holding a
    // control character, is refused with a message naming the field. Validate runs
    // first (it may refuse by SilentAbort or any error), then the value is stored,
    // then change runs.
    void setValue(const QVariant &v);
    void setAsString(const QString &s);
    void setAsInteger(int v) { setValue(QVariant(v)); }
    void setAsFloat(double v) { setValue(QVariant(v)); }
    void setAsDecimal(const Decimal &v) { setValue(QVariant::fromValue(v)); }
    void setAsDateTime(const QDateTime &v) { setValue(v.isValid() ? QVariant(v) : QVariant()); }
    void setAsBoolean(bool v) { setValue(QVariant(v)); }
    void setAsBytes(const QByteArray &b) { setValue(b.isNull() ? QVariant() : QVariant(b)); }
    void clear() { setValue(QVariant()); }

    Event onValidate;
    Event onChange;
    // How a window shows and takes this field's text, where it differs from the
    // display format (a calendar of its own, say). Null values are shown empty.
    std::function<QString(const QVariant &value)> onGetText;
    std::function<void(Field *, const QString &text)> onSetText;
    // A number the window keeps with the field (a sort direction, say).
    int tag = 0;

    // Lookup fields: this set's key fields, the lookup set, its key fields, the result.
    QString keyFields;
    DataSet *lookupDataSet = nullptr;
    QString lookupKeyFields;
    QString lookupResultField;

    // Converts any value to this field's storage form; throws DbError when it cannot.
    // Text longer than the field's width in characters is refused. A column's decimal is rounded
    // to its scale and refused beyond integerDigits() before the point.
    QVariant coerce(const QVariant &v) const;
    // Digits before the point that both engines give back exactly at this field's scale.
    int integerDigits() const;
    // A decimal column: a Decimal, or (more places than a Decimal keeps) a double
    // rounded to the column's scale.
    bool carriesColumnDecimal() const;

private:
    friend class DataSet;
    void checkText(const QString &t) const;
    // The readings of a value already read (asString() is textOf(value()), and so on).
    QString textOf(const QVariant &v) const;
    qint64 largeIntOf(const QVariant &v) const;
    Decimal decimalOf(const QVariant &v) const;
    QDateTime dateTimeOf(const QVariant &v) const;
    DataSet *owner_;
    QString name_;
    FieldType type_;
    int size_;
    int scale_ = 0;
    FieldKind kind_;
    int dataIndex_ = -1;                    // slot in the row; -1 when not bound to a column
    bool typeDeclared_ = false;             // a computed column read as the declared type
    QString table_;                         // the engine's name of the column's table, when it gave one
    QString label_, displayFormat_, editMask_;
    bool required_ = false, visible_ = true, readOnly_ = false, trimmed_ = false;
    int displayWidth_ = 0;
    bool validating_ = false;
    QVariant pending_;                      // the new value while validate runs
};

// The characters of a text as a column's width counts them (a character outside the
// basic plane once).
int characterCount(QStringView t);
// Whether the text holds a character below blank or DEL; tabs and line breaks count
// only when they are not typed text (`typedBreaks` false).
bool hasControlCharacter(QStringView t, bool typedBreaks = true);

// A double rounded to `scale` places (unchanged for a scale of 0).
double roundToScale(double v, int scale);

// Compares two stored values the way locate, sort and filters do: numbers as
// numbers, text case-insensitively, null before everything.
int compareValues(const QVariant &a, const QVariant &b, bool caseInsensitive = true);
bool sameValue(const QVariant &a, const QVariant &b, bool caseInsensitive = true);
