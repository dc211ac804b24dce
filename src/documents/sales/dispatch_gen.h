#pragma once
// Work dispatches made from an approved order or an approved merge: one dispatch
// per producing department, whose lines are the routing steps of the components
// of the ordered products (two levels of the bills for an order, one for a merge),
// with the finished products each step serves as include rows.
//
// Both run as the build step of a conversion whose counter is the source header's
// `pai`: they write the work rows and every dispatch themselves, in one transaction
// before the conversion's own, so they return no set for that transaction, which
// then raises the counter alone. They raise DbError on a database error, having
// written nothing.

#include <QVector>

class DataSet;

// The order's dispatches, from the order header (ord_m_id, emp_id, cur_id) and its
// lines as loaded (pds_id, qty, ord_d_time).
QVector<DataSet *> ConvertOrderToDispatch(DataSet *ord_m, DataSet *ord_d);

// The merge's dispatches, from the merge header (plus_m_id, emp_id) and its lines as
// loaded (pds_id, qty, plus_d_time). A merge window wires it as its third conversion:
// counter "pai" (one character), the number dialog proposing the merge's number,
// failure text "主机转派工失败 !!", and this as the build step.
QVector<DataSet *> ConvertMergeToDispatch(DataSet *plus_m, DataSet *plus_d);

// The key that tells this workstation's rows of the generation work table from
// another's: the computer and the user.
QString DispatchRunKey();
