#pragma once
// Number and date display masks as the windows and layouts write them:
// "#,##0.00", "0.0000", "#,##0;-#,##0;零", "yyyy-mm-dd", "yyyy/mm/dd hh:nn:ss".

#include <QDateTime>
#include <QString>

class Decimal;

QString formatFloat(const QString &mask, double value);
QString formatDecimal(const QString &mask, const Decimal &value);
QString formatDateTime(const QString &mask, const QDateTime &value);
QString formatDateTime(const QString &mask, QDate date, QTime time);   // a local date and time by its fields

// The text a date-time reads as when no mask is set: the date alone at midnight.
QString dateTimeText(const QDateTime &value);
QString dateTimeText(QDate date, QTime time);
// A year as dates write it: four digits at least ("0001"), a minus before a year BC.
QString yearText(int year);
// Shortest general text of a float (up to 15 significant digits, no exponent for ordinary magnitudes).
QString floatText(double value);
