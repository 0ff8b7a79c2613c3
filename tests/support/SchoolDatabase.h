#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>

namespace bx::forms {
class Screen;
class TestDriver;
}

namespace bx::test {

// Makes a new database with the program's own schema creation (its
// "... has been created." box answered) and loads the statements of a
// fixture script into it: one statement a line, "--" lines are comments.
// Test suites make one such file and give each test a copy of it.
void createSchoolDatabase(const QString &path, const QString &fixtureScript = QString());

// The first value of the first row that a statement gives on the open
// database (Null when there is no row).
QVariant firstValue(const QString &sql);
// The first column of every row, Null written as "Null".
QStringList firstColumn(const QString &sql);

// Replaces a box's text as the user does: all of it selected and typed over
// (`index` picks one box of a control array).
void retypeBox(bx::forms::TestDriver &driver, bx::forms::Screen &screen, const QString &box, const QString &typed,
               int index = -1);

} // namespace bx::test
