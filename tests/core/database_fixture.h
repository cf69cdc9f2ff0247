#pragma once

// A private data folder, settings file and lock-wait clock for the tests of the database registries.

#include "core/database.h"
#include "core/filedatabase.h"
#include "core/percorsi.h"
#include "core/tabelle.h"
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/recordset.h"
#include "platform/settings/registry.h"

#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

// Elapsed time that moves one second at each pause; `ogniSecondo` plays the other workstation.
class OrologioFinto : public fileDatabase::Orologio
{
public:
    qint64 millisecondi() override { return m_ms; }
    void pausa() override
    {
        ++m_pause;
        m_ms += 1000;
        if (ogniSecondo)
            ogniSecondo(secondi());
    }
    qint64 secondi() const { return (m_ms - kAvvio) / 1000; }
    int pause() const { return m_pause; }

    std::function<void(qint64 secondi)> ogniSecondo;

private:
    static constexpr qint64 kAvvio = 5'000'400;
    qint64 m_ms = kAvvio;
    int m_pause = 0;
};

class DatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_cartella.isValid());
        m_impostazioni = QORegistry::Archivio();
        QORegistry::ImpostaArchivio(m_cartella.filePath(QStringLiteral("Pelvora.ini")));
        qoSistema::AzzeraPercorsi();
        qoSistema::Percorso(2, cartella());
        fileDatabase::ImpostaOrologio(&m_orologio);
    }

    void TearDown() override
    {
        for (const QString& alias : m_alias)
            if (qoGestioneTabelle::TabellaAperta(alias))
                qoGestioneTabelle::ChiudiTabella(alias);
        for (const QString& chiave : m_chiavi)
            if (qoGestioneTabelle::DatabaseAperto(chiave))
                qoGestioneTabelle::ChiudiDatabase(chiave);
        fileDatabase::ImpostaOrologio(nullptr);
        qoGestioneTabelle::ImpostaCreatoreTabella({});
        mDittaInLinea::ImpostaDopoApertura({});
        qoSistema::AzzeraPercorsi();
        QORegistry::ImpostaArchivio(m_impostazioni);
    }

    // The data folder (folder-table entry 2), ending in "/".
    QString cartella() const { return m_cartella.path() + QLatin1Char('/'); }
    QString file(const QString& nome) const { return cartella() + nome; }

    // A database of the data folder with the program's key and a table Indirizzi of `righe` rows.
    void creaDatabase(const QString& nome, int righe = 3)
    {
        auto connessione = db::Connection::open(file(nome + QStringLiteral(".mdb")),
            qoGestioneTabelle::PasswordDatabase(), db::OpenMode::CreateIfMissing);
        connessione.execute(QStringLiteral("CREATE TABLE Indirizzi (ID COUNTER PRIMARY KEY, Nome TEXT (20) NOT NULL)"));
        db::Transaction transazione(connessione);
        for (int i = 1; i <= righe; ++i)
            connessione.execute(QStringLiteral("INSERT INTO Indirizzi (Nome) VALUES (?)"), {QStringLiteral("Nome %1").arg(i)});
        transazione.commit();
    }

    // Opens a database of the data folder; the key is closed after the test.
    bool apri(const QString& nome, const QString& chiave, bool lCompatta = false)
    {
        m_chiavi << chiave;
        return qoGestioneTabelle::ApriDatabase(2, nome, chiave, {}, lCompatta);
    }

    // Closes the alias after the test, whatever happens.
    const QString& alias(const QString& nome)
    {
        m_alias << nome;
        return m_alias.last();
    }

    // The rows of a query on a registered key, as "a|b;c|d".
    static QString righe(const QString& chiave, const QString& sql)
    {
        auto recordset = db::Recordset::open(qoGestioneTabelle::colDatabase(chiave), sql);
        QStringList righe;
        for (; !recordset.isEOF(); recordset.moveNext()) {
            QStringList celle;
            for (int i = 0; i < recordset.fieldCount(); ++i)
                celle << recordset.value(i).toString();
            righe << celle.join(QLatin1Char('|'));
        }
        return righe.join(QLatin1Char(';'));
    }

    template <typename Lavoro>
    static std::int32_t numeroErrore(Lavoro lavoro)
    {
        try {
            lavoro();
        } catch (const db::Error& errore) {
            return errore.number();
        }
        return 0;
    }

    QTemporaryDir m_cartella;
    QString m_impostazioni;
    OrologioFinto m_orologio;
    QStringList m_chiavi;
    QStringList m_alias;
};
