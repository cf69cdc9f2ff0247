/*
 * Base fixture for the db tests. Each test gets its own QTemporaryDir, removed with the fixture,
 * plus helpers that create a keyed database there, render query results as text, and turn a thrown
 * db::Error into its number.
 */
#pragma once

#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/recordset.h"
#include "platform/db/schema.h"

#include <QDateTime>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ostream>

// Lets gtest print QString values as quoted text in failure messages.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

// A fresh database file in a private folder for each test.
class DbTest : public ::testing::Test {
protected:
    QString pathOf(const QString& name) const { return m_folder.filePath(name); }

    db::Connection create(const QString& name = QStringLiteral("Prova.mdb"), const QString& key = QStringLiteral("chiave"))
    {
        // CreateIfMissing, unlike the default Existing mode, makes the file when it is absent.
        return db::Connection::open(pathOf(name), key, db::OpenMode::CreateIfMissing);
    }

    // The rows of a query as "a|b;c|d", Null as "<null>", dates as yyyy-MM-dd HH:mm:ss.
    static QString rowsOf(db::Connection& connection, const QString& sql)
    {
        auto recordset = db::Recordset::open(connection, sql);
        QStringList rows;
        // An empty result gives an empty string; rows are joined with ';' and cells with '|'.
        for (; !recordset.isEOF(); recordset.moveNext()) {
            QStringList cells;
            for (int i = 0; i < recordset.fieldCount(); ++i) {
                const QVariant value = recordset.value(i);
                if (value.isNull())
                    cells << QStringLiteral("<null>");
                else if (value.typeId() == QMetaType::QDateTime)
                    cells << value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                else
                    cells << value.toString();
            }
            rows << cells.join('|');
        }
        return rows.join(';');
    }

    // The Jet-like number of the error that `work` throws, or 0.
    template <typename Work>
    static std::int32_t errorNumberOf(Work work)
    {
        try {
            work();
        } catch (const db::Error& error) {
            // Only db::Error is caught; any other exception goes on to the test.
            return error.number();
        }
        return 0;
    }

private:
    QTemporaryDir m_folder;
};
