#pragma once
#include <QString>

namespace bx::test {

// Makes a new database with the program's own schema creation (its
// "... has been created." box answered) and loads the statements of a
// fixture script into it: one statement a line, "--" lines are comments.
// Test suites make one such file and give each test a copy of it.
void createSchoolDatabase(const QString &path, const QString &fixtureScript = QString());

} // namespace bx::test
