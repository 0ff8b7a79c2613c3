#include "support/SchoolDatabase.h"

#include "database/SchemaCreation.h"
#include "engine/Database.h"
#include "engine/Options.h"
#include "engine/Workspace.h"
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
        if (!line.isEmpty() && !line.startsWith(QStringLiteral("--")))
            db->execute(line, bx::engine::option::FailOnError);
    }
    db->close();
}

} // namespace bx::test
