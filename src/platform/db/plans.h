#pragma once
// What an engine's planner makes of a statement's shape, for the few statements
// that read faster written one way on one engine and the other way on the other.

class Connection;

// Whether the engine joins rows added up per key in a derived table to another
// table's rows as both come in key order, giving its first row at once (PostgreSQL
// merges them); or adds every key's rows up and indexes them before its first row
// (SQLite), where looking each key's rows up as its row comes is as fast in all and
// shows the first rows at once.
bool JoinsGroupedRowsAsTheyCome(const Connection *conn);
