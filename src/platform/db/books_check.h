#pragma once
// Whether a listed set of books can be used by the login, and when not, why, in
// words a user can act on: which set of books, where it lies, what is wrong.

#include "connection.h"

#include <QString>

// Empty when the set of books named in `settings.database` opens, holds the user
// table and (on the embedded engine) can be written; otherwise the reason.
QString BooksProblem(const ConnectionSettings &settings);
