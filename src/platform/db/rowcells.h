#pragma once
// One row of a data set packed into a single block: a table of cell ends, then
// each cell as a type byte and its bytes (numbers in as few bytes as they need,
// dates as their fields without a time zone, text as Latin-1 when it fits and
// UTF-16 otherwise). A set of 100,000 products held as a vector of variants per
// row costs about ten times its raw size; packed, about its raw size. The block
// is shared between copies (a row's original values cost nothing until edited).

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QStringView>
#include <QVariant>
#include <vector>

class RowCells {
public:
    RowCells() = default;
    explicit RowCells(int count);           // that many nulls

    int size() const;
    // The value as it was stored (null is an invalid QVariant); invalid past the end.
    QVariant value(int i) const;
    // The date and time of a date-time cell, read without making a QDateTime (whose
    // local time costs a time-zone lookup); false for any other cell.
    bool dateTimeParts(int i, QDate &date, QTime &time) const;
    bool isNull(int i) const;
    void set(int i, const QVariant &v);
    void resize(int count);
    // Bytes of the block itself (tests check that rows stay compact).
    qsizetype byteSize() const { return d_.size(); }

private:
    friend class RowCellsBuilder;
    QByteArrayView cell(int i) const;       // empty for null
    QByteArray d_;
};

// Packs one row cell by cell, reusing its buffers from row to row.
class RowCellsBuilder {
public:
    void addNull() { ends_.push_back(quint32(payload_.size())); }
    void addVariant(const QVariant &v);
    void addText(QStringView s);
    // Text given as UTF-8: kept as it comes when it is ASCII.
    void addUtf8(QByteArrayView utf8);
    void addInteger(qint64 v);
    void addDouble(double v);
    void addDecimalRaw(qint64 raw);
    void addBool(bool v);
    void addBytes(QByteArrayView b);
    // A local date and time given by its fields (see packDateTime).
    void addDateTime(qint64 packed);
    // Cell i of another row, as it is.
    void addCellOf(const RowCells &row, int i) { addCell(row.cell(i)); }
    RowCells finish();                      // the row; the builder starts the next one

private:
    friend class RowCells;
    void addCell(QByteArrayView raw);       // a cell exactly as another row holds it
    void addTagged(char tag, const void *data, qsizetype n);
    void addMinimal(char tag, qint64 v);
    std::vector<quint32> ends_;
    std::vector<char> payload_;
    std::vector<QChar> wide_;               // text given as UTF-8, decoded
};

// A local date and time as one number of its own fields (Julian day and the
// milliseconds of that day): made and read back without any time-zone lookup.
// Invalid date times have no packed form.
qint64 packDateTime(QDate d, QTime t);
QDateTime unpackDateTime(qint64 packed);
