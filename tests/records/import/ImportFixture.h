#pragma once
#include "database/SchemaCreation.h"
#include "engine/Database.h"
#include "engine/Options.h"
#include "engine/Recordset.h"
#include "engine/Workspace.h"
#include "forms/MessageBox.h"
#include "forms/Screens.h"
#include "forms/TestDriverGTest.h"
#include "platform/ApplicationFolder.h"
#include "platform/Settings.h"
#include "records/import/PupilImport.h"
#include "shell/Globals.h"
#include "support/SchoolFixture.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QStringList>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

// Answers the header question (Yes / No / Cancel) from a queue of its own and
// hands every other box on to the service installed before it (the driver's
// scripted messages).
class HeaderAnswers : public bx::forms::MessageService
{
public:
    HeaderAnswers() : m_previous(bx::forms::messageService()) { bx::forms::setMessageService(this); }
    ~HeaderAnswers() override
    {
        bx::forms::setMessageService(m_previous);
        EXPECT_TRUE(m_answers.empty()) << "a header answer left over";
    }
    void answer(int reply) { m_answers.push_back(reply); }
    int show(const QString &text, int style, const QString &title) override
    {
        if (style != bx::forms::MsgYesNoCancel)
            return m_previous ? m_previous->show(text, style, title) : bx::forms::ReplyOk;
        EXPECT_EQ(title, App_Title);
        texts << text;
        keptClear << bx::forms::KeepClear::area();
        if (m_answers.empty()) {
            ADD_FAILURE() << "an unexpected header question";
            return bx::forms::ReplyCancel;
        }
        const int reply = m_answers.front();
        m_answers.pop_front();
        return reply;
    }
    QStringList texts;
    QList<QRect> keptClear;   // what each question was to leave readable

private:
    bx::forms::MessageService *m_previous;
    std::deque<int> m_answers;
};

// Every test imports into its own copy of a newly created, empty database,
// with its own log, settings and application folder in a scratch folder.
// Message boxes are scripted: each must be answered by the test.
class ImportTest : public bx::test::SchoolScreenTest
{
protected:
    static void SetUpTestSuite() { makeSchool(QString()); }   // an empty school

    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));   // dates day/month/year
        bx::forms::Screen::setDisplaySizeTwips(QSize(9600, 7200));
        ASSERT_NO_FATAL_FAILURE(copySchool());
        const QString path = schoolFile();
        Main_Database = Main_Workspace->openDatabase(path);
        Main_Workspace->clearErrors();   // no earlier failure joins the log lines of this test
        Database_Path = path;
        Default_Values = {};
        Default_Values.Default_Database = path;
        File_Request = {};
        Log_File_Path = scratch.file("import.log");
        Msg_Reply = 0;
    }

    void TearDown() override
    {
        EXPECT_EQ(Main_Workspace->transactionLevel(), 0) << "a transaction left open";
        while (Main_Workspace->transactionLevel() > 0)
            Main_Workspace->rollbackTransaction();
        Main_Database->close();
        Main_Database.reset();
        Database_Path.clear();
        Log_File_Path.clear();
        bx::forms::setHourglass(false);
        QLocale::setDefault(QLocale::system());
    }

    static QString fixture(const QString &name) { return bx::test::fixturePath(QStringLiteral("import/") + name); }

    frm_Pupil_Import &openImport() { return openFromMainMenu<frm_Pupil_Import>(); }

    // Names the file in the file name box and presses "&Add Pupils".
    void run(frm_Pupil_Import &screen, const QString &path)
    {
        screen.textBox("txt_File_Name")->setText(path);
        driver.click(screen, "cmd_Add");
    }

    // Runs action from the run's own event processing, once the record of
    // that first name has been imported (the run lets events run after each record).
    void duringRun(frm_Pupil_Import &screen, const QString &firstName, std::function<void()> action)
    {
        auto tries = std::make_shared<int>(0);
        auto poll = std::make_shared<std::function<void()>>();
        *poll = [&screen, firstName, action, tries, weak = std::weak_ptr(poll)] {
            const bool running = !screen.button("cmd_Add")->enabled();
            if (running && screen.textBox("txt_First_Name")->text() == firstName) {
                action();
            } else if (++*tries < 500) {
                if (auto again = weak.lock())
                    QMetaObject::invokeMethod(qApp, *again, Qt::QueuedConnection);
            } else {
                ADD_FAILURE() << "the run never reached " << firstName.toStdString();
            }
        };
        m_polls.push_back(poll);
        QMetaObject::invokeMethod(qApp, *poll, Qt::QueuedConnection);
    }

    // The error question for a record of the file.
    static QString errorQuestion(const QString &file, int line, const QString &text)
    {
        return QStringLiteral("Error detected in Import File %1 at line %2\r\n%3\r\nContine?").arg(file).arg(line).arg(text);
    }

    // A line of the import file with the given fields, the others empty.
    static QString importLine(std::initializer_list<std::pair<frm_Pupil_Import::Import_Field, QString>> fields)
    {
        QStringList line(27, QString());
        for (const auto &[field, value] : fields)
            line[field] = value;
        return line.join(QLatin1Char(','));
    }
    // Writes an import file of those lines into the scratch folder (UTF-8, CR LF).
    QString writeFile(const QString &name, const QStringList &lines)
    {
        const QString path = scratch.file(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
        return path;
    }

    QStringList boxes() { return driver.messages().texts(); }

    // The log as written, its lines without their date and time (nor the
    // " ." that ends each import line).
    static QStringList logLines()
    {
        QFile log(Log_File_Path);
        if (!log.open(QIODevice::ReadOnly))
            return {};
        QStringList lines;
        const QString text = QString::fromUtf8(log.readAll());
        for (const QString &line : text.split(QStringLiteral(" .\r\n"), Qt::SkipEmptyParts))
            lines << line.mid(line.indexOf(QStringLiteral(" -- ")) + 4);
        return lines;
    }

    // A value as text: a date as yyyy-MM-dd, Null as "Null".
    static QString text(const QVariant &value)
    {
        if (value.isNull())
            return QStringLiteral("Null");
        if (value.metaType().id() == QMetaType::QDateTime)
            return value.toDateTime().date().toString(Qt::ISODate);
        return value.toString();
    }
    // Every row of a select, its fields as text joined by "|".
    static QStringList rows(const QString &select)
    {
        QStringList found;
        auto records = Main_Database->openRecordset(select, bx::engine::RecordsetType::Snapshot);
        for (; !records->eof(); records->moveNext()) {
            QStringList fields;
            for (int i = 0; i < records->fieldCount(); ++i)
                fields << text(records->value(i));
            found << fields.join(QLatin1Char('|'));
        }
        return found;
    }

    // The pupils with their families' names, first name order.
    static QStringList pupilsAndFamilies()
    {
        return rows(QStringLiteral("SELECT P.Pupil_FirstName, F.Family_Name, F.Family_Address FROM Pupils P, Families F "
                                   "WHERE P.Pupil_Family_Id = F.Family_id ORDER BY P.Pupil_FirstName, F.Family_Address"));
    }

    bx::test::ScratchSettings settings{scratch.file("settings.conf"), scratch.file("app")};
    HeaderAnswers header;

private:
    std::vector<std::shared_ptr<std::function<void()>>> m_polls;
};
