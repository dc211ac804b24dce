#pragma once
// SQL templates of the query windows and report viewers: format strings filled by
// Format (which doubles quotes in every value).

#include <QString>

// Every employee's name, read once for a list report that names employees on its rows.
inline const QString sel_EMP_names = QStringLiteral("select emp_id, name_ch from EMP");
