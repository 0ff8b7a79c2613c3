/*
 * Builds the database file that school tests run on, and gives tests short reads and a typing
 * helper. Creation runs the program's own schema code, then opens the new file, executes the
 * fixture script one line at a time and closes it. The two readers go through the global
 * Main_Database instead, so a test must have that open before it calls them.
 */
#include "support/SchoolDatabase.h"

#include "database/SchemaCreation.h"
#include "engine/Database.h"
#include "engine/Options.h"
#include "engine/Recordset.h"
#include "engine/Workspace.h"
#include "forms/Screen.h"
#include "forms/TestDriver.h"
#include "forms/Controls.h"
#include "forms/MessageBox.h"
#include "shell/Globals.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTextStream>
#include <gtest/gtest.h>

namespace bx::test {

void createSchoolDatabase(const QString &path, const QString &fixtureScript)
{
    if (!Main_Workspace)
        Main_Workspace = &bx::engine::Workspace::defaultWorkspace();
    {
        bx::forms::ScriptedMessages creationBox;
        // The answer is queued before the call because the box comes up inside it. The block ends
        // this script of answers before the fixture is loaded.
        creationBox.answer(bx::forms::ReplyOk);
        ASSERT_EQ(DB_Create_Database(path), bx::kTrue16) << path.toStdString();
    }
    if (fixtureScript.isEmpty())
        return;
    auto db = Main_Workspace->openDatabase(path);
    QFile script(fixturePath(fixtureScript));
    ASSERT_TRUE(script.open(QIODevice::ReadOnly | QIODevice::Text)) << fixtureScript.toStdString();
    QTextStream lines(&script);
    while (!lines.atEnd()) {
        const QString line = lines.readLine().trimmed();
        // Each remaining line goes to the engine whole, so a statement broken over two lines would
        // fail.
        if (!line.isEmpty() && !line.startsWith(QStringLiteral("--")))
            db->execute(line, bx::engine::option::FailOnError);
    }
    db->close();
}

QVariant firstValue(const QString &sql)
{
    auto rows = Main_Database->openRecordset(sql, bx::engine::RecordsetType::Snapshot);
    return rows->eof() ? QVariant() : rows->value(0);
}

QStringList firstColumn(const QString &sql)
{
    QStringList values;
    auto rows = Main_Database->openRecordset(sql, bx::engine::RecordsetType::Snapshot);
    for (; !rows->eof(); rows->moveNext())
        values << (rows->value(0).isNull() ? QStringLiteral("Null") : rows->value(0).toString());
    return values;
}

void retypeBox(bx::forms::TestDriver &driver, bx::forms::Screen &screen, const QString &box, const QString &typed,
               int index)
{
    driver.focus(screen, box, index);
    if (bx::forms::TextBox *text = screen.textBox(box, index))
        text->selectAll();
    // Typing an empty text would press no key and leave the old text selected, so Backspace
    // deletes the selection instead.
    if (typed.isEmpty())
        driver.pressKey(screen, box, Qt::Key_Backspace, index);
    else
        driver.type(screen, box, typed, index);
}

} // namespace bx::test
