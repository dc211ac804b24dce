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
