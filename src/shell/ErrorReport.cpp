/*
 * Reports errors and events to the log file and, for most codes, to the user. Report_Error builds
 * two texts side by side, a detailed line for the log and a shorter one for the box, and writes
 * the log before it shows the box. Callers that catch an exception can turn it into a
 * Pending_Error with bx::pendingError first.
 */
#include "shell/ErrorReport.h"

#include "engine/Workspace.h"
#include "forms/MessageBox.h"
#include "shell/Globals.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>

namespace {

// The locale's short date, a blank and the time with seconds.
QString logTimestamp(const QDateTime &now)
{
    const QLocale locale = QLocale::system();
    QString timeFormat = locale.timeFormat(QLocale::ShortFormat);
    // Short time formats often lack seconds, so they are put in after the minutes: h:mm AP becomes
    // h:mm:ss AP. A format without mm is replaced by a 24-hour one.
    if (!timeFormat.contains(QLatin1Char('s'))) {
        const qsizetype minutes = timeFormat.indexOf(QLatin1String("mm"));
        if (minutes >= 0)
            timeFormat.insert(minutes + 2, QLatin1String(":ss"));
        else
            timeFormat = QStringLiteral("HH:mm:ss");
    }
    return locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ')
        + locale.toString(now.time(), timeFormat);
}

} // namespace

void Report_Error(long code, const QString &message, int style, const QString &moduleCode,
                  const QString &where, const Pending_Error &pending)
{
    const QString sep = QStringLiteral(" : ");
    // Pads or cuts the code to exactly 10 characters, so the messages line up in the log: globals
    // gets three blanks.
    const QString module = moduleCode.leftJustified(10, QLatin1Char(' '), true);
    QString line = module + sep + message;
    QString box = message;

    if (code == 0 || code == 300009) {
        const long number = pending.number > 0 ? pending.number : 0;
        if (number > 0) {
            const QString error = QString::number(number) + sep + pending.description;
            line = module + sep + error + sep + message;
            box = message + QStringLiteral("\r\n") + error;
        }
        const QList<bx::DbError> engine = Main_Workspace ? Main_Workspace->errors() : QList<bx::DbError>();
        // Skips the engine's list when its last entry has the number already written as the
        // pending error. Without a pending error number is 0, so a list ending in a nonzero number
        // is added.
        if (!engine.isEmpty() && engine.last().number != number) {
            for (const bx::DbError &e : engine)
                line += QStringLiteral(" Num:") + QString::number(e.number) + QStringLiteral(" Descr: ") + e.description;
        }
    }
    line += where.isNull() ? QStringLiteral(" .") : sep + where + QStringLiteral(" .");

    Write_Log_Line(line);
    if (code == 200000)
        return;
    bx::showBox(box, style);
}

Pending_Error bx::pendingError(const std::exception &error)
{
    if (const auto *engineError = dynamic_cast<const bx::DbException *>(&error))
        return {engineError->number(), engineError->description()};
    return {3000, QString::fromLocal8Bit(error.what())};
}

void Write_Log_Line(const QString &text)
{
    if (bx::trimBlanks(Log_File_Path).isEmpty())
        return;
    const QByteArray line = (logTimestamp(QDateTime::currentDateTime()) + QStringLiteral(" -- ") + text
                             + QStringLiteral("\r\n")).toUtf8();
    QFile log(Log_File_Path);
    if (log.open(QIODevice::WriteOnly | QIODevice::Append))
        log.write(line);   // one write, so a reader never sees half a line; a failure is ignored
}
