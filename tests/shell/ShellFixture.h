#pragma once
#include "forms/MessageBox.h"
#include "forms/TestDriverGTest.h"
#include "platform/ApplicationFolder.h"
#include "platform/Settings.h"
#include "shell/ErrorReport.h"
#include "shell/Globals.h"
#include "shell/Selection.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

// Every shell test runs on its own settings store, application folder and
// log file in a scratch folder, with scripted message boxes: a box that the
// test did not answer, or an answer left over, fails the test.
class ShellTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Main_Workspace = nullptr;
        Default_Values = {};
        Run_Flags = {};
        App_Title = QStringLiteral("Bursalix 2.2");
        Log_File_Path = scratch.file("test.log");
        Msg_Reply = 0;
        Glob_Reset_Selection();
        messages = std::make_unique<bx::forms::ScriptedMessages>();
    }
    void TearDown() override
    {
        messages.reset();
        Main_Workspace = nullptr;
        Log_File_Path.clear();
    }

    // The log's lines without their date and time (the text after " -- ").
    QStringList logLines() const
    {
        QStringList lines;
        QFile log(Log_File_Path);
        if (!log.open(QIODevice::ReadOnly))
            return lines;
        const QString text = QString::fromUtf8(log.readAll());
        for (const QString &line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
            const qsizetype cut = line.indexOf(QStringLiteral(" -- "));
            lines << (cut < 0 ? QStringLiteral("<no date>") + line : line.mid(cut + 4));
        }
        return lines;
    }

    bx::test::ScratchDir scratch;
    bx::test::ScratchSettings settings{scratch.file("settings/bursalix32v2.conf"), scratch.file("app")};
    std::unique_ptr<bx::forms::ScriptedMessages> messages;
};
