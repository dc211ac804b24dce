#pragma once
// SQL templates of the query windows and report viewers: format strings filled by
// Format (which doubles quotes in every value).

#include <QString>
