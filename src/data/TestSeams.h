#pragma once

#include <QString>
#include <functional>

namespace qv::db::seams {

// A place where a test can step into the data layer at a chosen moment, to cut a connection in the middle
// of an operation. Only a test build (QV_TEST_SEAMS) calls the hook; every other build ignores it.
//
// The hook runs before each statement is prepared or executed (with its SQL text) and before each commit
// (with the text "COMMIT"). It may throw; the statement is then not run.
using StatementHook = std::function<void(const QString& sql)>;

bool available(); // true in a test build
void setStatementHook(StatementHook hook); // an empty hook removes it
void beforeStatement(const QString& sql);  // called by the data layer

} // namespace qv::db::seams
