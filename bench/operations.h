#pragma once
// One timed operation of the benchmark and its bound: the same rows read, or the same
// point reads and writes made, with plain QSqlQuery and nothing of the program's own
// layers. Every result is printed beside its bound and as a ratio to it.
//
// A new group of operations (the documents, say) adds a file with a function that
// calls AddOperation() for each, and calls that function from RegisterOperations().

#include <functional>
#include <string>
#include <vector>

namespace bench {

// The cells of a row that an operation fills itself.
struct Cells {
    std::string median, bound, ratio;
    bool ok = true;
};

struct Operation {
    std::string name;            // what the table shows
    std::string target;          // the goal as the table shows it ("< 50 ms", ">= 1000 pages/s")
    double targetMs = 0;         // the time goal (ms); 0 when the goal is a rate
    double minPagesPerSecond = 0;  // the rate goal, for report operations
    std::function<double()> pages;  // pages one run makes (rate operations)
    int iterations = 0;          // 0: as many as Google Benchmark wants
    int repetitions = 5;
    std::function<void()> setup;     // before each timed run, not timed
    std::function<void()> run;
    std::function<void()> boundSetup;
    std::function<void()> bound;
    std::function<void()> teardown;  // once, after all runs: takes away what the operation added to the books
    double maxRatio = 0;         // also a goal: at most this many times its bound (0: none)
    // A row that is no timing of its own (memory, a window opened a thousand times):
    // its cells, read after the runs. Unset: median, bound and ratio of the timings.
    std::function<Cells()> cells;
};


void AddOperation(Operation op);
std::vector<Operation> &Operations();

// The groups of operations; each adds its own.
void AddMasterOperations();
void AddVisualReportOperations();
void AddStockDocumentOperations();
void AddSalesOperations();
void AddDocumentOperations();

// The rows and report pages the master operations keep between their runs, let go.
void ReleaseReportRows();
// The grouped sheet the report operations keep between their runs, let go.
void ReleaseReportSheet();

} // namespace bench
