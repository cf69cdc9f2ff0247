/*
 * Tests of QOUpdater against a signed package left at a local folder or on a loopback FTP server.
 * The fixture builds a temporary data folder with its update folder, stores the signing key in the
 * program's settings, and gives the check window a scripted user. verifica() sets up a new updater
 * with a fixed name, product code, version and today, runs Verifica and returns Esito. Each case
 * writes the source package, sets the last check date in UPDATE.INI so that a check is due, and
 * then checks the result, the files placed or saved, and the date recorded. The FTP fixture adds a
 * throttled server, its credentials and a timeout, and one suite runs on two server kinds.
 */
#include "platform/dialogs/filedialogs.h"
#include "platform/settings/inifile.h"
#include "platform/updater/qoupdater.h"
#include "tests/maintenance/aggiornamento_prova.h"
#include "tests/support/ftp_test_server.h"
#include "tests/support/oggetti_del_test.h"

#include <QFileInfo>
#include <QLabel>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <gmock/gmock.h>
#include <sys/stat.h>

using prova::coda;
using prova::leggi;
using Risultato = QOUpdater::Risultato;

namespace {

// Passed as the updater's Oggi, so the expected UltimaVerifica text in these tests is this date in
// dd/MM/yyyy.
const QDate kOggi(2026, 12, 14);

class QOUpdaterTest : public ::testing::Test
{
protected:
    // temp is declared first because the members after it are built from temp.filePath, and
    // members are initialised in the order they are declared.
    QTemporaryDir temp;
    QString aggiornamenti = temp.filePath("dati/Update/");
    QString collocato = aggiornamenti + "Pelvora.MSI";
    QString pem = temp.filePath("chiave.pem");
    prova::RegistroProva registro{temp.filePath("Pelvora.ini")};
    // The user at the check window goes on as soon as a newer package is offered, unless a test
    // says otherwise.
    prova::UtenteVerifica utente;
    // Read from a default-built updater, so verifica() keeps the default wait unless a test lowers
    // it before calling.
    int secondiScelta = QOUpdater().SecondiScelta;

    void SetUp() override
    {
        QDir().mkpath(aggiornamenti);
        // The key written here comes from the same pem file that scriviPacchetto signs with, so
        // signatures made with a valid flag verify; an empty key gives NessunaChiave.
        prova::RegistroProva::programma().ScriviValore("ChiaveAggiornamenti", prova::creaChiave(pem));
        // Default for every test: the offer of a newer package is accepted at once by pressing
        // cmdProsegui.
        utente.allOfferta = [](QWidget& finestra) { prova::UtenteVerifica::Premi(finestra, "cmdProsegui"); };
    }

    void origine(const QString& testo) { prova::RegistroProva::programma().ScriviValore("OrigineAggiornamenti", testo); }

    void ultimaVerifica(const QDate& data)
    {
        // With the default frequency, the day before kOggi makes a check due and kOggi itself
        // gives NonDovuta.
        QOIniFile(aggiornamenti + "UPDATE.INI").ScriviValore("Configurazione", "UltimaVerifica", data.toString("dd/MM/yyyy"));
    }

    // A new updater on each call, so no state carries over between the checks of one test.
    Risultato verifica(QString* scaricato = nullptr)
    {
        QOUpdater updater;
        updater.SecondiScelta = secondiScelta;
        updater.NomeProgramma = "Pelvora";
        updater.CodiceProdotto = "PelvoraZW";
        updater.CartellaAggiornamenti = aggiornamenti;
        updater.CartellaArchivi = temp.filePath("dati/");
        updater.VersioneProgramma = "000100000000";
        updater.Oggi = kOggi;
        updater.Verifica();
        // FileScaricato is read only when the caller passes a string to receive it.
        if (scaricato)
            *scaricato = updater.FileScaricato();
        return updater.Esito();
    }

    // Files of the update folder but UPDATE.INI.
    QStringList collocati() const
    {
        // Hidden is included so that any hidden file left in the update folder also shows up in
        // the list.
        QStringList file = QDir(aggiornamenti).entryList(QDir::Files | QDir::Hidden);
        file.removeAll("UPDATE.INI");
        return file;
    }

    // Removes what a check placed in the update folder or saved in the folder `scelta`.
    void svuota(const QString& scelta) const
    {
        // Package and signature go from both places, so each case starts with empty folders;
        // removing a file that is not there does nothing.
        for (const QString& pacchetto : {collocato, scelta + "/Pelvora.MSI"}) {
            QFile::remove(pacchetto);
            QFile::remove(pacchetto + ".sig");
        }
    }

    // Empty when UPDATE.INI holds no UltimaVerifica, as checked after the failed download.
    QString ultima() const { return QOIniFile(aggiornamenti + "UPDATE.INI").Valore("Configurazione", "UltimaVerifica"); }
};

TEST_F(QOUpdaterTest, PlacesOnlyANewerSignedPackageFromALocalFolder)
{
    const QString fonte = temp.filePath("fonte/");
    origine(fonte);
    struct Caso {
        const char* nome;
        QByteArray coda;
        bool firmaValida;
        Risultato atteso;
    } casi[] = {
        {"older", coda("0.9.0"), true, Risultato::NonPiuRecente},
        {"bad signature", coda("1.1.0"), false, Risultato::FirmaNonValida},
        {"newer", coda("1.1.0"), true, Risultato::Collocato},
    };
    // The case "newer" comes last: its placed package stays in the update folder, while the two
    // earlier cases must find it empty.
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        ultimaVerifica(kOggi.addDays(-1));
        prova::scriviPacchetto(fonte + "PelvoraZW.MSI", "PK-body", caso.coda, pem, caso.firmaValida);
        EXPECT_EQ(verifica(), caso.atteso);
        // The date is recorded even when the package is older or its signature is bad.
        EXPECT_EQ(ultima(), "14/12/2026");
        if (caso.atteso == Risultato::Collocato) {
            EXPECT_THAT(collocati(), ::testing::UnorderedElementsAre("Pelvora.MSI", "Pelvora.MSI.sig"));
            EXPECT_EQ(leggi(collocato), leggi(fonte + "PelvoraZW.MSI"));
            EXPECT_EQ(leggi(collocato + ".sig"), leggi(fonte + "PelvoraZW.MSI.sig"));
        } else {
            EXPECT_THAT(collocati(), ::testing::IsEmpty());
        }
    }
}

TEST_F(QOUpdaterTest, ABoxTickedAsTheWindowShowsSavesTheNewerPackageInTheChosenFolderAndInstallsNothing)
{
    const QString fonte = temp.filePath("fonte/");
    const QString scelta = temp.filePath("scaricati");
    QDir().mkpath(scelta);
    origine(fonte);
    // The box is ticked as soon as the window shows, and nothing is pressed at the offer.
    utente.allaComparsa = &prova::UtenteVerifica::Spunta;
    utente.allOfferta = {};
    struct Caso {
        const char* nome;
        QByteArray coda;
        bool giaCollocato; // the update folder holds the source's package from an earlier check
        QString cartella;  // the picker's answer; empty: cancelled
        Risultato atteso;
    } casi[] = {
        {"older: nothing asked", coda("0.9.0"), false, scelta, Risultato::NonPiuRecente},
        {"picker cancelled", coda("1.1.0"), false, QString(), Risultato::Annullato},
        {"folder chosen", coda("1.1.0"), false, scelta, Risultato::Scaricato},
        {"placed earlier, folder chosen", coda("1.1.0"), true, scelta, Risultato::Scaricato},
        {"placed earlier, not newer", coda("1.0.0"), true, scelta, Risultato::GiaCollocato},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        svuota(scelta);
        ultimaVerifica(kOggi.addDays(-1));
        prova::scriviPacchetto(fonte + "PelvoraZW.MSI", "PK-body", caso.coda, pem, true);
        if (caso.giaCollocato)
            prova::scriviPacchetto(collocato, "PK-body", caso.coda, pem, true);
        // The folder picker answers with the case's folder; an empty answer stands for a cancelled
        // picker.
        dialoghi::RisposteProgrammate cartelle({caso.cartella});
        QString scaricato;
        EXPECT_EQ(verifica(&scaricato), caso.atteso);
        // The picker is asked only when a newer package is to be saved, so never for an older or
        // already placed one.
        const bool chiesta = caso.atteso == Risultato::Annullato || caso.atteso == Risultato::Scaricato;
        EXPECT_EQ(cartelle.richieste().size(), chiesta ? 1 : 0);
        // A package placed earlier is left where it is, whether the new one is saved elsewhere or
        // not.
        if (caso.giaCollocato)
            EXPECT_THAT(collocati(), ::testing::UnorderedElementsAre("Pelvora.MSI", "Pelvora.MSI.sig"));
        else
            EXPECT_THAT(collocati(), ::testing::IsEmpty());
        if (caso.atteso == Risultato::Scaricato) {
            EXPECT_EQ(scaricato, scelta + "/Pelvora.MSI");
            EXPECT_THAT(QDir(scelta).entryList(QDir::Files | QDir::Hidden),
                        ::testing::UnorderedElementsAre("Pelvora.MSI", "Pelvora.MSI.sig"));
            EXPECT_EQ(leggi(scaricato), leggi(fonte + "PelvoraZW.MSI"));
            EXPECT_EQ(leggi(scaricato + ".sig"), leggi(fonte + "PelvoraZW.MSI.sig"));
        } else {
            EXPECT_THAT(QDir(scelta).entryList(QDir::Files | QDir::Hidden), ::testing::IsEmpty());
        }
    }
}

TEST_F(QOUpdaterTest, ANewerPackageWaitsForTheUsersChoiceBeforeItIsPlaced)
{
    const QString fonte = temp.filePath("fonte/");
    const QString scelta = temp.filePath("scaricati");
    QDir().mkpath(scelta);
    origine(fonte);
    prova::scriviPacchetto(fonte + "PelvoraZW.MSI", "PK-body", coda("1.1.0"), pem);
    // One second of wait, hence "tra 1 secondo" in the text expected below.
    secondiScelta = 1;
    using Utente = prova::UtenteVerifica;
    struct Caso {
        const char* nome;
        std::function<void(QWidget&)> allOfferta;
        Risultato atteso;
    } casi[] = {
        {"left alone until the time is up", {}, Risultato::Collocato},
        {"Prosegui", [](QWidget& f) { Utente::Premi(f, "cmdProsegui"); }, Risultato::Collocato},
        {"box ticked, then the time is up", &Utente::Spunta, Risultato::Scaricato},
        {"Annulla", [](QWidget& f) { Utente::Premi(f, "cmdAnnulla"); }, Risultato::Annullato},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        svuota(scelta);
        ultimaVerifica(kOggi.addDays(-1));
        QString offerta;
        // The two labels are read before the case's action, so the text is the offer as first
        // shown.
        utente.allOfferta = [&](QWidget& finestra) {
            offerta = finestra.findChild<QLabel*>("etcStato")->text() + u' '
                + finestra.findChild<QLabel*>("etcAttesa")->text();
            if (caso.allOfferta)
                caso.allOfferta(finestra);
        };
        dialoghi::RisposteProgrammate cartelle({scelta});
        EXPECT_EQ(verifica(), caso.atteso);
        EXPECT_EQ(offerta, "È disponibile la versione 1.1.0 del programma. L'aggiornamento proseguirà tra 1 secondo. "
                           "Per scaricare solo il file, senza installarlo, barrare la casella 'Scarica file "
                           "(aggiornamento manuale)'.");
        if (caso.atteso == Risultato::Collocato)
            EXPECT_THAT(collocati(), ::testing::UnorderedElementsAre("Pelvora.MSI", "Pelvora.MSI.sig"));
        else
            EXPECT_THAT(collocati(), ::testing::IsEmpty());
        EXPECT_EQ(QDir(scelta).entryList(QDir::Files).size(), caso.atteso == Risultato::Scaricato ? 2 : 0);
        // Only Annulla leaves the date of the day before, so the next run checks again.
        EXPECT_EQ(ultima(), caso.atteso == Risultato::Annullato ? "13/12/2026" : "14/12/2026");
    }
}

TEST_F(QOUpdaterTest, ContactsTheSourceOnlyWhenDueAndTrusted)
{
    const QString fonte = temp.filePath("fonte/");
    prova::scriviPacchetto(fonte + "PelvoraZW.MSI", "PK-body", coda("1.1.0"), pem);

    // Without OrigineAggiornamenti nothing else is looked at, not even the date.
    EXPECT_EQ(verifica(), Risultato::NessunaOrigine);
    origine(fonte);
    ultimaVerifica(kOggi);
    EXPECT_EQ(verifica(), Risultato::NonDovuta);
    // With a frequency of 7, six days since the last check is not due and seven days is.
    QOIniFile(aggiornamenti + "UPDATE.INI").ScriviValore("Configurazione", "FrequenzaVerifica", "7");
    ultimaVerifica(kOggi.addDays(-6));
    EXPECT_EQ(verifica(), Risultato::NonDovuta);
    prova::RegistroProva::programma().ScriviValore("ChiaveAggiornamenti", "");
    ultimaVerifica(kOggi.addDays(-7));
    EXPECT_EQ(verifica(), Risultato::NessunaChiave);
    EXPECT_THAT(collocati(), ::testing::IsEmpty());

    origine(temp.filePath("missing/"));
    // The key from the pem file is put back, so the check reaches the source and fails there.
    prova::RegistroProva::programma().ScriviValore("ChiaveAggiornamenti", pacchetto::ChiavePubblica(pem));
    EXPECT_EQ(verifica(), Risultato::OrigineNonRaggiunta);
    // A source that cannot be reached leaves the last check date unchanged.
    EXPECT_EQ(ultima(), kOggi.addDays(-7).toString("dd/MM/yyyy"));
}

class QOUpdaterTestFtp : public QOUpdaterTest
{
protected:
    // At 20000 bytes a second the 200000-byte body takes about ten seconds, so the pause at 1.5
    // seconds falls during the download.
    explicit QOUpdaterTestFtp(FtpTestServer::Kind kind = FtpTestServer::Kind::Pyftpdlib)
        : server(FtpTestServer::Options{.throttleBytesPerSecond = 20'000, .kind = kind})
    {
    }

    FtpTestServer server;
    // Built from server.root(), so server must be declared before this member.
    QString fonte = server.root() + "aggiornamenti/";

    void SetUp() override
    {
        QOUpdaterTest::SetUp();
        ASSERT_TRUE(server.started());
        QDir().mkpath(fonte);
        // The URL path matches fonte under the server root, so packages written to fonte are
        // served from there.
        origine("ftp://" + server.address() + "/aggiornamenti/");
        QORegistry impostazioni = prova::RegistroProva::programma();
        impostazioni.ScriviValore("UtenteAggiornamenti", server.user());
        impostazioni.ScriviValore("PasswordAggiornamenti", server.secret());
        // A short timeout, so a server that stops answering ends the check quickly with
        // OrigineNonRaggiunta.
        impostazioni.ScriviValore("TimeoutAggiornamenti", "2");
    }
};

// The project's server and Debian's vsftpd.
class ServerFtpReale : public QOUpdaterTestFtp, public ::testing::WithParamInterface<FtpTestServer::Kind>
{
protected:
    ServerFtpReale() : QOUpdaterTestFtp(GetParam()) {}
};

INSTANTIATE_TEST_SUITE_P(, ServerFtpReale,
    ::testing::Values(FtpTestServer::Kind::Pyftpdlib, FtpTestServer::Kind::Vsftpd),
    [](const ::testing::TestParamInfo<FtpTestServer::Kind>& tipo) {
        // Suffix of each test name, one per server kind.
        return tipo.param == FtpTestServer::Kind::Vsftpd ? "vsftpd" : "pyftpdlib";
    });

TEST_P(ServerFtpReale, PlacesANewerPackageAndDownloadsNothingWhileTheSignatureIsThePlacedOne)
{
    prova::scriviPacchetto(fonte + "PelvoraZW.MSI", "PK-body", coda("1.1.0"), pem);
    EXPECT_EQ(verifica(), Risultato::Collocato);
    EXPECT_EQ(leggi(collocato), leggi(fonte + "PelvoraZW.MSI"));
    EXPECT_EQ(ultima(), "14/12/2026");

    struct stat prima {}, dopo {};
    ASSERT_EQ(::stat(QFile::encodeName(collocato).constData(), &prima), 0);
    ultimaVerifica(kOggi.addDays(-1));
    EXPECT_EQ(verifica(), Risultato::GiaCollocato);
    ASSERT_EQ(::stat(QFile::encodeName(collocato).constData(), &dopo), 0);
    // The same inode before and after shows that the second check did not write the placed package
    // again.
    EXPECT_EQ(prima.st_ino, dopo.st_ino);

    QFile::remove(fonte + "PelvoraZW.MSI.sig");
    ultimaVerifica(kOggi.addDays(-1));
    // Without its .sig at the source the package counts as absent.
    EXPECT_EQ(verifica(), Risultato::NessunPacchetto);
}

TEST_F(QOUpdaterTestFtp, AServerThatStopsAnsweringMidDownloadLeavesNothingBehind)
{
    // Random bytes fill the body.
    QByteArray corpo(200'000, '\0');
    for (char& c : corpo)
        c = static_cast<char>(QRandomGenerator::global()->generate());
    prova::scriviPacchetto(fonte + "PelvoraZW.MSI", corpo, coda("1.1.0"), pem);
    // The pause is run from the event loop while Verifica is busy downloading; OggettiDelTest() is
    // the timer's context object.
    QTimer::singleShot(1500, &OggettiDelTest(), [this] { server.pause(); });

    EXPECT_EQ(verifica(), Risultato::OrigineNonRaggiunta);
    server.resume();
    EXPECT_THAT(collocati(), ::testing::IsEmpty());
    // No check was completed in this test, so UPDATE.INI never got a date.
    EXPECT_EQ(ultima(), "");
}

} // namespace
