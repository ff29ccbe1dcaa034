#pragma once
// Helpers of the tests of the learning record: reading its file the way
// another program would, with a connection of its own.

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QVariant>

namespace brelo::test {

// The first value of the first row of `statement` run on `file`; empty when
// the file cannot be read.
inline QString sqlValue(const QString& file, const QString& statement)
{
    const QString name = QStringLiteral("test-read");
    QString value;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(statement) && q.next())
                value = q.value(0).toString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return value;
}

// Runs SQL on a file with a connection of its own, as another program would.
inline void runSql(const QString& file, const QStringList& statements)
{
    const QString name = QStringLiteral("test-sql");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        QVERIFY(db.open());
        for (const QString& statement : statements) {
            QSqlQuery q(db);
            QVERIFY2(q.exec(statement), qPrintable(statement));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// Overwrites the last page of `object` (a table or an index) of a record
// that no program has open, as a failing disk would; false when there is no
// such page.
inline bool damagePage(const QString& file, const QString& object)
{
    const int page =
        sqlValue(file, QStringLiteral("SELECT max(pageno) FROM dbstat WHERE name = '%1'").arg(object)).toInt();
    QFile f(file);
    if (page < 2 || !f.open(QIODevice::ReadWrite) || !f.seek(qint64(page - 1) * 4096))
        return false;
    return f.write(QByteArray(4096, '\x33')) == 4096;
}

} // namespace brelo::test
