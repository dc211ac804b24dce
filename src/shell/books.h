#pragma once
// What a new set of books starts with: the tables and function rows of the schema
// script, and a first administrator with every right.

#include <db/connection.h>
#include <QHash>
#include <QString>

// The schema script that ships inside the program.
QString BuiltInSchemaScript();

// The display labels the schema script gives its columns ("-- label" after a column).
QHash<QString, QString> SchemaColumnLabels(const QString &script);

// Adds a user with every function of FUN and every right. The code and password
// come from the caller's settings; the password is stored only as a hash.
void AddFirstAdministrator(Connection *conn, const QString &userId, const QString &password);

// Writes the sample records of the demonstration set of books (the script db/demo.sql)
// in one transaction. In the script "{year}" stands for the year of the workstation's
// date, so the opening stock it states counts in the stock figures of this year, and
// "{user}" for the first administrator, who entered and approved what it states.
void AddDemoRows(Connection *conn, const QString &script, const QString &user);
