#pragma once

// The archives of a private data folder with the catalogue open, a private temporary folder, and
// the archive in line replaced by a recorder of what the maintenance windows do with it; the
// restore's answers.
#include "tests/maintenance/scelta_pacchetto.h"
#include "tests/shell/archivi_fixture.h"

#include "core/percorsi.h"
#include "maintenance/archivioinlinea.h"
#include "platform/zip/qozip.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

class ProvaBackup : public ArchiviTest
{
protected:
    void SetUp() override
    {
        // The program's temporary folder is fixed at its first use: one private folder per process.
        static QTemporaryDir temporanea;
        qputenv("TMPDIR", QFile::encodeName(temporanea.path()));
        ArchiviTest::SetUp();
        manutenzione::ArchivioInLinea::Installa({
            [this] { return m_codice; },
            [this] { return m_descrizione; },
            [this] {
                m_azioni << QStringLiteral("chiudi");
                m_codice.clear();
            },
            [this](const QString& codice, const QString& descrizione) {
                m_azioni << QStringLiteral("riapri ") + codice + u' ' + descrizione;
            },
        });
    }

    void TearDown() override
    {
        manutenzione::ArchivioInLinea::Ripristina();
        ArchiviTest::TearDown();
    }

    static void Scrivi(const QString& percorso, const QByteArray& contenuto)
    {
        QDir().mkpath(QFileInfo(percorso).absolutePath());
        QFile file(percorso);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contenuto);
    }

    static QByteArray Leggi(const QString& percorso)
    {
        QFile file(percorso);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<mancante>");
    }

    // The entry names of a package.
    static QStringList Voci(const QString& pacchetto)
    {
        QOZip zip;
        zip.Archivio = pacchetto;
        QStringList nomi;
        if (zip.Apri())
            for (int n = 1; n <= zip.NumeroVoci(); ++n)
                nomi << zip.NomeVoce(n);
        nomi.sort();
        return nomi;
    }

    QString m_codice;
    QString m_descrizione;
    QStringList m_azioni;
};
