/*
 * Test fixture that gives each structure test its own temporary root. The root holds a settings
 * file, folder-table entries 0, 2, 4 and 9 pointing inside it, and a recorder of scripted
 * message-box answers. SetUp must run before anything reads qoSistema::Percorso, and TearDown
 * empties the folder table and the settings redirect so the next test starts clean. The helpers
 * open an existing database with the program's password and flatten query results into one
 * comparable string.
 */
#pragma once

#include "core/database.h"
#include "core/messaggio.h"
#include "core/percorsi.h"
#include "core/strutturemdb.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/settings/registry.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Lets gtest print QString values in failure messages as quoted text.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

// A private data folder tree in the folder table ("Pelvora/" with "DIT/", "Supporto/" beside it),
// private settings, and the message box answered by script.
class StruttureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QORegistry::ImpostaArchivio(m_radice.filePath(QStringLiteral("Pelvora.ini")));
        // The folder table is emptied before it is filled, so entries set by an earlier test
        // cannot leak in.
        qoSistema::AzzeraPercorsi();
        qoSistema::Percorso(0, cartella(QStringLiteral("Programma/")));
        qoSistema::Percorso(2, cartella(QStringLiteral("ARCHIVI.QO/Pelvora/")));
        qoSistema::Percorso(4, cartella(QStringLiteral("ARCHIVI.QO/Pelvora/DIT/")));
        qoSistema::Percorso(9, cartella(QStringLiteral("ARCHIVI.QO/Supporto/")));
        // mkpath also creates the Pelvora folder of entry 2. Entries 0 and 9 are only paths and
        // are not created here.
        QDir().mkpath(qoSistema::Percorso(4));
    }

    void TearDown() override
    {
        // Undoes SetUp in reverse order.
        qoSistema::AzzeraPercorsi();
        QORegistry::ImpostaArchivio({});
    }

    QString cartella(const QString& relativa) const { return m_radice.filePath(relativa); }

    static db::Connection apri(const QString& file)
    {
        // Opens in Existing mode, so a test sees the file the code under test built.
        return db::Connection::open(file, qoGestioneTabelle::PasswordDatabase(), db::OpenMode::Existing);
    }

    // The rows of a query as "a|b;c|d", Null as "<null>".
    static QString righe(db::Connection& connessione, const QString& sql)
    {
        // The recordset is walked until EOF. Cells are joined by '|' and rows by ';', so a query
        // with no rows gives an empty string.
        auto recordset = db::Recordset::open(connessione, sql);
        QStringList righe;
        for (; !recordset.isEOF(); recordset.moveNext()) {
            QStringList celle;
            for (int i = 0; i < recordset.fieldCount(); ++i)
                celle << (recordset.value(i).isNull() ? QStringLiteral("<null>") : recordset.value(i).toString());
            righe << celle.join(u'|');
        }
        return righe.join(u';');
    }

    // Collects every message shown during the test, and tests read it back through mostrati().
    qoSistema::RisposteMessaggio risposte;

private:
    // Its folder and contents are removed when the fixture is destroyed, after TearDown.
    QTemporaryDir m_radice;
};
