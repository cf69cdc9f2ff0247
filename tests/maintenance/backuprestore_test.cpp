/*
 * Exercises the backup and restore of archives through mBackupRestore, with every message captured
 * and answered by RisposteMessaggio in the order given. A backup writes each chosen archive's
 * database, attachments and description as {ARCHIVIO}{key} entries into one package in
 * Destinazione, and must leave the previous package untouched when it fails. A restore gets its
 * package through the choice set in Ripristina, rebuilds each archive in a __key folder, swaps it
 * in, keeps the old folder as key.BAK, and records the catalogue. Some tests stage entries by hand
 * with Stadio and ImpacchettaStadio, to pack names and databases the backup would refuse. TearDown
 * clears the package choice before the base tear-down.
 */
#include "tests/maintenance/prova_backup.h"

#include "core/dichiarazioni.h"
#include "core/diritti.h"
#include "core/sistema.h"
#include "core/sostituzionearchivio.h"
#include "maintenance/backuprestore.h"
#include "platform/backup/qobackup.h"
#include "platform/db/compaction.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/schema.h"
#include "platform/text/ansi.h"
#include "register/filearchiviato.h"
#include "tests/support/limite_file.h"

#include <QJsonDocument>
#include <QRandomGenerator>
#include <QJsonObject>

#include <functional>
#include <optional>

namespace {

using mBackupRestore::ArchivioDaCopiare;

// Leading spaces, quotes, an ampersand and accented letters test that the description comes back
// byte for byte; the restore test expects the catalogue key made from it to drop spaces,
// punctuation and the accented letters and to be in capitals.
const QString kDescrizioneA = QStringLiteral("  Rossi, \"Mario\" & C. àè");
// Told when a restore installs no archive at all, refused ones included.
const QString kNessunArchivio =
    QStringLiteral("La copia scelta non contiene nessun archivio valido: non è stato ripristinato nulla.");

class BackupRestoreTest : public ProvaBackup
{
protected:
    void TearDown() override
    {
        QOBackup::ImpostaScelta(nullptr);
        ProvaBackup::TearDown();
    }

    // Handed to SceltaPacchetto in Ripristina; the restore test compares it with the staged names
    // the restore worked with.
    QStringList m_stadioVisto;

    QString Destinazione() const { return m_radice.filePath(QStringLiteral("copie")); }
    QString Pacchetto() const { return Destinazione() + QStringLiteral("/Pelvora.QOB"); }

    // Archive A (database, an attachment, an empty attachment, a logo) and archive B (database only).
    void DueArchivi()
    {
        CreaArchivio(QStringLiteral("A"), kDescrizioneA, {});
        CreaArchivio(QStringLiteral("B"), QStringLiteral("Beta"), {});
        // An empty attachment checks that zero-byte files are packed and restored too.
        Scrivi(archivi() + QStringLiteral("A/Allegati/doc.pdf"), "documento");
        Scrivi(archivi() + QStringLiteral("A/Allegati/vuoto.txt"), {});
        // LOGO.IMG is not packed; the restore test expects it only in the kept copy.
        Scrivi(archivi() + QStringLiteral("A/LOGO.IMG"), "logo");
        QDir().mkpath(Destinazione());
    }

    bool Copia(const QList<ArchivioDaCopiare>& archivi, const QString& commento = {})
    {
        // The last argument is null; the result is false when the backup was stopped or wrote no
        // package.
        return mBackupRestore::EseguiCopiaSicurezza(QStringLiteral("Backup Archivio Protocollo"), Destinazione(),
                                                    commento, archivi, nullptr);
    }

    // A staged archive file of the key, written directly.
    void Stadio(const QString& chiave, const QByteArray& database, const QString& nome = QStringLiteral("Protocollo.mdb"))
    {
        // Names follow the backup's own pattern {ARCHIVIO}{key}file, so any key, even one the
        // backup refuses, can be packed.
        const QString prefisso = m_radice.filePath(QStringLiteral("pezzi/{ARCHIVIO}{")) + chiave + u'}';
        Scrivi(prefisso + nome, database);
        Scrivi(prefisso + QStringLiteral("{DESCRIZIONE}"), "x\r\n");
    }

    // The package of every staged file.
    void ImpacchettaStadio()
    {
        QDir().mkpath(Destinazione());
        QOBackup motore;
        motore.Programma = QStringLiteral("Pelvora");
        motore.Cartella = Destinazione();
        // Packs every staged file of the pezzi folder under Archivi.
        motore.AggiungiFile(m_radice.filePath(QStringLiteral("pezzi/{ARCHIVIO}*.*")), QStringLiteral("Archivi"));
        motore.CreaPacchetto();
    }

    void Ripristina(const QString& pacchetto)
    {
        // An empty path is the user cancelling the choice.
        QOBackup::ImpostaScelta(std::make_shared<SceltaPacchetto>(pacchetto, &m_stadioVisto));
        mBackupRestore::EseguiRipristino();
    }

    // A backup of archive A that cannot write its package: refused with `causa`, the previous
    // package kept, nothing of the attempt left beside it.
    void CopiaRifiutata(const QString& causa)
    {
        qoSistema::RisposteMessaggio risposte;
        EXPECT_FALSE(Copia({{QStringLiteral("A"), kDescrizioneA}}));
        ASSERT_EQ(risposte.mostrati().size(), 1);
        EXPECT_EQ(risposte.mostrati().at(0).testo,
                  QStringLiteral("Copia di sicurezza interrotta!\r\nImpossibile scrivere in ") + Destinazione()
                      + QStringLiteral(": ") + causa + u'.');
        EXPECT_EQ(risposte.mostrati().at(0).codice, 48);
        EXPECT_EQ(Voci(Pacchetto()),
                  (QStringList{QStringLiteral("{ARCHIVIO}{B}Protocollo.mdb"), QStringLiteral("{ARCHIVIO}{B}{DESCRIZIONE}")}));
        // Hidden files are listed too, so a leftover temporary file of the attempt fails the
        // check.
        EXPECT_EQ(QDir(Destinazione()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Pelvora.QOB")});
    }

    static QString Descrizione(const QString& codice)
    {
        auto rs = db::Recordset::open(qoGestioneTabelle::colDatabase(QStringLiteral("dbCatalogoProtocolli")),
                                      QStringLiteral("SELECT Descrizione, Chiave FROM ElencoProtocolli WHERE Codice = ?"),
                                      {codice});
        // The catalogue row as Descrizione|Chiave, or <nessuna> when the code is not listed.
        return rs.isEOF() ? QStringLiteral("<nessuna>") : rs.value(0).toString() + u'|' + rs.value(1).toString();
    }
};

TEST_F(BackupRestoreTest, APackageHoldsTheArchivesWithADatabaseTheirAttachmentsAndTheDescriptionExactly)
{
    DueArchivi();
    // Without a database B is left out quietly, with no question asked.
    QDir(archivi() + QStringLiteral("B")).remove(QStringLiteral("Protocollo.mdb"));
    qoSistema::RisposteMessaggio risposte;

    // The comment's line break becomes a separator in the package's settings: prima riga CR LF
    // seconda riga is read back as prima riga; seconda riga.
    ASSERT_TRUE(Copia({{QStringLiteral("A"), kDescrizioneA}, {QStringLiteral("B"), QStringLiteral("Beta")}},
                      QStringLiteral("prima riga\r\nseconda riga")));

    EXPECT_TRUE(risposte.mostrati().isEmpty());  // the attachments needed no question
    EXPECT_EQ(Voci(Pacchetto()), (QStringList{QStringLiteral("{ARCHIVIO}{A}Protocollo.mdb"),
                                              QStringLiteral("{ARCHIVIO}{A}{ALLEGATI}doc.pdf"),
                                              QStringLiteral("{ARCHIVIO}{A}{ALLEGATI}vuoto.txt"),
                                              QStringLiteral("{ARCHIVIO}{A}{DESCRIZIONE}")}));
    QOZip zip;
    zip.Archivio = Pacchetto();
    zip.CartellaDestinazione = m_radice.filePath(QStringLiteral("estratti"));
    ASSERT_TRUE(zip.Apri() && zip.Estrai());
    // The description is stored in the ANSI encoding followed by CR LF.
    EXPECT_EQ(Leggi(zip.CartellaDestinazione + QStringLiteral("/{ARCHIVIO}{A}{DESCRIZIONE}")),
              ansi::codifica(kDescrizioneA) + "\r\n");
    const QJsonObject impostazioni = QJsonDocument::fromJson(zip.Commento().toUtf8()).object();
    EXPECT_EQ(impostazioni.value(QStringLiteral("Commento")).toString(), QStringLiteral("prima riga; seconda riga"));
    EXPECT_EQ(impostazioni.value(QStringLiteral("Titolo")).toString(), QStringLiteral("Backup Archivio Protocollo"));
    // Nothing staged is left in the temporary folder.
    EXPECT_TRUE(QDir(qoVersioni::CartellaTemp()).entryList({QStringLiteral("{ARCHIVIO}*")}, QDir::Files).isEmpty());
}

TEST_F(BackupRestoreTest, ADatabaseThatCannotBeCopiedIsAskedAboutAndIgnoraLeavesItsArchiveOut)
{
    struct Caso {
        std::uint8_t risposta;
        bool esito;
        QStringList voci;
        QString ultimo;
    };
    // Ignora keeps the backup going without A, so only B is packed; Interrompi stops it and leaves
    // no package.
    const QList<Caso> casi = {
        {qoSistema::kIgnora, true,
         {QStringLiteral("{ARCHIVIO}{B}Protocollo.mdb"), QStringLiteral("{ARCHIVIO}{B}{DESCRIZIONE}")},
         QStringLiteral("Copia di sicurezza eseguita senza: archivio A")},
        {qoSistema::kInterrompi, false, {}, QStringLiteral("Copia di sicurezza interrotta!")},
    };
    DueArchivi();
    // A file that is not a database makes A's copy fail and raises the question.
    Scrivi(archivi() + QStringLiteral("A/Protocollo.mdb"), "non un database");
    for (const Caso& caso : casi) {
        // Removed each round so Voci shows only this round's package.
        QFile::remove(Pacchetto());
        qoSistema::RisposteMessaggio risposte({caso.risposta});
        EXPECT_EQ(Copia({{QStringLiteral("A"), kDescrizioneA}, {QStringLiteral("B"), QStringLiteral("Beta")}}),
                  caso.esito);
        EXPECT_EQ(Voci(Pacchetto()), caso.voci);
        // The question, then the closing message titled Fine.
        ASSERT_EQ(risposte.mostrati().size(), 2);
        EXPECT_TRUE(risposte.mostrati().at(0).testo.startsWith(
            QStringLiteral("Errore durante il backup dell'archivio A (") + archivi() + QStringLiteral("A/Protocollo.mdb: "
                           "database danneggiato o non leggibile con la chiave del programma): ")))
            << risposte.mostrati().at(0).testo.toStdString();
        EXPECT_EQ(risposte.mostrati().at(0).codice, 50);
        EXPECT_EQ(risposte.mostrati().at(1).testo, caso.ultimo);
        EXPECT_EQ(risposte.mostrati().at(1).titolo, QStringLiteral("Fine"));
    }
}

TEST_F(BackupRestoreTest, ABackupWithNothingToCopyWritesNoPackageSaysSoAndKeepsThePreviousOne)
{
    DueArchivi();
    // A good package is written first, so each case can check that it stays byte for byte the
    // same.
    ASSERT_TRUE(Copia({{QStringLiteral("A"), kDescrizioneA}, {QStringLiteral("B"), QStringLiteral("Beta")}}));
    const QByteArray precedente = Leggi(Pacchetto());
    Scrivi(archivi() + QStringLiteral("A/Protocollo.mdb"), "non un database");
    QDir(archivi() + QStringLiteral("B")).remove(QStringLiteral("Protocollo.mdb"));
    const QString nonEseguita = QStringLiteral("Copia di sicurezza non eseguita: nessun archivio da copiare");
    const QString precedenteIntatta = QStringLiteral(
        ".\r\n\r\nUna copia di sicurezza già presente nella cartella di destinazione non è stata modificata.");
    const struct
    {
        const char* caso;
        QString codice;
        QList<std::uint8_t> risposte;
        QString ultimo;
    } casi[] = {
        {"no database", QStringLiteral("B"), {},
         nonEseguita + QStringLiteral(": gli archivi scelti non contengono nessun database") + precedenteIntatta},
        {"Ignora", QStringLiteral("A"), {qoSistema::kIgnora},
         nonEseguita + QStringLiteral(" (esclusi: archivio A)") + precedenteIntatta},
        {"Interrompi", QStringLiteral("A"), {qoSistema::kInterrompi}, QStringLiteral("Copia di sicurezza interrotta!")},
    };
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.caso);
        qoSistema::RisposteMessaggio risposte(caso.risposte);
        EXPECT_FALSE(Copia({{caso.codice, QStringLiteral("x")}}));
        // One message per answer given, plus the closing one.
        ASSERT_EQ(risposte.mostrati().size(), caso.risposte.size() + 1);
        EXPECT_EQ(risposte.mostrati().last().testo, caso.ultimo);
        EXPECT_EQ(risposte.mostrati().last().codice, 48);
        EXPECT_EQ(risposte.mostrati().last().titolo, QStringLiteral("Fine"));
        EXPECT_TRUE(Leggi(Pacchetto()) == precedente);
        EXPECT_EQ(QDir(Destinazione()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Pelvora.QOB")});
    }
}

// The backup takes the archive's state under its write lock: it waits for another connection's
// write under way as a save does, asks with that cause when the write goes on beyond the wait, and
// after Riprova copies the rows as committed by then.
TEST_F(BackupRestoreTest, ADatabaseWithAnotherConnectionsWriteUnderWayIsCopiedWithItsCommittedRows)
{
    DueArchivi();
    // Another connection holds an open transaction with an uncommitted row, keeping A's write
    // lock.
    auto altra = db::Connection::open(archivi() + QStringLiteral("A/Protocollo.mdb"), qoGestioneTabelle::PasswordDatabase());
    altra.beginTrans();
    altra.execute(QStringLiteral("INSERT INTO Configurazione (Sigla, Descrizione) VALUES ('X', 'in corso')"));
    QStringList domande;
    // The question commits the other transaction and answers Riprova, so the second attempt copies
    // the committed row and no further question is asked.
    qoSistema::RisposteMessaggio risposte([&](const qoSistema::RisposteMessaggio::Mostrato& messaggio) {
        domande << messaggio.testo;
        altra.commitTrans();
        return qoSistema::kRiprova;
    });

    ASSERT_TRUE(Copia({{QStringLiteral("A"), kDescrizioneA}}));
    ASSERT_EQ(domande.size(), 1);
    EXPECT_TRUE(domande.at(0).startsWith(QStringLiteral("Errore durante il backup dell'archivio A (") + archivi()
                                         + QStringLiteral("A/Protocollo.mdb: salvataggio in corso su un'altra "
                                                          "postazione): ")))
        << domande.at(0).toStdString();

    QOZip zip;
    zip.Archivio = Pacchetto();
    zip.CartellaDestinazione = m_radice.filePath(QStringLiteral("estratti"));
    ASSERT_TRUE(zip.Apri() && zip.Estrai());
    auto copia = db::Connection::open(zip.CartellaDestinazione + QStringLiteral("/{ARCHIVIO}{A}Protocollo.mdb"),
                                      qoGestioneTabelle::PasswordDatabase());
    auto righe = db::Recordset::open(copia, QStringLiteral("SELECT Sigla FROM Configurazione ORDER BY Sigla"));
    QStringList sigle;
    for (; !righe.isEOF(); righe.moveNext())
        sigle << righe.value(0).toString();
    // Row A comes with the archive, X from the other connection's commit.
    EXPECT_EQ(sigle, (QStringList{QStringLiteral("A"), QStringLiteral("X")}));
}

// A file that cannot be copied for the package: the question names it and says why (the temporary
// folder full while the database or an attachment is copied, an attachment that cannot be read).
TEST_F(BackupRestoreTest, TheQuestionAboutAFileThatCannotBeCopiedNamesItAndTheCause)
{
    DueArchivi();
    const QString database = archivi() + QStringLiteral("A/Protocollo.mdb");
    const qint64 dimensione = QFileInfo(database).size();
    const QString allegato = archivi() + QStringLiteral("A/Allegati/grande.bin");
    const QString spazio = QStringLiteral("spazio esaurito nella cartella temporanea ") + qoVersioni::CartellaTemp();
    const QString domandaArchivio =
        QStringLiteral("): se si lavora in ambiente di rete verificare che nessun altro utente utilizzi lo studio "
                       "specificato.\r\n\r\nSe si desidera ritentare il backup selezionare RIPROVA, per ignorare il backup "
                       "dello studio A selezionare IGNORA, altrimenti selezionare INTERROMPI per annullare completamente "
                       "l'operazione di copia di sicurezza.");
    const QString domandaAllegato =
        QStringLiteral("): se si lavora in ambiente di rete verificare che nessun altro utente utilizzi il documento "
                       "specificato.\r\n\r\nSe si desidera ritentare il backup selezionare RIPROVA, per ignorare il "
                       "backup del documento selezionare IGNORA, altrimenti selezionare INTERROMPI per annullare "
                       "completamente l'operazione di copia di sicurezza.");
    const struct
    {
        const char* caso;
        // An rlim_t, so the limit applies to each file the backup writes.
        rlim_t limite; // of the files written, 0 for none
        bool illeggibile;
        QString domanda;
    } casi[] = {
        {"database, cartella temporanea piena", static_cast<rlim_t>(dimensione / 2), false,
         QStringLiteral("Errore durante il backup dell'archivio A (") + database + QStringLiteral(": ") + spazio
             + domandaArchivio},
        {"allegato, cartella temporanea piena", static_cast<rlim_t>(dimensione + (64 << 10)), false,
         QStringLiteral("Errore durante il backup di un allegato dell'archivio A (") + allegato + QStringLiteral(": ")
             + spazio + domandaAllegato},
        {"allegato illeggibile", 0, true,
         QStringLiteral("Errore durante il backup di un allegato dell'archivio A (") + allegato
             + QStringLiteral(": accesso negato") + domandaAllegato},
    };
    Scrivi(allegato, QByteArray(static_cast<qsizetype>(dimensione) + (256 << 10), 'x'));
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.caso);
        if (caso.illeggibile) {
            QFile::setPermissions(allegato, {});
            if (QFile(allegato).open(QIODevice::ReadOnly)) {
                QFile::setPermissions(allegato, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
                // Skipped when the owner can still read the file without permissions.
                continue; // root reads it all the same
            }
        }
        qoSistema::RisposteMessaggio risposte({qoSistema::kInterrompi});
        {
            // The limit holds only during Copia, lifted before the checks below.
            std::optional<LimiteFile> limite;
            if (caso.limite != 0)
                limite.emplace(caso.limite);
            EXPECT_FALSE(Copia({{QStringLiteral("A"), kDescrizioneA}}));
        }
        // Read permission is given back each round, for the next case and the tear-down.
        QFile::setPermissions(allegato, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        ASSERT_EQ(risposte.mostrati().size(), 2);
        EXPECT_EQ(risposte.mostrati().at(0).testo, caso.domanda);
        EXPECT_EQ(risposte.mostrati().at(0).codice, 50);
        EXPECT_EQ(risposte.mostrati().at(1).testo, QStringLiteral("Copia di sicurezza interrotta!"));
    }
}

// Another workstation stores a document into A while this one backs A up: the copy it is making
// lies in A's attachments folder under a temporary name, no part of A yet. The backup leaves it out
// and asks nothing about it.
TEST_F(BackupRestoreTest, ABackupLeavesOutTheTemporaryCopyOfADocumentBeingStored)
{
    DueArchivi();
    const QString sorgente = m_radice.filePath(QStringLiteral("importato.pdf"));
    Scrivi(sorgente, QByteArray(1 << 20, 'x'));
    // Makes the temporary copy of a store in progress in A's attachments folder; the same four
    // entries as in a plain backup are expected.
    const FileArchiviato inCorso(sorgente, archivi() + QStringLiteral("A/Allegati/"));
    ASSERT_TRUE(QFile::exists(inCorso.Temporaneo()));
    qoSistema::RisposteMessaggio risposte;

    ASSERT_TRUE(Copia({{QStringLiteral("A"), kDescrizioneA}}));

    EXPECT_TRUE(risposte.mostrati().isEmpty());
    EXPECT_EQ(Voci(Pacchetto()), (QStringList{QStringLiteral("{ARCHIVIO}{A}Protocollo.mdb"),
                                              QStringLiteral("{ARCHIVIO}{A}{ALLEGATI}doc.pdf"),
                                              QStringLiteral("{ARCHIVIO}{A}{ALLEGATI}vuoto.txt"),
                                              QStringLiteral("{ARCHIVIO}{A}{DESCRIZIONE}")}));
}

TEST_F(BackupRestoreTest, ACodeThatIsNotAnArchiveKeyStopsTheBackup)
{
    QDir().mkpath(Destinazione());
    // A name leaving its folder, an empty code and an 11-character code are each refused before
    // any package is written.
    for (const QString& codice : {QStringLiteral("../A"), QString(), QStringLiteral("ABCDEFGHIJK")}) {
        qoSistema::RisposteMessaggio risposte;
        EXPECT_FALSE(Copia({{codice, QStringLiteral("x")}}));
        ASSERT_EQ(risposte.mostrati().size(), 1);
        EXPECT_EQ(risposte.mostrati().at(0).testo, QStringLiteral("Copia di sicurezza interrotta!"));
        EXPECT_FALSE(QFile::exists(Pacchetto()));
    }
}

TEST_F(BackupRestoreTest, ARestoreSwapsEachArchiveInKeepsTheOldFolderAndRecordsTheCatalogue)
{
    DueArchivi();
    ASSERT_TRUE(Copia({{QStringLiteral("A"), kDescrizioneA}, {QStringLiteral("B"), QStringLiteral("Beta")}}));
    // Since the backup: A changed, an older kept copy and a stale rebuild; B gone from disk and catalogue.
    qoGestioneTabelle::colDatabase(QStringLiteral("dbCatalogoProtocolli"))
        .execute(QStringLiteral("UPDATE ElencoProtocolli SET Descrizione = 'Cambiata' WHERE Codice = 'A'"));
    qoGestioneTabelle::colDatabase(QStringLiteral("dbCatalogoProtocolli"))
        .execute(QStringLiteral("DELETE FROM ElencoProtocolli WHERE Codice = 'B'"));
    QDir(archivi() + QStringLiteral("B")).removeRecursively();
    Scrivi(archivi() + QStringLiteral("A/nuovo.txt"), "dopo la copia");
    Scrivi(archivi() + QStringLiteral("A.BAK/vecchio.txt"), "copia precedente");
    Scrivi(archivi() + QStringLiteral("__A/Allegati/stantio.txt"), "ripristino interrotto");
    // The archive open in the program is A under the changed description; its closing and
    // reopening are recorded in m_azioni.
    m_codice = QStringLiteral("A");
    m_descrizione = QStringLiteral("Cambiata");
    qoSistema::RisposteMessaggio risposte;

    Ripristina(Pacchetto());

    EXPECT_TRUE(risposte.mostrati().isEmpty());
    // The restore locks that the backup left are entries of the archives folder too.
    EXPECT_EQ(m_stadioVisto, (QStringList{"{ARCHIVIO}{.A.ripristino.uso}", "{ARCHIVIO}{.B.ripristino.uso}",
                                          "{ARCHIVIO}{A}", "{ARCHIVIO}{__A}"}))
        << "no marker for a kept copy";
    EXPECT_TRUE(QDir(qoSistema::Percorso(7)).entryList({QStringLiteral("{ARCHIVIO}{A}")}, QDir::Files).isEmpty());
    // A is closed before the swap and reopened with the description it was open under, though the
    // catalogue gets the packed one back.
    EXPECT_EQ(m_azioni, (QStringList{QStringLiteral("chiudi"), QStringLiteral("riapri A Cambiata")}));
    const QString a = archivi() + QStringLiteral("A/");
    EXPECT_TRUE(QFile::exists(a + QStringLiteral("Protocollo.mdb")));
    EXPECT_EQ(Leggi(a + QStringLiteral("Allegati/doc.pdf")), "documento");
    EXPECT_EQ(Leggi(a + QStringLiteral("Allegati/vuoto.txt")), QByteArray());
    EXPECT_FALSE(QFile::exists(a + QStringLiteral("Allegati/stantio.txt")));
    EXPECT_FALSE(QFile::exists(a + QStringLiteral("LOGO.IMG")));
    // The kept copy is now the folder that was current before the restore; the older kept copy and
    // the stale rebuild are gone.
    EXPECT_EQ(Leggi(archivi() + QStringLiteral("A.BAK/nuovo.txt")), "dopo la copia");
    EXPECT_TRUE(QFile::exists(archivi() + QStringLiteral("A.BAK/LOGO.IMG")));
    EXPECT_FALSE(QFile::exists(archivi() + QStringLiteral("A.BAK/vecchio.txt")));
    EXPECT_FALSE(QFileInfo::exists(archivi() + QStringLiteral("__A")));
    EXPECT_EQ(Descrizione(QStringLiteral("A")), kDescrizioneA + QStringLiteral("|ROSSIMARIOC"));
    // B, gone from disk and catalogue, is recreated and listed again; with no folder to keep, no
    // B.BAK exists.
    EXPECT_EQ(Descrizione(QStringLiteral("B")), QStringLiteral("Beta|BETA"));
    EXPECT_TRUE(QFile::exists(archivi() + QStringLiteral("B/Protocollo.mdb")));
    EXPECT_FALSE(QFileInfo::exists(archivi() + QStringLiteral("B.BAK")));
}

TEST_F(BackupRestoreTest, ACancelledRestoreChangesNothingSaysNothingAndReopensTheArchive)
{
    DueArchivi();
    m_codice = QStringLiteral("A");
    m_descrizione = kDescrizioneA;
    qoSistema::RisposteMessaggio risposte;

    // The empty choice: no message, yet the open archive is still closed and reopened.
    Ripristina({});

    EXPECT_TRUE(risposte.mostrati().isEmpty());
    EXPECT_EQ(m_azioni, (QStringList{QStringLiteral("chiudi"), QStringLiteral("riapri A ") + kDescrizioneA}));
    EXPECT_EQ(QDir(archivi()).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
}

TEST_F(BackupRestoreTest, StagedKeysThatCannotBeAFolderNameAreNotRestored)
{
    // A key with a dot, an empty key and an 11-character key are each packed and must all be
    // refused.
    for (const QString& chiave : {QStringLiteral("A.B"), QString(), QStringLiteral("ABCDEFGHIJK")})
        Stadio(chiave, "db");
    ImpacchettaStadio();
    qoSistema::RisposteMessaggio risposte;

    Ripristina(Pacchetto());

    ASSERT_EQ(risposte.mostrati().size(), 1);
    EXPECT_EQ(risposte.mostrati().at(0).testo, kNessunArchivio);
    // Nothing is created in the archives folder and the catalogue stays empty.
    EXPECT_TRUE(QDir(archivi()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_EQ(Catalogo(), QStringList());
}

TEST_F(BackupRestoreTest, AFailedSwapWithInterrompiPutsTheArchiveFolderBackAndStopsTheRestore)
{
    DueArchivi();
    // No rebuilt folder "__A": the second rename fails after the first one moved "A" aside.
    qoSistema::RisposteMessaggio risposte({qoSistema::kRiprova, qoSistema::kInterrompi});
    sostituzioneArchivio::Possesso possesso;
    // An empty result means A is now held for the swap; it is released before the checks.
    ASSERT_EQ(possesso.Prendi(QStringLiteral("A")), QString());
    EXPECT_FALSE(mBackupRestore::InstallaArchivioRipristinato(QStringLiteral("A"), QStringLiteral("Alfa"), possesso));
    possesso.Rilascia();
    // One question for the first failure and one for the Riprova retry; Interrompi then puts A
    // back.
    EXPECT_EQ(risposte.mostrati().size(), 2);
    EXPECT_TRUE(QFile::exists(archivi() + QStringLiteral("A/Protocollo.mdb")));
    EXPECT_FALSE(QFileInfo::exists(archivi() + QStringLiteral("A.BAK")));
    // The catalogue row is left as it was: the packed description and key A.
    EXPECT_EQ(Descrizione(QStringLiteral("A")), kDescrizioneA + u'|' + QStringLiteral("A"));

    // Through the command: a plain file named like the archive blocks the swap.
    ASSERT_TRUE(Copia({{QStringLiteral("B"), QStringLiteral("Beta")}}));
    QDir(archivi() + QStringLiteral("B")).removeRecursively();
    // A plain file with the archive's name blocks the swap of the rebuilt folder.
    Scrivi(archivi() + QStringLiteral("B"), "un file");
    qoSistema::RisposteMessaggio comando({qoSistema::kInterrompi});
    Ripristina(Pacchetto());
    ASSERT_EQ(comando.mostrati().size(), 2);
    EXPECT_TRUE(comando.mostrati().at(0).testo.startsWith(
        QStringLiteral("Errore durante il ripristino dell'Archivio B (la cartella dell'archivio ricostruito non può "
                       "prendere il posto dell'archivio (")))
        << comando.mostrati().at(0).testo.toStdString();
    EXPECT_EQ(comando.mostrati().at(1).testo, QStringLiteral("Ripristino copie interrotto!"));
}

TEST_F(BackupRestoreTest, AnArchiveThatDoesNotOpenHereOrIsNoArchiveIsRefusedAndNeverReplacesTheArchiveOrItsKeptCopy)
{
    DueArchivi();
    const QByteArray buono = Leggi(archivi() + QStringLiteral("A/Protocollo.mdb"));
    // A database file made with `chiave` and filled by `riempi`.
    const auto database = [&](const QString& chiave, const std::function<void(db::Connection&)>& riempi) {
        const QString file = m_radice.filePath(QStringLiteral("fatto.mdb"));
        QFile::remove(file);
        {
            auto connessione = db::Connection::open(file, chiave, db::OpenMode::CreateIfMissing);
            riempi(connessione);
        }
        return Leggi(file);
    };
    const QString chiave = qoGestioneTabelle::PasswordDatabase();
    const auto tabellaEstranea = [](db::Connection& c) { c.execute(QStringLiteral("CREATE TABLE T (X INTEGER)")); };
    // The archive's tables, Protocollo without its field Oggetto.
    const auto senzaOggetto = [](db::Connection& c) {
        for (const auto& dichiarata : mStruttureMDB::TabelleDichiarate(mStruttureMDB::kMdbProtocollo)) {
            db::TableDef tabella = mStruttureMDB::DefinizioneTabella(dichiarata);
            std::erase_if(tabella.fields, [&](const db::FieldDef& campo) {
                return tabella.name == u"Protocollo" && campo.name == u"Oggetto";
            });
            db::Schema(c).createTable(tabella);
        }
    };
    // 64 KiB of random bytes, for a file that cannot be opened as a database.
    QByteArray casuale(64 * 1024, Qt::Uninitialized);
    for (char& c : casuale)
        c = static_cast<char>(QRandomGenerator::global()->generate());
    const QString danneggiato = QStringLiteral("L'archivio A della copia è danneggiato o non si apre con la chiave di "
                                               "questa installazione: l'archivio non è stato ripristinato.");
    const auto nonArchivio = [](const QString& mancanza) {
        return QStringLiteral("L'archivio A della copia non è un archivio di questo programma (") + mancanza
               + QStringLiteral("): l'archivio non è stato ripristinato.");
    };
    const struct
    {
        const char* caso;
        QByteArray database;
        QString nome;
        QString messaggio;
    } casi[] = {
        {"byte a caso", casuale, "Protocollo.mdb", danneggiato},
        {"testo", QByteArray("Questo non è un archivio.\r\n").repeated(100), "Protocollo.mdb", danneggiato},
        {"zeri", QByteArray(20 * 1024 * 1024, '\0'), "Protocollo.mdb", danneggiato},
        {"chiave di un'altra installazione", database(QStringLiteral("chiave di un'altra installazione"), tabellaEstranea),
         "Protocollo.mdb", danneggiato},
        {"una tabella estranea", database(chiave, tabellaEstranea), "Protocollo.mdb",
         nonArchivio(QStringLiteral("manca la tabella Classificazioni"))},
        {"un campo in meno", database(chiave, senzaOggetto), "Protocollo.mdb",
         nonArchivio(QStringLiteral("manca il campo Protocollo.Oggetto"))},
        {"un archivio sotto un altro nome", buono, "Altro.mdb", nonArchivio(QStringLiteral("manca il database Protocollo.mdb"))},
    };
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.caso);
        // The staging folder is emptied so each case packs only its own database.
        QDir(m_radice.filePath(QStringLiteral("pezzi"))).removeRecursively();
        Stadio(QStringLiteral("A"), caso.database, caso.nome);
        ImpacchettaStadio();
        // Twice: the second run must not give up the kept copy either.
        for (int volta = 0; volta < 2; ++volta) {
            qoSistema::RisposteMessaggio risposte;
            Ripristina(Pacchetto());
            // Packed again from the same staged files after each run, so the second run has the
            // same package to restore.
            ImpacchettaStadio();
            ASSERT_EQ(risposte.mostrati().size(), 2);
            EXPECT_EQ(risposte.mostrati().at(0).testo, caso.messaggio);
            EXPECT_EQ(risposte.mostrati().at(1).testo, kNessunArchivio);
        }
        EXPECT_TRUE(Leggi(archivi() + QStringLiteral("A/Protocollo.mdb")) == buono);
        // Hidden folders are listed too: no A.BAK, rebuilt or refused folder may be left after
        // either run.
        EXPECT_EQ(QDir(archivi()).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden),
                  (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    }
}

TEST_F(BackupRestoreTest, AKeptCopyThatOpensIsNotGivenUpForACurrentArchiveThatDoesNot)
{
    DueArchivi();
    ASSERT_TRUE(Copia({{QStringLiteral("A"), kDescrizioneA}}));
    const QString a = archivi() + QStringLiteral("A/");
    // The good copy becomes the kept copy and a broken database is put in A's place.
    ASSERT_TRUE(QDir().rename(a, archivi() + QStringLiteral("A.BAK")));
    const QByteArray buono = Leggi(archivi() + QStringLiteral("A.BAK/Protocollo.mdb"));
    Scrivi(a + QStringLiteral("Protocollo.mdb"), "rovinato");
    qoSistema::RisposteMessaggio risposte;

    Ripristina(Pacchetto());

    EXPECT_TRUE(risposte.mostrati().isEmpty());
    // The restored A passes the integrity check, the good kept copy is left as it was, and the
    // broken archive is moved aside to A.NONVALIDO.
    EXPECT_TRUE(db::integrityCheck(a + QStringLiteral("Protocollo.mdb"), qoGestioneTabelle::PasswordDatabase()));
    EXPECT_TRUE(Leggi(archivi() + QStringLiteral("A.BAK/Protocollo.mdb")) == buono);
    EXPECT_EQ(Leggi(archivi() + QStringLiteral("A.NONVALIDO/Protocollo.mdb")), "rovinato");
}

TEST_F(BackupRestoreTest, ARestoreWithoutTheRightIsRefusedBeforeTheArchiveIsClosed)
{
    // The rights source is replaced so the restore is refused, then put back before the ASSERT so
    // a failure cannot leave it set.
    qoGestioneAccessoMenu::ImpostaFonteDiritti([] { return QByteArray(255, '\0'); });
    m_codice = QStringLiteral("A");
    qoSistema::RisposteMessaggio risposte;
    Ripristina(Pacchetto());
    qoGestioneAccessoMenu::ImpostaFonteDiritti({});
    ASSERT_EQ(risposte.mostrati().size(), 1);
    EXPECT_EQ(risposte.mostrati().at(0).testo,
              QStringLiteral("Utente non abilitato ad eseguire questa operazione. Contattare l'amministratore !"));
    // Refused before anything is closed, so no close or reopen is recorded.
    EXPECT_TRUE(m_azioni.isEmpty());
}

TEST_F(BackupRestoreTest, ABackupIntoAFullDiskSaysSoAndKeepsThePreviousPackage)
{
    DueArchivi();
    // B is backed up alone first, as CopiaRifiutata requires.
    ASSERT_TRUE(Copia({{QStringLiteral("B"), QStringLiteral("Beta")}}));
    // Each file fits in the space left, the package of them all does not.
    for (int n = 0; n < 3; ++n) {
        QByteArray casuali(400 << 10, Qt::Uninitialized);
        // Random bytes do not compress, so the three 400 KiB files add up to more than 1 MiB in
        // the package; fillRange takes the count of 32-bit words, 409600 / 4 = 102400.
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(casuali.data()), casuali.size() / 4);
        Scrivi(archivi() + QStringLiteral("A/Allegati/%1.bin").arg(n), casuali);
    }
    // Each file stays under the 1 MiB limit, the whole package does not.
    LimiteFile spazio(1 << 20);
    CopiaRifiutata(QStringLiteral("spazio esaurito"));
}

TEST_F(BackupRestoreTest, ABackupIntoAReadOnlyFolderSaysSoAndKeepsThePreviousPackage)
{
    DueArchivi();
    ASSERT_TRUE(Copia({{QStringLiteral("B"), QStringLiteral("Beta")}}));
    QFile::setPermissions(Destinazione(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // A probe write: if it succeeds the owner can write anyway, and the refusal is not tested.
    const bool scrivibile = QFile(Destinazione() + QStringLiteral("/prova")).open(QIODevice::WriteOnly);
    if (!scrivibile)
        CopiaRifiutata(QStringLiteral("cartella di sola lettura"));
    QFile::remove(Destinazione() + QStringLiteral("/prova"));
    // Permissions are given back and the probe removed before the skip, so the folder can still be
    // cleaned up.
    QFile::setPermissions(Destinazione(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (scrivibile)
        GTEST_SKIP() << "the folder stays writable for root";
}

} // namespace
