// Restores and backups of one archive meeting the work of another workstation on the same data
// folder: one that has the archive in line, another restore of it, a backup of it, a swap under way.
// The other workstation is a real second process (postazione_archivio).
#include "tests/maintenance/prova_backup.h"

#include "core/sistema.h"
#include "core/sostituzionearchivio.h"
#include "maintenance/backuprestore.h"
#include "platform/backup/qobackup.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/files/bloccouso.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QSet>

#include <string_view>

namespace {

const QString kRipristinoInCorso =
    QStringLiteral("(ripristino o copia di sicurezza dell'archivio in corso su un'altra postazione)");

// Another workstation: the helper program with a temporary folder of its own, or with the system
// temporary folder `temporanea`, talked to by lines.
class Postazione
{
public:
    explicit Postazione(const QStringList& argomenti, const QString& temporanea = {})
    {
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(QStringLiteral("TMPDIR"), temporanea.isEmpty() ? m_temporanea.path() : temporanea);
        m_processo.setProcessEnvironment(ambiente);
        m_processo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_processo.start(QStringLiteral(POSTAZIONE_ARCHIVIO), argomenti);
    }

    ~Postazione() { Uccidi(); }

    void Uccidi()
    {
        if (m_processo.state() != QProcess::NotRunning) {
            m_processo.kill();
            m_processo.waitForFinished(60000);
        }
    }

    // The next line that begins with one of `inizi`; empty when the program ends first or nothing
    // comes for minutes.
    QString Attendi(const QStringList& inizi)
    {
        const QDeadlineTimer scadenza(240000);
        for (;;) {
            while (m_processo.canReadLine()) {
                const QString riga = QString::fromUtf8(m_processo.readLine()).trimmed();
                m_righe << riga;
                for (const QString& inizio : inizi)
                    if (riga.startsWith(inizio))
                        return riga;
            }
            if (m_processo.state() == QProcess::NotRunning || scadenza.hasExpired())
                return {};
            m_processo.waitForReadyRead(1000);
        }
    }

    void Rispondi(const QByteArray& riga)
    {
        m_processo.write(riga + '\n');
        m_processo.waitForBytesWritten(60000);
    }

    // True when the program ended by itself, with success.
    bool Finita()
    {
        return m_processo.waitForFinished(240000) && m_processo.exitStatus() == QProcess::NormalExit
               && m_processo.exitCode() == 0;
    }

    // Every line read so far, for the failure messages.
    QString Righe() const { return m_righe.join(u'\n'); }

private:
    QTemporaryDir m_temporanea;
    QProcess m_processo;
    QStringList m_righe;
};

class PostazioniArchivio : public ProvaBackup
{
protected:
    void SetUp() override
    {
        ProvaBackup::SetUp();
        CreaArchivio(QStringLiteral("A"), QStringLiteral("Alfa"), {});
    }

    void TearDown() override
    {
        QOBackup::ImpostaScelta(nullptr);
        ProvaBackup::TearDown();
    }

    QString Archivio() const { return archivi() + QStringLiteral("A"); }
    QString Copie(const QString& nome) const { return m_radice.filePath(QStringLiteral("copie/")) + nome; }

    // Puts archive A in the state `stato`: its Configurazione row says it, and it has `allegati`
    // attachments that all hold it.
    void Stato(const QString& stato, int allegati)
    {
        QDir(Archivio() + QStringLiteral("/Allegati")).removeRecursively();
        for (int n = 0; n < allegati; ++n)
            Scrivi(Archivio() + QStringLiteral("/Allegati/%1-%2.txt").arg(stato).arg(n), stato.toUtf8());
        auto archivio = db::Connection::open(Archivio() + QStringLiteral("/Protocollo.mdb"),
                                             qoGestioneTabelle::PasswordDatabase());
        archivio.execute(QStringLiteral("UPDATE Configurazione SET Descrizione = ?"), {stato});
    }

    // A package of archive A in the state `stato`, in the folder "copie/<stato>".
    QString Pacchetto(const QString& stato, int allegati)
    {
        Stato(stato, allegati);
        QDir().mkpath(Copie(stato));
        EXPECT_TRUE(mBackupRestore::EseguiCopiaSicurezza(QStringLiteral("Backup Archivio Protocollo"), Copie(stato), {},
                                                         {{QStringLiteral("A"), QStringLiteral("Alfa")}}, nullptr));
        return Copie(stato) + QStringLiteral("/Pelvora.QOB");
    }

    // What a folder of archive A holds: "<the database's state>|<the attachments' states>|<their
    // number>", or "<mancante>".
    static QString StatoDi(const QString& database, const QString& allegati)
    {
        if (!QFile::exists(database))
            return QStringLiteral("<mancante>");
        auto connessione = db::Connection::open(database, qoGestioneTabelle::PasswordDatabase());
        const QString stato =
            db::Recordset::open(connessione, QStringLiteral("SELECT Descrizione FROM Configurazione")).value(0).toString();
        QSet<QString> contenuti;
        const QStringList nomi = QDir(allegati).entryList(QDir::Files);
        for (const QString& nome : nomi)
            contenuti.insert(QString::fromUtf8(Leggi(allegati + u'/' + nome)));
        QStringList diversi(contenuti.begin(), contenuti.end());
        diversi.sort();
        return stato + u'|' + diversi.join(u',') + u'|' + QString::number(nomi.size());
    }

    static QString StatoCartella(const QString& cartella)
    {
        return StatoDi(cartella + QStringLiteral("/Protocollo.mdb"), cartella + QStringLiteral("/Allegati"));
    }

    // The files of a package, extracted into a folder of their own; empty when it cannot be read.
    QString Estratti(const QString& pacchetto)
    {
        const QString estratti = m_radice.filePath(QStringLiteral("estratti"));
        QDir(estratti).removeRecursively();
        QOZip zip;
        zip.Archivio = pacchetto;
        zip.CartellaDestinazione = estratti;
        return zip.Apri() && zip.Estrai() ? estratti + u'/' : QString();
    }

    // What a package holds of archive A, as StatoDi.
    QString StatoPacchetto(const QString& pacchetto)
    {
        const QString estratti = Estratti(pacchetto);
        if (estratti.isEmpty())
            return QStringLiteral("<illeggibile>");
        QDir().mkpath(estratti + QStringLiteral("Allegati"));
        for (const QString& nome : QDir(estratti).entryList({QStringLiteral("{ARCHIVIO}{A}{ALLEGATI}*")}, QDir::Files))
            QFile::rename(estratti + nome,
                          estratti + QStringLiteral("Allegati/") + nome.mid(QStringLiteral("{ARCHIVIO}{A}{ALLEGATI}").size()));
        return StatoDi(estratti + QStringLiteral("{ARCHIVIO}{A}Protocollo.mdb"), estratti + QStringLiteral("Allegati"));
    }

    // Archive A anew with entries 1 to 6, numbered as their ids; 1 to 5 record a document each.
    void VociConDocumenti()
    {
        QDir(Archivio()).removeRecursively();
        CreaArchivio(QStringLiteral("A"), QStringLiteral("Alfa"), {}, {}, false);
        auto archivio = db::Connection::open(Archivio() + QStringLiteral("/Protocollo.mdb"),
                                             qoGestioneTabelle::PasswordDatabase());
        for (int numero = 1; numero <= 6; ++numero) {
            const QString estensione = numero <= 5 ? QStringLiteral(".txt") : QString();
            archivio.execute(QStringLiteral("INSERT INTO Protocollo (IDConfigurazione, IDIndirizzo, IDClassificazione, "
                                            "Numero, Duplicato, Entrata, Riservato, Estensione) "
                                            "VALUES (0, 0, 0, ?, '', False, False, ?)"),
                             {numero, estensione});
            if (!estensione.isEmpty())
                Scrivi(Archivio() + QStringLiteral("/Allegati/%1").arg(numero), "documento");
        }
    }

    // What a package holds of A's documents: "<the numbers of the entries that record one> / <the
    // names of the documents>" (a document is named by its entry's number).
    QString DocumentiPacchetto(const QString& pacchetto)
    {
        const QString estratti = Estratti(pacchetto);
        if (estratti.isEmpty())
            return QStringLiteral("<illeggibile>");
        auto copia = db::Connection::open(estratti + QStringLiteral("{ARCHIVIO}{A}Protocollo.mdb"),
                                          qoGestioneTabelle::PasswordDatabase());
        QStringList registrati;
        for (auto righe = db::Recordset::open(copia, QStringLiteral("SELECT Numero FROM Protocollo WHERE Estensione <> '' "
                                                                    "ORDER BY Numero"));
             !righe.isEOF(); righe.moveNext())
            registrati << righe.value(0).toString();
        QStringList tenuti;
        for (const QString& nome : QDir(estratti).entryList({QStringLiteral("{ARCHIVIO}{A}{ALLEGATI}*")}, QDir::Files, QDir::Name))
            tenuti << nome.mid(QStringLiteral("{ARCHIVIO}{A}{ALLEGATI}").size());
        return registrati.join(u',') + QStringLiteral(" / ") + tenuti.join(u',');
    }

    // Whether the restore of `postazione` asks about A because another restore or a backup has it.
    static bool AttendeAltroRipristino(Postazione& postazione)
    {
        const QString domanda = postazione.Attendi({QStringLiteral("domanda"), QStringLiteral("fine")});
        EXPECT_TRUE(domanda.startsWith(QStringLiteral("domanda Errore durante il ripristino dell'Archivio A ")
                                       + kRipristinoInCorso))
            << postazione.Righe().toStdString();
        return domanda.startsWith(u"domanda");
    }

    // The restore of `postazione`, when it `attende`, answered Riprova; it ends.
    static void RiprovaEFinisce(Postazione& postazione, bool attende)
    {
        if (attende) {
            postazione.Rispondi("riprova");
            EXPECT_EQ(postazione.Attendi({QStringLiteral("fine")}), QStringLiteral("fine")) << postazione.Righe().toStdString();
        }
        EXPECT_TRUE(postazione.Finita());
    }

    QStringList Ripristina(const QString& pacchetto, const std::function<std::uint8_t(const QString&)>& risposta)
    {
        QStringList domande;
        qoSistema::RisposteMessaggio risposte([&](const qoSistema::RisposteMessaggio::Mostrato& messaggio) {
            domande << messaggio.testo;
            return messaggio.codice == 50 ? risposta(messaggio.testo) : qoSistema::kOK;
        });
        QOBackup::ImpostaScelta(std::make_shared<SceltaPacchetto>(pacchetto));
        mBackupRestore::EseguiRipristino();
        return domande;
    }
};

// Workstation B has A in line while this one restores A: nothing is renamed, the user is asked
// with the cause; Interrompi leaves A as it is, Riprova once B has closed it swaps it in.
TEST_F(PostazioniArchivio, ARestoreTouchesNoArchiveThatAnotherWorkstationHasInLineAndAsksWhy)
{
    const QString pacchetto = Pacchetto(QStringLiteral("copiato"), 3);
    Stato(QStringLiteral("in linea"), 5);
    Postazione b({QStringLiteral("blocca"), Archivio() + u'/', BloccoUso::kNomeFile, QStringLiteral("condiviso")});
    ASSERT_EQ(b.Attendi({QStringLiteral("pronta")}), QStringLiteral("pronta")) << b.Righe().toStdString();
    const QString domanda = QStringLiteral("Errore durante il ripristino dell'Archivio A (Archivio in uso su un'altra "
                                           "postazione): se si lavora in ambiente di rete");

    QStringList domande = Ripristina(pacchetto, [](const QString&) { return qoSistema::kInterrompi; });
    ASSERT_EQ(domande.size(), 2);
    EXPECT_TRUE(domande.at(0).startsWith(domanda)) << domande.at(0).toStdString();
    EXPECT_EQ(domande.at(1), QStringLiteral("Ripristino copie interrotto!"));
    EXPECT_EQ(StatoCartella(Archivio()), QStringLiteral("in linea|in linea|5"));
    EXPECT_EQ(QDir(archivi()).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"A"});

    QString statoAllaDomanda;
    domande = Ripristina(pacchetto, [&](const QString&) {
        statoAllaDomanda = StatoCartella(Archivio());
        b.Rispondi("chiudi");
        EXPECT_TRUE(b.Finita());
        return qoSistema::kRiprova;
    });
    ASSERT_EQ(domande.size(), 1);
    EXPECT_TRUE(domande.at(0).startsWith(domanda));
    EXPECT_EQ(statoAllaDomanda, QStringLiteral("in linea|in linea|5"));
    EXPECT_EQ(StatoCartella(Archivio()), QStringLiteral("copiato|copiato|3"));
    EXPECT_EQ(StatoCartella(Archivio() + QStringLiteral(".BAK")), QStringLiteral("in linea|in linea|5"));
}

// Two workstations restore A from two packages at once: the second waits for the first, is told
// why, and Riprova puts its package in place; each state is whole, none mixed. An open of A
// meanwhile is refused with the same cause.
TEST_F(PostazioniArchivio, TwoWorkstationsRestoringOneArchiveTakeTurnsAndTheSecondIsToldWhy)
{
    const QString primo = Pacchetto(QStringLiteral("primo"), 40);
    const QString secondo = Pacchetto(QStringLiteral("secondo"), 30);
    Stato(QStringLiteral("prima"), 2);

    Postazione uno({QStringLiteral("ripristina"), dati(), primo, QStringLiteral("ripristino A")});
    ASSERT_EQ(uno.Attendi({QStringLiteral("punto")}), QStringLiteral("punto ripristino A")) << uno.Righe().toStdString();
    {
        // Meanwhile this workstation cannot open A, and is told why.
        qoSistema::RisposteMessaggio risposte;
        mDittaInLinea::ImpostaDittaInLinea(QStringLiteral("A"));
        mDittaInLinea::ApriArchivio(true, false, false);
        ASSERT_EQ(risposte.mostrati().size(), 1);
        EXPECT_EQ(risposte.mostrati().at(0).testo, QStringLiteral("Impossibile aprire l'archivio con codice 'A': "
                                                                  "ripristino dell'archivio in corso su un'altra "
                                                                  "postazione."));
        EXPECT_EQ(mDittaInLinea::Codice, QString());
    }
    Postazione due({QStringLiteral("ripristina"), dati(), secondo});
    const bool attende = AttendeAltroRipristino(due);

    uno.Rispondi("avanti");
    EXPECT_EQ(uno.Attendi({QStringLiteral("fine")}), QStringLiteral("fine")) << uno.Righe().toStdString();
    EXPECT_TRUE(uno.Finita());
    EXPECT_EQ(StatoCartella(Archivio()), QStringLiteral("primo|primo|40"));
    RiprovaEFinisce(due, attende);
    EXPECT_FALSE(due.Righe().contains(QStringLiteral("messaggio"))) << due.Righe().toStdString();
    EXPECT_EQ(StatoCartella(Archivio()), QStringLiteral("secondo|secondo|30"));
    EXPECT_EQ(StatoCartella(Archivio() + QStringLiteral(".BAK")), QStringLiteral("primo|primo|40"));
}

// A backup of A is half staged (database copied, attachments not yet) when another workstation
// restores A: the restore waits for the staging, so the package holds one state of A.
TEST_F(PostazioniArchivio, ARestoreWaitsForTheBackupStagingTheArchiveSoThePackageHoldsOneState)
{
    const QString pacchetto = Pacchetto(QStringLiteral("ripristinato"), 20);
    Stato(QStringLiteral("corrente"), 25);
    QDir().mkpath(Copie(QStringLiteral("nuova")));

    Postazione copia({QStringLiteral("copia"), dati(), Copie(QStringLiteral("nuova")), QStringLiteral("A"),
                      QStringLiteral("copia A")});
    ASSERT_EQ(copia.Attendi({QStringLiteral("punto")}), QStringLiteral("punto copia A")) << copia.Righe().toStdString();
    Postazione ripristino({QStringLiteral("ripristina"), dati(), pacchetto});
    const bool attende = AttendeAltroRipristino(ripristino);

    copia.Rispondi("avanti");
    EXPECT_EQ(copia.Attendi({QStringLiteral("fine")}), QStringLiteral("fine copiata")) << copia.Righe().toStdString();
    EXPECT_TRUE(copia.Finita());
    EXPECT_EQ(StatoPacchetto(Copie(QStringLiteral("nuova/Pelvora.QOB"))), QStringLiteral("corrente|corrente|25"));

    RiprovaEFinisce(ripristino, attende);
    EXPECT_EQ(StatoCartella(Archivio()), QStringLiteral("ripristinato|ripristinato|20"));
}

// Another workstation's swap of another archive holds the lock of the archives folder: the swap of
// A waits its turn and goes through; when the lock stays held longer than a swap waits, the
// question says why, and Interrompi leaves A as it was.
TEST_F(PostazioniArchivio, ASwapWaitsForAnotherArchivesSwapAndOtherwiseAsksWithItsCause)
{
    const QString pacchetto = Pacchetto(QStringLiteral("copiato"), 3);
    Stato(QStringLiteral("prima"), 2);
    const auto interrompi = [](const QString&) { return qoSistema::kInterrompi; };
    {
        Postazione b({QStringLiteral("cede"), archivi(), QStringLiteral(".ripristino.uso")});
        ASSERT_EQ(b.Attendi({QStringLiteral("pronta")}), QStringLiteral("pronta")) << b.Righe().toStdString();
        EXPECT_EQ(Ripristina(pacchetto, interrompi), QStringList());
        // It let the lock go only after A's swap had found it held.
        EXPECT_EQ(b.Attendi({QStringLiteral("ceduta")}), QStringLiteral("ceduta")) << b.Righe().toStdString();
        EXPECT_TRUE(b.Finita());
        EXPECT_EQ(StatoCartella(Archivio()), QStringLiteral("copiato|copiato|3"));
        EXPECT_EQ(StatoCartella(Archivio() + QStringLiteral(".BAK")), QStringLiteral("prima|prima|2"));
    }

    Stato(QStringLiteral("dopo"), 1);
    Postazione b({QStringLiteral("blocca"), archivi(), QStringLiteral(".ripristino.uso"), QStringLiteral("esclusivo")});
    ASSERT_EQ(b.Attendi({QStringLiteral("pronta")}), QStringLiteral("pronta")) << b.Righe().toStdString();
    const QStringList domande = Ripristina(pacchetto, interrompi);
    ASSERT_EQ(domande.size(), 2);
    EXPECT_TRUE(domande.at(0).startsWith(QStringLiteral("Errore durante il ripristino dell'Archivio A (sostituzione di "
                                                        "un altro archivio in corso su un'altra postazione): se si "
                                                        "lavora in ambiente di rete")))
        << domande.at(0).toStdString();
    EXPECT_EQ(domande.at(1), QStringLiteral("Ripristino copie interrotto!"));
    EXPECT_EQ(StatoCartella(Archivio()), QStringLiteral("dopo|dopo|1"));
    EXPECT_EQ(StatoCartella(Archivio() + QStringLiteral(".BAK")), QStringLiteral("prima|prima|2"));
}

// Entries 1 to 5 of A record a document each, entry 6 none. While this workstation backs A up,
// another deletes the document of entry 3 and stores one for entry 6: whether that happens after
// the backup copied the documents ahead, while it takes A's state (the other waits for the write
// lock, as for a save) or after that, the package holds one state of A, whose entries record
// exactly the documents it holds.
TEST_F(PostazioniArchivio, ABackupHoldsOneStateOfTheArchiveWhileAnotherWorkstationStoresAndDeletesDocuments)
{
    const struct
    {
        const char* punto;
        bool attende;
        const char* pacchetto;
    } casi[] = {
        {"documenti A", false, "1,2,4,5,6 / 1,2,4,5,6"},
        {"stato A", true, "1,2,3,4,5 / 1,2,3,4,5"},
        {"copia A", false, "1,2,3,4,5 / 1,2,3,4,5"},
    };
    const QString nuovo = m_radice.filePath(QStringLiteral("nuovo.txt"));
    Scrivi(nuovo, "nuovo documento");
    QDir().mkpath(Copie(QStringLiteral("nuova")));
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.punto);
        VociConDocumenti();
        Postazione altra({QStringLiteral("documenti"), Archivio() + u'/'});
        ASSERT_EQ(altra.Attendi({QStringLiteral("pronta")}), QStringLiteral("pronta")) << altra.Righe().toStdString();
        bool raggiunto = false;
        bool attesa = false; // the other workstation waits for the write lock
        mBackupRestore::ImpostaPuntoDiProva([&](const QString& punto) {
            if (punto != QLatin1String(caso.punto))
                return;
            raggiunto = true;
            altra.Rispondi("elimina 3");
            if (caso.attende) {
                attesa = altra.Attendi({QStringLiteral("occupata"), QStringLiteral("fatto")}) == u"occupata";
                EXPECT_TRUE(attesa) << altra.Righe().toStdString();
                return;
            }
            EXPECT_EQ(altra.Attendi({QStringLiteral("fatto")}), QStringLiteral("fatto"));
            altra.Rispondi("archivia 6 " + nuovo.toUtf8());
            EXPECT_EQ(altra.Attendi({QStringLiteral("fatto")}), QStringLiteral("fatto"));
        });
        const bool copiata = mBackupRestore::EseguiCopiaSicurezza(QStringLiteral("Backup Archivio Protocollo"),
                                                                  Copie(QStringLiteral("nuova")), {},
                                                                  {{QStringLiteral("A"), QStringLiteral("Alfa")}}, nullptr);
        mBackupRestore::ImpostaPuntoDiProva({});
        EXPECT_TRUE(copiata);
        EXPECT_TRUE(raggiunto);
        if (attesa) { // once the backup has let the lock go
            EXPECT_EQ(altra.Attendi({QStringLiteral("fatto")}), QStringLiteral("fatto")) << altra.Righe().toStdString();
        }
        altra.Rispondi("fine");
        EXPECT_TRUE(altra.Finita());
        EXPECT_EQ(DocumentiPacchetto(Copie(QStringLiteral("nuova/Pelvora.QOB"))), QLatin1String(caso.pacchetto));
    }
}

// A backup of A in another process on this temporary folder is killed while it holds A's write lock
// (A's database just copied for the package) or once it has taken A's state (before that copy is
// compacted): the work files it leaves go at the program's next start on the folder, or at the next
// backup, of any archive; while the backup still runs, neither touches them.
TEST_F(PostazioniArchivio, WhatAKilledBackupLeavesInTheTemporaryFolderGoesAtTheNextStartOrBackup)
{
    CreaArchivio(QStringLiteral("B"), QStringLiteral("Beta"), {});
    Stato(QStringLiteral("corrente"), 3);
    QDir().mkpath(Copie(QStringLiteral("nuova")));
    const QString temporanea = qoVersioni::CartellaTemp();
    const auto lavoro = [&] {
        return QDir(temporanea).entryList({QStringLiteral("~*")}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    };
    const auto pulizia = [&](const char* come) {
        if (come == std::string_view("avvio")) {
            Postazione avvio({QStringLiteral("avvio")}, QDir::tempPath());
            EXPECT_EQ(avvio.Attendi({QStringLiteral("fine")}), QStringLiteral("fine")) << avvio.Righe().toStdString();
            EXPECT_TRUE(avvio.Finita());
        } else {
            qoSistema::RisposteMessaggio risposte;
            EXPECT_TRUE(mBackupRestore::EseguiCopiaSicurezza(QStringLiteral("Backup Archivio Protocollo"),
                                                             Copie(QStringLiteral("nuova")), {},
                                                             {{QStringLiteral("B"), QStringLiteral("Beta")}}, nullptr));
            EXPECT_TRUE(risposte.mostrati().isEmpty());
        }
    };
    const struct
    {
        const char* punto;
        const char* pulizia;
    } casi[] = {
        {"stato A", "avvio"},
        {"stato A", "copia B"},
        {"copia A", "avvio"},
        {"copia A", "copia B"},
    };
    for (const auto& caso : casi) {
        SCOPED_TRACE(std::string(caso.punto) + ", " + caso.pulizia);
        Postazione copia({QStringLiteral("copia"), dati(), Copie(QStringLiteral("nuova")), QStringLiteral("A"),
                          QLatin1String(caso.punto)},
                         QDir::tempPath());
        ASSERT_EQ(copia.Attendi({QStringLiteral("punto")}), QStringLiteral("punto ") + QLatin1String(caso.punto))
            << copia.Righe().toStdString();
        const QStringList inCorso = lavoro();
        EXPECT_FALSE(inCorso.isEmpty());
        pulizia(caso.pulizia);
        EXPECT_EQ(lavoro(), inCorso) << "the work files of a backup still running stay";
        copia.Uccidi();
        EXPECT_EQ(lavoro(), inCorso);
        pulizia(caso.pulizia);
        EXPECT_EQ(lavoro(), QStringList());
    }
}

// While another process swaps A (it holds the swap lock, the rebuilt folder waits to take A's
// place), the open of A says so instead of calling A missing; once the swap is free the open
// finishes it and finds the restored archive.
TEST_F(PostazioniArchivio, TheOpenOfAnArchiveWhoseSwapCannotBeFinishedNowSaysSoAndFinishesItLater)
{
    Stato(QStringLiteral("copia"), 1);
    ASSERT_TRUE(QDir().rename(Archivio(), Archivio() + QStringLiteral(".BAK")));
    CreaArchivio(QStringLiteral("A"), QStringLiteral("Alfa"), {}, {}, false);
    Stato(QStringLiteral("ripristinato"), 2);
    Scrivi(Archivio() + QStringLiteral("/.ripristino"), {});
    ASSERT_TRUE(QDir().rename(Archivio(), archivi() + QStringLiteral(".A.NUOVO")));
    Postazione altra({QStringLiteral("blocca"), archivi(), QStringLiteral(".ripristino.uso"), QStringLiteral("esclusivo")});
    ASSERT_EQ(altra.Attendi({QStringLiteral("pronta")}), QStringLiteral("pronta")) << altra.Righe().toStdString();

    mDittaInLinea::ImpostaDittaInLinea(QStringLiteral("A"));
    {
        qoSistema::RisposteMessaggio risposte;
        EXPECT_FALSE(mDittaInLinea::VerificaArchivio(true));
        ASSERT_EQ(risposte.mostrati().size(), 1);
        EXPECT_EQ(risposte.mostrati().at(0).testo,
                  QStringLiteral("Impossibile aprire l'archivio con codice 'A': la sostituzione con l'archivio "
                                 "ripristinato non è completa (ripristino in corso su un'altra postazione, o cartelle "
                                 "dell'archivio da verificare)."));
    }
    EXPECT_EQ(mDittaInLinea::Codice, QString());
    EXPECT_FALSE(QFileInfo::exists(Archivio()));

    altra.Rispondi("fine");
    ASSERT_TRUE(altra.Finita());
    mDittaInLinea::ImpostaDittaInLinea(QStringLiteral("A"));
    EXPECT_TRUE(mDittaInLinea::VerificaArchivio(true));
    mDittaInLinea::ImpostaDittaInLinea({});
    EXPECT_EQ(StatoCartella(Archivio()), QStringLiteral("ripristinato|ripristinato|2"));
    EXPECT_EQ(StatoCartella(Archivio() + QStringLiteral(".BAK")), QStringLiteral("copia|copia|1"));
}

} // namespace
