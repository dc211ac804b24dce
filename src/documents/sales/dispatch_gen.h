#pragma once
// Work dispatches made from an approved order or an approved merge: one dispatch
// per producing department, whose lines are the routing steps of the components
// of the ordered products (two levels of the bills for an order, one for a merge),
// with the finished products each step serves as include rows.
//
// A generation runs as a conversion whose counter is the source header's `pai`: its
// build step reads and makes everything in memory, and the work rows and every
// dispatch are written inside the conversion's transaction after the raised
// counter, so a second workstation generating the same source is refused before it
// writes anything, and a failure on the way leaves nothing behind.

#include <QVector>

#include <memory>

class DataSet;
struct Conversion;

class DispatchGeneration {
public:
    DispatchGeneration();
    ~DispatchGeneration();

    // Reads what the source's lines as loaded need and makes the work rows and the
    // dispatches in memory; writes nothing. An order: its header (ord_m_id, emp_id,
    // cur_id) and lines (pds_id, qty, ord_d_time); a merge: its header (plus_m_id,
    // emp_id) and lines (pds_id, qty, plus_d_time).
    void plan(bool merge, DataSet *head, DataSet *lines);
    // Writes this workstation's work rows and every dispatch planned, on the open
    // transaction; raises DbError on a database error.
    void write();

    // The conversion's build and write steps for the source's dispatches.
    static void wire(Conversion &c, bool merge, DataSet *head, DataSet *lines);

private:
    struct Plan;
    std::unique_ptr<Plan> plan_;
};

// The key that tells this workstation's rows of the generation work table from
// another's: the computer and the user.
QString DispatchRunKey();
