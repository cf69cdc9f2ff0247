// Saves and deletions cut off at any point: another workstation saving entries with a document and
// attachments, or taking them apart, is killed again and again, and afterwards the archive and its
// attachments folder still agree.
#include "prova_documenti.h"

#include "platform/files/filesystem.h"
#include "register/filearchiviato.h"
#include "register/salvataggio.h"
#include "tests/support/attesa_processo.h"

#include <QProcess>
#include <QThread>

#include <random>

namespace {

class SalvataggioInterrotto : public ProtocolloConDocumenti
{
protected:
    void SetUp() override
    {
        ProtocolloConDocumenti::SetUp();
        // Sizes that keep a copy on its way for a while: the kills land in every step of a save.
        std::mt19937 casuale(7);
        for (const auto& [nome, dimensione] : {std::pair{"0-documento", 400000}, {"1-allegato", 150000}, {"2-allegato", 5}}) {
            QByteArray contenuto(dimensione, Qt::Uninitialized);
            for (char& c : contenuto)
                c = static_cast<char>(casuale());
            Scrivi(Sorgenti() + QLatin1String(nome), contenuto);
            m_contenuti << contenuto;
        }
        m_allegati = qoSistema::Percorso(5) + QStringLiteral("Allegati/");
        QDir().mkpath(m_allegati);
    }

    // Another workstation saving `voci` entries, started.
    void Avvia(QProcess& postazione, int voci) const
    {
        postazione.start(QStringLiteral(POSTAZIONE_PROVA), {db().path(), qoGestioneTabelle::PasswordDatabase(),
                                                             QString::number(voci), m_allegati, Sorgenti()});
        ASSERT_TRUE(postazione.waitForStarted(-1));
    }

    // Every recorded file against the folder: present, with its source's bytes.
    void VerificaArchivio() const
    {
        for (db::Recordset righe = db::Recordset::open(
                 db(), QStringLiteral("SELECT Numero, Estensione FROM Protocollo WHERE Estensione<>''"));
             !righe.isEOF(); righe.moveNext())
            EXPECT_EQ(Leggi(m_allegati + righe.value(0).toString()), m_contenuti.at(0))
                << "document of entry " << righe.value(0).toString().toStdString();
        for (db::Recordset righe = db::Recordset::open(
                 db(), QStringLiteral("SELECT Protocollo.Numero, ProtocolloDettagli.Sequenza FROM ProtocolloDettagli "
                                      "INNER JOIN Protocollo ON Protocollo.ID=ProtocolloDettagli.IDProtocollo"));
             !righe.isEOF(); righe.moveNext()) {
            const QString nome = righe.value(0).toString() + QLatin1Char('-') + righe.value(1).toString();
            EXPECT_EQ(Leggi(m_allegati + nome), m_contenuti.value(righe.value(1).toInt())) << "attachment " << nome.toStdString();
        }
    }

    // The names of the files the archive records, sorted.
    QStringList NomiRegistrati() const
    {
        QStringList nomi;
        for (db::Recordset righe =
                 db::Recordset::open(db(), QStringLiteral("SELECT Numero FROM Protocollo WHERE Estensione<>''"));
             !righe.isEOF(); righe.moveNext())
            nomi << righe.value(0).toString();
        for (db::Recordset righe = db::Recordset::open(
                 db(), QStringLiteral("SELECT Protocollo.Numero, ProtocolloDettagli.Sequenza FROM ProtocolloDettagli "
                                      "INNER JOIN Protocollo ON Protocollo.ID=ProtocolloDettagli.IDProtocollo"));
             !righe.isEOF(); righe.moveNext())
            nomi << righe.value(0).toString() + QLatin1Char('-') + righe.value(1).toString();
        nomi.sort();
        return nomi;
    }

    QStringList Temporanei() const { return QDir(m_allegati).entryList({QStringLiteral("~pelvora-*")}, QDir::Files | QDir::Hidden); }

    QList<QByteArray> m_contenuti; // the sources: the main document, then the attachments
    QString m_allegati;
};

} // namespace

TEST_F(SalvataggioInterrotto, AfterKillsAtRandomPointsEveryRecordedFileHoldsItsSourceAndNoCopyIsLeft)
{
    const unsigned seme = std::random_device()();
    SCOPED_TRACE(::testing::Message() << "seed " << seme);
    std::mt19937 casuale(seme);
    std::uniform_int_distribution<int> attesa(0, 300);
    for (int giro = 0; giro < 5; ++giro) {
        QProcess postazione;
        Avvia(postazione, 1000000);
        // The archive open, the saves begin (the first round lets one finish, so that there are
        // entries to check); a cleaning meanwhile leaves the running save alone.
        ASSERT_TRUE(AttendiRiga(postazione, "pronta"));
        if (giro == 0) {
            ASSERT_TRUE(AttendiMentreLavora(postazione, [] { return Conta(QStringLiteral("Protocollo")) > 0; }))
                << postazione.readAllStandardOutput().toStdString();
        }
        for (int passo = attesa(casuale); passo > 0; passo -= 10) {
            QThread::msleep(10);
            FileArchiviato::PulisciTemporanei(m_allegati, QOFileSystem::NomiFile(m_allegati));
        }
        ASSERT_EQ(postazione.state(), QProcess::Running) << postazione.readAllStandardOutput().toStdString();
        postazione.kill();
        ASSERT_TRUE(postazione.waitForFinished(-1));
    }

    // Opening the register's archive removes the copies of the saves that never finished, those
    // that had taken their final names included.
    Apri();
    EXPECT_EQ(Temporanei(), QStringList());
    VerificaArchivio();
    EXPECT_EQ(QDir(m_allegati).entryList(QDir::Files | QDir::Hidden, QDir::Name), NomiRegistrati());

    // Files under the next number that a crash left before its commit belong to no entry: the next
    // save of that number replaces them.
    const QString prossimo = QString::number(Valore(QStringLiteral("SELECT Max(Numero) FROM Protocollo")).toLongLong() + 1);
    for (const QString& nome : {prossimo, prossimo + QStringLiteral("-1"), prossimo + QStringLiteral("-2")})
        Scrivi(m_allegati + nome, "rimasto da un salvataggio interrotto");
    QProcess postazione;
    Avvia(postazione, 1);
    ASSERT_TRUE(postazione.waitForFinished(-1));
    EXPECT_EQ(postazione.exitCode(), 0) << postazione.readAllStandardOutput().toStdString();
    EXPECT_EQ(Valore(QStringLiteral("SELECT Estensione FROM Protocollo WHERE Numero=?"), {prossimo.toLongLong()}), ".bin");
    VerificaArchivio();
    EXPECT_EQ(Temporanei(), QStringList());
}

TEST_F(SalvataggioInterrotto, AfterKillsAtRandomPointsOfDeletionsEveryRecordedFileIsBackAndNoOtherIsLeft)
{
    const unsigned seme = std::random_device()();
    SCOPED_TRACE(::testing::Message() << "seed " << seme);
    std::mt19937 casuale(seme);
    std::uniform_int_distribution<int> attesa(0, 120);
    for (int giro = 0; giro < 10; ++giro) {
        SCOPED_TRACE(::testing::Message() << "round " << giro);
        QProcess postazione;
        Avvia(postazione, 3);
        ASSERT_TRUE(postazione.waitForFinished(-1));
        ASSERT_EQ(postazione.exitCode(), 0) << postazione.readAllStandardOutput().toStdString();

        QProcess eliminazioni;
        eliminazioni.start(QStringLiteral(ELIMINAZIONI_PROVA),
                           {db().path(), qoGestioneTabelle::PasswordDatabase(), m_allegati});
        ASSERT_TRUE(AttendiRiga(eliminazioni, "pronta"));
        QThread::msleep(static_cast<unsigned long>(attesa(casuale)));
        eliminazioni.kill();
        ASSERT_TRUE(eliminazioni.waitForFinished(-1));
        if (eliminazioni.exitStatus() == QProcess::NormalExit) {
            ASSERT_EQ(eliminazioni.exitCode(), 0) << eliminazioni.readAllStandardOutput().toStdString();
        }

        // Another workstation showing the entries and viewing their attachments finds every file
        // the archive records: one that the killed deletion had set aside comes back.
        for (db::Recordset righe = db::Recordset::open(db(), QStringLiteral("SELECT ID FROM Protocollo WHERE Estensione<>''"));
             !righe.isEOF(); righe.moveNext())
            EXPECT_FALSE(salvataggioProtocollo::AzzeraDocumentoMancante(db(), righe.value(0).toInt(), m_allegati));
        for (db::Recordset righe = db::Recordset::open(db(), QStringLiteral("SELECT ID FROM ProtocolloDettagli"));
             !righe.isEOF(); righe.moveNext())
            EXPECT_FALSE(salvataggioProtocollo::AzzeraAllegatoMancante(db(), righe.value(0).toInt(), m_allegati));
        // What the killed deletion had set aside goes back to its entry, or goes.
        salvataggioProtocollo::PulisciCartella(db(), m_allegati);
        VerificaArchivio();
        EXPECT_EQ(QDir(m_allegati).entryList(QDir::Files | QDir::Hidden, QDir::Name), NomiRegistrati());
    }
}

// A save killed in its commit, which waits behind another workstation's read, after the copies of
// its attachments took their final names: the entry is not there, and the cleanup as the register
// opens leaves none of its files, also once the folder was packaged and restored (every file a new
// one, no longer the copy its mark describes). An entry's file under a name with a mark left
// beside it stays.
TEST_F(SalvataggioInterrotto, FilesOfASaveKilledBeforeItsCommitGoAtTheCleanupAlsoAfterARestore)
{
    for (const bool ripristinata : {false, true}) {
        SCOPED_TRACE(ripristinata ? "restored" : "as left");
        db().execute(QStringLiteral("DELETE * FROM Protocollo"));
        const int nId = Inserisci({1});
        db().execute(QStringLiteral("INSERT INTO ProtocolloDettagli (IDProtocollo, Sequenza, Estensione) VALUES (?, 1, '.bin')"),
                     {nId});
        Scrivi(m_allegati + "1-1", "registrato");
        Scrivi(m_allegati + QStringLiteral("~pelvora-Ab12Cd-%1-1-1.new").arg(nId), "0:0:0:0.0");
        {
            db::Connection lettore =
                db::Connection::open(db().path(), qoGestioneTabelle::PasswordDatabase(), db::OpenMode::Existing);
            lettore.execute(QStringLiteral("BEGIN"));
            lettore.execute(QStringLiteral("SELECT Count(*) FROM Protocollo"));
            QProcess postazione;
            Avvia(postazione, 1);
            // Its commit cannot go through while the read holds: the save waits there until killed.
            ASSERT_TRUE(AttendiMentreLavora(postazione, [&] { return QFile::exists(m_allegati + "2-2"); }))
                << postazione.readAllStandardOutput().toStdString();
            postazione.kill();
            ASSERT_TRUE(postazione.waitForFinished(-1));
            lettore.execute(QStringLiteral("ROLLBACK"));
        }
        if (ripristinata) {
            for (const QString& nome : QDir(m_allegati).entryList(QDir::Files | QDir::Hidden)) {
                const QString file = m_allegati + nome;
                ASSERT_TRUE(QFile::copy(file, file + QStringLiteral(".ripristino")));
                ASSERT_TRUE(QFile::remove(file));
                ASSERT_TRUE(QFile::rename(file + QStringLiteral(".ripristino"), file));
            }
        }
        EXPECT_EQ(Conta(QStringLiteral("Protocollo")), 1);
        salvataggioProtocollo::PulisciCartella(db(), m_allegati);
        EXPECT_EQ(QDir(m_allegati).entryList(QDir::Files | QDir::Hidden), QStringList{"1-1"});
        EXPECT_EQ(Leggi(m_allegati + "1-1"), "registrato");
        QFile::remove(m_allegati + "1-1");
    }
}

// A deletion killed after its commit, before it deleted the file it had set aside, left that file
// (in the first private name of that name, the one a deletion tries first); the entry stores a new
// file under the same name, and another workstation deleting that one is killed in its commit,
// which waits behind a third one's read. The new file comes back, at the cleanup or before a card judges it
// missing; the old one never does.
TEST_F(SalvataggioInterrotto, AFileACommittedDeletionLeftSetAsideNeverComesBackOverTheEntrysNewOne)
{
    struct Caso
    {
        const char* nome;
        bool allegato; // the file of an attachment rather than the main document
        bool scheda;   // a card looks for the file before the cleanup
    };
    const Caso casi[] = {
        {"document, cleanup", false, false},
        {"document, card", false, true},
        {"attachment, cleanup", true, false},
        {"attachment, card", true, true},
    };
    const QString nuovo = Scrivi(Sorgenti() + "nuovo", "nuovo");
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        db().execute(QStringLiteral("DELETE * FROM Protocollo"));
        const int nId = Inserisci({10});
        const QString nome = caso.allegato ? QStringLiteral("10-1") : QStringLiteral("10");
        Scrivi(m_allegati + QStringLiteral("~pelvora-1-%1-%2.del").arg(nId).arg(nome), "vecchio");
        if (caso.allegato)
            ASSERT_EQ(salvataggioProtocollo::ArchiviaAllegato(db(), nId, nuovo, ".bin", "Nuovo", m_allegati).causa, "");
        else
            ASSERT_EQ(salvataggioProtocollo::ArchiviaDocumento(db(), nId, nuovo, ".bin", m_allegati), "");
        ASSERT_NO_FATAL_FAILURE(EliminazioneUccisaNelCommit(m_allegati, nome));

        if (caso.scheda) {
            EXPECT_FALSE(caso.allegato ? salvataggioProtocollo::AzzeraAllegatoMancante(
                                             db(), Valore(QStringLiteral("SELECT ID FROM ProtocolloDettagli")).toInt(), m_allegati)
                                       : salvataggioProtocollo::AzzeraDocumentoMancante(db(), nId, m_allegati));
            EXPECT_EQ(Leggi(m_allegati + nome), "nuovo");
        }
        salvataggioProtocollo::PulisciCartella(db(), m_allegati);
        EXPECT_EQ(QDir(m_allegati).entryList(QDir::Files | QDir::Hidden), QStringList{nome});
        EXPECT_EQ(Leggi(m_allegati + nome), "nuovo");
        QFile::remove(m_allegati + nome);
    }
}
