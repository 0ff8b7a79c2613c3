#pragma once
#include <QDate>
#include <QString>
#include <QtGlobal>

// Brings Main_Database from the given schema version up to 9, one step at a
// time, each step in its own transaction, and then rebuilds the stored-query
// catalogue (also for a file already at 9). version is read, never changed;
// path is not used. Version 0 cannot be upgraded. -1 / 0.
qint16 DB_Upgrade_Database(const QString &path, const quint8 &version);

// The steps. Each raises version to its target when it succeeds; on failure
// it rolls back, reports the failing statement's label and leaves version as it was.
qint16 DB_Upgrade_1_to_2(quint8 &version);
qint16 DB_Upgrade_2_to_3(quint8 &version);
qint16 DB_Upgrade_3_to_4(quint8 &version);
qint16 DB_Upgrade_4_to_5(quint8 &version);
qint16 DB_Upgrade_5_to_6(quint8 &version);
qint16 DB_Upgrade_6_to_7(quint8 &version);
qint16 DB_Upgrade_7_to_8(quint8 &version);
qint16 DB_Upgrade_8_to_9(quint8 &version);

namespace bx::database {

// The statement with which every step records the version it reached: the
// version, today (without time) as the creation date, the zero date as the
// backup date and one blank as the backup file name, dates as date values.
QString sysRowUpgradeStatement(int version, const QDate &today);

} // namespace bx::database
