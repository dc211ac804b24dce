#pragma once
// The client filter text a window may give a data set:
//   post = '1' and (qty > 0 or remark is null)   name = 'ab*'   code like 'A%'
// Names are fields of the data set; text compares without regard to letter case.

#include <QString>
#include <QtGlobal>
#include <functional>

class DataSet;

// Throws DbError on a malformed expression.
std::function<bool(DataSet *)> compileFilter(const QString &expr);

// How many LIKE patterns were compiled so far (tests check it is once per filter, not per row).
quint64 likePatternCompilations();
