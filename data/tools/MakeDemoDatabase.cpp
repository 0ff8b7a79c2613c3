// Makes a database of the current schema through the program's own
// creation and loads a school into it from a text file of statements in the
// database's dialect: one statement a line; blank lines and lines starting
// with "--" are notes. The build runs it to lay out the demo school.
//
//   bx_make_demo_database <target .mdb> <statements file>

#include "database/DatabaseServices.h"
#include "database/DatabaseFiles.h"
#include "database/SchemaCreation.h"
#include "engine/Database.h"
#include "engine/Workspace.h"
#include "engine/sql/DbError.h"
#include "forms/MessageBox.h"
#include "shell/Globals.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <cstdio>

namespace {

// Boxes go to the build's output: the failures only, the rest is routine.
class ConsoleMessages : public bx::forms::MessageService
{
public:
    int show(const QString &text, int style, const QString &) override
    {
        if (style != bx::forms::MsgInformation)
            std::fprintf(stderr, "bx_make_demo_database: %s\n",
                         qPrintable(QString(text).replace(QLatin1String("\r\n"), QLatin1String(" / "))));
        return style == bx::forms::MsgQuestionYesNo || style == bx::forms::MsgYesNo ? bx::forms::ReplyNo
                                                                                      : bx::forms::ReplyOk;
    }
};

int fail(const QString &text)
{
    std::fprintf(stderr, "bx_make_demo_database: %s\n", qPrintable(text));
    return 1;
}

void removeWithSideFiles(const QString &path)
{
    QFile::remove(path);
    for (const QString &file : bx::database::sideFiles(path))
        QFile::remove(file);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return fail(QStringLiteral("usage: bx_make_demo_database <target .mdb> <statements file>"));
    const QString target = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    const QString source = QString::fromLocal8Bit(argv[2]);

    QFile input(source);
    if (!input.open(QIODevice::ReadOnly | QIODevice::Text))
        return fail(QStringLiteral("cannot read ") + source + QStringLiteral(": ") + input.errorString());
    QStringList lines;
    QTextStream stream(&input);
    stream.setEncoding(QStringConverter::Utf8);
    while (!stream.atEnd())
        lines << stream.readLine();

    ConsoleMessages console;
    bx::forms::setMessageService(&console);

    // Built under a name of its own and renamed at the end, so that a failed
    // run never leaves a half-made target.
    const QString building = target + QStringLiteral(".building");
    removeWithSideFiles(building);
    if (!QDir().mkpath(QFileInfo(target).absolutePath()))
        return fail(QStringLiteral("cannot make the folder of ") + target);

    DB_Open_Workspace();
    if (Run_Flags.Quit_Requested)
        return fail(QStringLiteral("no workspace"));
    if (DB_Create_Database(building) != bx::kTrue16 || DB_Open_Database(building) != bx::kTrue16) {
        removeWithSideFiles(building);
        return fail(QStringLiteral("cannot create ") + building);
    }

    // The whole school goes in in one transaction: a line that fails leaves nothing behind.
    int lineNumber = 0;
    try {
        Main_Workspace->beginTransaction();
        for (const QString &line : std::as_const(lines)) {
            ++lineNumber;
            const QString statement = line.trimmed();
            if (!statement.isEmpty() && !statement.startsWith(QLatin1String("--")))
                Main_Database->execute(statement, 160);
        }
        Main_Workspace->commitTransaction();
    } catch (const bx::DbException &error) {
        try {
            Main_Workspace->rollbackTransaction();
        } catch (const bx::DbException &) {
        }
        DB_Close_Database();
        removeWithSideFiles(building);
        return fail(QStringLiteral("%1:%2: error %3: %4")
                        .arg(source)
                        .arg(lineNumber)
                        .arg(error.number())
                        .arg(error.description()));
    }
    DB_Close_Database();
    Main_Workspace->closeAll();

    removeWithSideFiles(target);
    if (!QFile::rename(building, target))
        return fail(QStringLiteral("cannot rename ") + building + QStringLiteral(" to ") + target);
    bx::forms::setMessageService(nullptr);
    return 0;
}
