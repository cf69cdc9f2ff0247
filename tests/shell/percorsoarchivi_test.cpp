// The data folder: the location dialog's rating, modes and confirmation, the first set-up with the
// demonstration archive, a move from the menu, and the remote-assistance routine.
#include "tests/shell/prova_shell.h"
#include "tests/support/oggetti_del_test.h"
#include "tests/support/percorsi_di_prova.h"

#include "core/database.h"
#include "core/dichiarazioni.h"
#include "core/percorsi.h"
#include "core/messaggio.h"
#include "platform/accounts/qouseraccounts.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/dialogs/filedialogs.h"
#include "platform/files/filesystem.h"
#include "platform/settings/registry.h"
#include "platform/zip/qozip.h"
#include "shell/account.h"
#include "shell/frmlocalizzazionearchivi.h"
#include "shell/percorsoarchivi.h"
#include "shell/teleassistenza.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// The catalogue file name every dialog is given; the folder ratings also accept a lower-case copy
// of it.
const QString kCatalogo = QStringLiteral("CatalogoProtocolli.MDB");

// The catalogue open and close go to the shell's own, so that the catalogue rebuild works.
class ShellCatalogo : public ShellFinta
{
public:
    void ApriCatalogo() override { MainModulo::ApriCatalogo(); }
    void ChiudiCatalogo() override { MainModulo::ChiudiCatalogo(); }
};

// Opens the file with the given key and returns one string per row, with the columns joined by
// '|'.
QStringList Righe(const QString& file, const QString& chiave, const QString& sql)
{
    db::Connection connessione = db::Connection::open(file, chiave);
    db::Recordset righe = db::Recordset::open(connessione, sql);
    QStringList valori;
    for (; !righe.isEOF(); righe.moveNext()) {
        QStringList colonne;
        for (int colonna = 0; colonna < righe.fieldCount(); ++colonna)
            colonne << righe.value(colonna).toString();
        valori << colonne.join(u'|');
    }
    return valori;
}

// Returns the first visible location dialog among all widgets, or nullptr. The timer uses it to
// reach a dialog that the code under test creates.
frmLocalizzazioneArchivi* DialogoAperto()
{
    for (QWidget* finestra : QApplication::allWidgets())
        if (auto* dialogo = dynamic_cast<frmLocalizzazioneArchivi*>(finestra); dialogo && dialogo->isVisible())
            return dialogo;
    return nullptr;
}

class ProvaPercorso : public ProvaShell
{
protected:
    void SetUp() override
    {
        ProvaShell::SetUp();
        // The demonstration package is copied into the program folder, where the new-structure
        // step unpacks it.
        shell::ImpostaServiziShell(&m_servizi);
        QFile::copy(PercorsoProgramma(QStringLiteral("PelvoraDatiDemo.ovl")), m_programma + "PelvoraDatiDemo.ovl");
        m_radice = m_cartella.path() + QStringLiteral("/albero/");
        QDir().mkpath(m_radice);
        AzzeraTabella();
        shell::ServiziPercorso& servizi = shell::ServiziDatiPercorso();
        // Each service records its call as text, with booleans written as 1 or 0; for example,
        // ChiudiArchivio(true, true) records "ChiudiArchivio 1 1".
        servizi.ChiudiArchivio = [this](bool bAzzera, bool bMenu) { chiamate << QStringLiteral("ChiudiArchivio %1 %2").arg(bAzzera).arg(bMenu); };
        servizi.AggiornaBarraStato = [this] { chiamate << QStringLiteral("AggiornaBarraStato"); };
        servizi.ChiudiProgramma = [this] { chiamate << QStringLiteral("ChiudiProgramma"); };
        servizi.ConfiguraAccount = [this] { chiamate << QStringLiteral("ConfiguraAccount"); };
        servizi.MostraUtente = [this](bool bMostra) { chiamate << QStringLiteral("MostraUtente %1").arg(bMostra); };
        servizi.AccessoUtente = [this] {
            chiamate << QStringLiteral("AccessoUtente");
            // Records whether the catalogue is already open when the login is asked, and lets the
            // login succeed.
            catalogoAlLogin = qoGestioneTabelle::DatabaseAperto(QStringLiteral("dbCatalogoProtocolli"));
            return true;
        };
    }

    void TearDown() override
    {
        // Dialogs left open are closed and their deferred deletes delivered, before every hook and
        // the folder table are reset for the next test.
        for (QWidget* finestra : QApplication::allWidgets())
            if (dynamic_cast<frmLocalizzazioneArchivi*>(finestra))
                finestra->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MainModulo::ChiudiCatalogo();
        shell::AzzeraServiziPercorso();
        shell::ImpostaPassoStruttura({});
        frmLocalizzazioneArchivi::ImpostaProvaScrittura({});
        MainModulo::ImpostaAvviatoreTeleAssistenza({});
        MainModulo::Agganci() = {};
        qoSistema::AzzeraPercorsi();
        ProvaShell::TearDown();
    }

    // A dialog that deletes itself once closed, as the program's; the tests read it before events run.
    static frmLocalizzazioneArchivi& Dialogo(const QString& precedente = {}, bool mostra = true)
    {
        // With mostra false the dialog stays hidden, so its methods can be called directly. When
        // shown, the helper waits until the explorer bar is set up. The reference stops being
        // valid once the dialog closes and deferred deletes run.
        auto* dialogo = new frmLocalizzazioneArchivi;
        dialogo->cDatabase = kCatalogo;
        dialogo->cPercorsoPrecedente = precedente;
        if (mostra) {
            dialogo->show();
            EXPECT_TRUE(Attendi([&] { return ProvaExplorerBar::SetupConcluso(*dialogo->qoExplorerBar1); }));
        }
        return *dialogo;
    }

    // The folder table as at start: only the program folder, which the task panel reads.
    void AzzeraTabella()
    {
        qoSistema::AzzeraPercorsi();
        // Only slots 0 and 1 are set, so a slot such as the data folder (2) reads empty until a
        // test sets it.
        qoSistema::Percorso(0, m_programma);
        qoSistema::Percorso(1, m_programma);
    }

    // Runs `azione` on the dialog once it is set up, while the caller's modal run is under way: a
    // timer looks for it without waiting inside its own tick.
    void AlDialogo(std::function<void(frmLocalizzazioneArchivi&)> azione)
    {
        // Polls every 20 ms; the timer stops and schedules its own deletion before the action
        // runs, so the action runs only once.
        auto* sonda = new QTimer(&OggettiDelTest());
        QObject::connect(sonda, &QTimer::timeout, [sonda, azione] {
            frmLocalizzazioneArchivi* dialogo = DialogoAperto();
            if (!dialogo || !ProvaExplorerBar::SetupConcluso(*dialogo->qoExplorerBar1))
                return;
            sonda->stop();
            sonda->deleteLater();
            azione(*dialogo);
        });
        sonda->start(20);
    }

    // Confirms `percorso` in the dialog.
    void Conferma(const QString& percorso)
    {
        // The action is only queued, so it must be set up before the MainModulo call that opens
        // the dialog.
        AlDialogo([percorso](frmLocalizzazioneArchivi& dialogo) {
            dialogo.txtTarget->setText(percorso);
            dialogo.qoExplorerBar1->Conferma();
        });
    }

    QString ArchiviPath() const
    {
        return QORegistry(QStringLiteral("Software\\Tavolent\\Pelvora")).Valore(QStringLiteral("ArchiviPath"));
    }

    // A data folder with a catalogue (built by the program) at `percorso`.
    void DatiEsistenti(const QString& percorso)
    {
        // Builds a DIT folder and a catalogue at `percorso`, and leaves slot 2 pointing there.
        QDir().mkpath(percorso + "DIT/");
        qoSistema::Percorso(2, percorso);
        mStruttureMDB::StrutturaCatalogo();
    }

    ShellCatalogo m_servizi;
    QString m_radice;
    QStringList chiamate;
    bool catalogoAlLogin = false;
};

using LocalizzazioneArchivi = ProvaPercorso;
using PercorsoArchivi = ProvaPercorso;

TEST_F(LocalizzazioneArchivi, RatesEachKindOfFolder)
{
    const QString dati = m_radice + "dati/ARCHIVI.QO/Pelvora/";
    DatiEsistenti(dati);
    const QString minuscolo = m_radice + "minuscolo/ARCHIVI.QO/Pelvora/";
    QDir().mkpath(minuscolo);
    QFile(minuscolo + "catalogoprotocolli.mdb").open(QIODevice::WriteOnly);
    QDir().mkpath(m_radice + "senzacatalogo/ARCHIVI.QO/Pelvora/");
    QDir().mkpath(m_radice + "vuota/");
    QDir().mkpath(m_radice + "chiusa/");
    // The write probe is replaced: it fails for folders under "/chiusa/" and for folders that do
    // not exist.
    frmLocalizzazioneArchivi::ImpostaProvaScrittura([](const QString& cartella) {
        return !cartella.contains("/chiusa/") && QDir(cartella).exists();
    });

    struct Caso
    {
        QString percorso;
        std::uint8_t modalita;
        std::uint8_t esito;
        QString etichetta;
        QString composto;
    };
    const QString nuova = "(Percorso valido per creare una NUOVA STRUTTURA 'ARCHIVI.QO')";
    const QString esistenti = "(Percorso valido per collegare dati esistenti)";
    const QString nonValido = "(Percorso NON VALIDO!)";
    // esito 0 is not valid, 1 is a new structure, 2 is existing data and 3 is no permission.
    // cSottocartella completes the typed place; for example, "dati/" rates 2 and completes to
    // "dati/ARCHIVI.QO/Pelvora/". A DIT folder, an ARCHIVI.QO folder with no catalogue, and a
    // relative path all rate 0. An empty folder is a new structure in mode 1 but invalid in mode
    // 2.
    const std::vector<Caso> casi = {
        {dati, 0, 2, esistenti, dati},
        {m_radice + "dati/ARCHIVI.QO/", 0, 2, esistenti, dati},
        {m_radice + "dati/", 0, 2, esistenti, dati},
        {dati + "DIT/", 0, 0, nonValido, dati + "DIT/"},
        {m_radice + "senzacatalogo/ARCHIVI.QO/", 0, 0, nonValido, m_radice + "senzacatalogo/ARCHIVI.QO/Pelvora/"},
        {m_radice + "vuota/", 1, 1, nuova, m_radice + "vuota/ARCHIVI.QO/Pelvora/"},
        {m_radice + "vuota/", 2, 1, "(Percorso NON VALIDO! Occorre trovare la cartella 'ARCHIVI.QO')",
            m_radice + "vuota/ARCHIVI.QO/Pelvora/"},
        {minuscolo, 0, 2, esistenti, minuscolo},
        {m_radice + "chiusa/", 0, 3,
            "(Percorso NON VALIDO! - L'utente non dispone delle autorizzazioni di lettura/scrittura)",
            m_radice + "chiusa/"},
        {"albero/vuota/", 0, 0, nonValido, "albero/vuota/"},
    };
    // One hidden dialog serves every case, with its mode set case by case.
    frmLocalizzazioneArchivi& dialogo = Dialogo({}, false);
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.percorso.toStdString());
        dialogo.nModalita = caso.modalita;
        dialogo.txtTarget->setText(caso.percorso);
        dialogo.MostraEsitoPercorso();
        EXPECT_EQ(dialogo.ValutaPercorso(caso.percorso), caso.esito);
        EXPECT_EQ(dialogo.etcLabel(5)->text(), caso.etichetta);
        EXPECT_EQ(caso.percorso + dialogo.cSottocartella, caso.composto);
    }
    // The probe leaves nothing behind.
    EXPECT_EQ(QDir(m_radice + "vuota/").entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

TEST_F(LocalizzazioneArchivi, FirstStartAndUnreachableDataShowTheirTexts)
{
    {
        frmLocalizzazioneArchivi& dialogo = Dialogo();
        // With no previous place the dialog opens in mode 1 on the home folder, with the
        // remote-assistance button hidden.
        EXPECT_EQ(dialogo.nModalita, 1);
        EXPECT_EQ(dialogo.txtTarget->text(), QDir::homePath() + "/");
        EXPECT_EQ(dialogo.etcLabel(0)->text(), "PELVORA - Primo Avvio su questo computer");
        EXPECT_TRUE(dialogo.etcLabel(3)->isHidden());
        EXPECT_TRUE(dialogo.cmdTeleAssistenza->isHidden());
        // The path is chosen with the folder picker; F12 lets it be typed, for good.
        EXPECT_TRUE(dialogo.txtTarget->isReadOnly());
        // The first F12 makes the box editable, and the second does not make it read-only again.
        QTest::keyClick(&dialogo, Qt::Key_F12);
        EXPECT_FALSE(dialogo.txtTarget->isReadOnly());
        QTest::keyClick(&dialogo, Qt::Key_F12);
        EXPECT_FALSE(dialogo.txtTarget->isReadOnly());
        dialogo.close();
    }
    qoSistema::RisposteMessaggio risposte({qoSistema::kSI});
    const QString perso = m_radice + "perso/ARCHIVI.QO/Pelvora/";
    QDir().mkpath(m_radice + "vuota/");
    // An unreachable previous place gives mode 2, the error texts and the remote-assistance
    // button.
    frmLocalizzazioneArchivi& dialogo = Dialogo(perso);
    EXPECT_EQ(dialogo.nModalita, 2);
    EXPECT_EQ(dialogo.etcLabel(0)->text(), "ERRORE - Dati non raggiungibili");
    EXPECT_EQ(dialogo.etcLabel(3)->text(), "Chiudi il programma e verifica il percorso");
    EXPECT_FALSE(dialogo.etcLabel(3)->isHidden());
    EXPECT_FALSE(dialogo.cmdTeleAssistenza->isHidden());

    // In mode 2 an empty folder is refused with a message; no new place is returned and the dialog
    // stays open.
    dialogo.txtTarget->setText(m_radice + "vuota/");
    dialogo.qoExplorerBar1->Conferma();
    ASSERT_EQ(risposte.mostrati().size(), 1);
    EXPECT_EQ(risposte.mostrati().at(0).testo, "Cartella 'ARCHIVI.QO' non trovata! Seleziona il percorso corretto!");
    EXPECT_TRUE(dialogo.cNuovoPercorso.isEmpty());
    EXPECT_TRUE(dialogo.isVisible());
}

TEST_F(LocalizzazioneArchivi, ConfirmationHandsBackOnlyANewPlaceTheUserAccepts)
{
    const QString dati = m_radice + "dati/ARCHIVI.QO/Pelvora/";
    DatiEsistenti(dati);
    QDir().mkpath(m_radice + "vuota/");
    struct Caso
    {
        QString scelto;
        QList<std::uint8_t> risposte;
        QString atteso;
        bool crea;
        QString messaggio;
    };
    // The same place gives the no-change message without asking; "no" returns nothing; "yes"
    // returns the completed place and asks for a new structure. Every case ends with the dialog
    // hidden and deleted once deferred deletes run.
    const std::vector<Caso> casi = {
        {dati, {}, {}, false, "Nessuna modifica al percorso precedente!\r\nI dati sono nella cartella " + dati},
        {m_radice + "vuota/", {qoSistema::kNO}, {}, false,
            "Nuovo percorso: " + m_radice + "vuota/ARCHIVI.QO/Pelvora/\r\nConfermi?"},
        {m_radice + "vuota/", {qoSistema::kSI}, m_radice + "vuota/ARCHIVI.QO/Pelvora/", true,
            "Nuovo percorso: " + m_radice + "vuota/ARCHIVI.QO/Pelvora/\r\nConfermi?"},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.messaggio.toStdString());
        qoSistema::RisposteMessaggio risposte(caso.risposte);
        QPointer<frmLocalizzazioneArchivi> dialogo = &Dialogo(dati);
        dialogo->txtTarget->setText(caso.scelto);
        dialogo->qoExplorerBar1->Conferma();
        EXPECT_EQ(dialogo->cNuovoPercorso, caso.atteso);
        EXPECT_EQ(dialogo->lCreaStruttura, caso.crea);
        ASSERT_EQ(risposte.mostrati().size(), 1);
        EXPECT_EQ(risposte.mostrati().at(0).testo, caso.messaggio);
        EXPECT_FALSE(dialogo->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(dialogo.isNull());
    }
}

TEST_F(LocalizzazioneArchivi, EnterConfirmsThePlaceShownWithoutOpeningTheFolderPicker)
{
    const QString dati = m_radice + "dati/ARCHIVI.QO/Pelvora/";
    DatiEsistenti(dati);
    // Enter where the focus lands as the dialog opens, and in the path box.
    for (const bool nellaCasella : {false, true}) {
        SCOPED_TRACE(nellaCasella ? "casella" : "apertura");
        qoSistema::RisposteMessaggio risposte(QList<std::uint8_t>{});
        // No folder-picker answers are queued; an empty request list proves the picker was never
        // opened.
        dialoghi::RisposteProgrammate selettore(QList<QString>{});
        QPointer<frmLocalizzazioneArchivi> dialogo = &Dialogo(dati);
        QApplication::setActiveWindow(dialogo);
        if (nellaCasella)
            dialogo->txtTarget->setFocus();
        QWidget* fuoco = QApplication::focusWidget();
        // Return goes to the focused widget when it belongs to the dialog, otherwise to the dialog
        // itself.
        QTest::keyClick(fuoco && fuoco->window() == dialogo ? fuoco : dialogo.data(), Qt::Key_Return);
        EXPECT_TRUE(selettore.richieste().isEmpty());
        ASSERT_EQ(risposte.mostrati().size(), 1);
        EXPECT_EQ(risposte.mostrati().at(0).testo, "Nessuna modifica al percorso precedente!\r\nI dati sono nella cartella " + dati);
        if (dialogo)
            dialogo->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(LocalizzazioneArchivi, EnterOnSfogliaOpensTheFolderPickerAndShowsTheFolderChosen)
{
    const QString dati = m_radice + "dati/ARCHIVI.QO/Pelvora/";
    DatiEsistenti(dati);
    const QString scelta = m_radice + "altrove";
    qoSistema::RisposteMessaggio risposte(QList<std::uint8_t>{});
    // The picker returns the folder without a trailing slash, and the box shows it with one.
    dialoghi::RisposteProgrammate selettore(QList<QString>{scelta});
    QPointer<frmLocalizzazioneArchivi> dialogo = &Dialogo(dati);
    QApplication::setActiveWindow(dialogo);
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialogo));
    dialogo->cmdSfoglia->setFocus();
    QTest::keyClick(dialogo->cmdSfoglia, Qt::Key_Return);
    EXPECT_EQ(selettore.richieste().size(), 1);
    EXPECT_EQ(dialogo->txtTarget->text(), scelta + "/");
    EXPECT_TRUE(risposte.mostrati().isEmpty()) << "nothing confirmed";
    dialogo->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(LocalizzazioneArchivi, RemoteAssistanceEndsTheRunningProgramAndStartsTheConfiguredOne)
{
    QStringList avviati;
    // The launcher is replaced: it records the program and reports a successful start.
    MainModulo::ImpostaAvviatoreTeleAssistenza([&](const QString& programma, const QStringList&) {
        avviati << programma;
        return true;
    });
    frmLocalizzazioneArchivi& dialogo = Dialogo({}, false);
    {
        qoSistema::RisposteMessaggio risposte;
        // With nothing set in the registry, a warning with code 48 is shown and nothing is
        // started.
        dialogo.cmdTeleAssistenza_Click();
        ASSERT_EQ(risposte.mostrati().size(), 1);
        EXPECT_EQ(risposte.mostrati().at(0).testo, "Programma di TeleAssistenza non disponibile: nessun programma è impostato.");
        EXPECT_EQ(risposte.mostrati().at(0).codice, 48);
        EXPECT_EQ(risposte.mostrati().at(0).titolo, "Localizzazione Archivi");
        EXPECT_TRUE(avviati.isEmpty());
    }
    // A program of this user that is running: a copy of sleep under a name of its own.
    const QString processo = m_cartella.path() + "/AssistenzaInCorso";
    // A copy of sleep under the name set as ProcessoTeleAssistenza stands for a session already
    // running.
    ASSERT_TRUE(QFile::copy("/bin/sleep", processo));
    QFile::setPermissions(processo, QFile::ReadOwner | QFile::ExeOwner);
    QProcess inCorso;
    inCorso.start(processo, {"300"});
    ASSERT_TRUE(inCorso.waitForStarted());
    QORegistry programma(QStringLiteral("Software\\Tavolent\\Pelvora"));
    programma.ScriviValore("ProcessoTeleAssistenza", "AssistenzaInCorso");
    programma.ScriviValore("ProgrammaTeleAssistenza", processo);

    qoSistema::RisposteMessaggio risposte;
    dialogo.cmdTeleAssistenza_Click();
    ASSERT_EQ(risposte.mostrati().size(), 1);
    EXPECT_TRUE(risposte.mostrati().at(0).testo.startsWith("È già attiva una sessione di TeamViewer."));
    EXPECT_EQ(risposte.mostrati().at(0).codice, 64);
    // Ended long before its own time (the events run after the end may have reaped it already).
    EXPECT_TRUE(inCorso.state() == QProcess::NotRunning || inCorso.waitForFinished(30000));
    EXPECT_EQ(avviati, QStringList{processo});
}

TEST_F(PercorsoArchivi, FirstStartCancelledEndsTheProgramBeforeAnyDatabase)
{
    // Cancelling the first start only ends the program: no data folder, no registry value and no
    // catalogue are left.
    AlDialogo([](frmLocalizzazioneArchivi& dialogo) { dialogo.qoExplorerBar1->ButtonANNULLA()->click(); });
    MainModulo::LeggiPercorsoArchivi();
    EXPECT_EQ(chiamate, QStringList{"ChiudiProgramma"});
    EXPECT_EQ(qoSistema::Percorso(0), m_programma);
    EXPECT_EQ(qoSistema::Percorso(2), QString());
    EXPECT_TRUE(ArchiviPath().isEmpty());
    EXPECT_FALSE(qoGestioneTabelle::DatabaseAperto("dbCatalogoProtocolli"));
}

TEST_F(PercorsoArchivi, NewStructureUnpacksTheDemoWithoutTouchingExistingArchives)
{
    QORegistry programma(QStringLiteral("Software\\Tavolent\\Pelvora"));
    // A subkey under the program's key; after the new structure none remain. The "?" default makes
    // a failed listing fail the comparison.
    ASSERT_TRUE(QORegistry(QStringLiteral("Software\\Tavolent\\Pelvora\\00042")).ScriviValore("UltimoAccesso", "x"));
    const QString d = m_radice + "ARCHIVI.QO/Pelvora/";
    // An archive of the same name already there keeps its own data.
    QDir().mkpath(d + "DIT/DEMO/");
    QFile(d + "DIT/DEMO/segno.txt").open(QIODevice::WriteOnly);

    qoSistema::RisposteMessaggio risposte({qoSistema::kSI});
    // An empty root rates as a new structure at "ARCHIVI.QO/Pelvora/" below it.
    Conferma(m_radice);
    MainModulo::LeggiPercorsoArchivi();

    EXPECT_EQ(ArchiviPath(), d);
    EXPECT_EQ(qoSistema::Percorso(2), d);
    EXPECT_EQ(qoSistema::Percorso(9), m_radice + "ARCHIVI.QO/Supporto/");
    EXPECT_TRUE(QDir(d + "Update").exists());
    EXPECT_FALSE(QDir(d + ".preparazione").exists());
    EXPECT_TRUE(QFile::exists(d + "DIT/DEMO/segno.txt"));
    // The DEMO archive already there keeps its file and gets no demonstration database, yet the
    // catalogue still lists DEMO.
    EXPECT_FALSE(QFile::exists(d + "DIT/DEMO/Protocollo.mdb"));
    EXPECT_EQ(Righe(d + "CatalogoProtocolli.mdb", qoGestioneTabelle::PasswordDatabase(),
                  "SELECT Codice FROM ElencoProtocolli"),
        QStringList{"DEMO"});
    EXPECT_EQ(programma.ElencaSottochiavi().value_or(QStringList{"?"}), QStringList());
    EXPECT_EQ(chiamate, (QStringList{"ChiudiArchivio 1 1", "ConfiguraAccount", "MostraUtente 1"}));
}

TEST_F(PercorsoArchivi, AnInterruptedNewStructureIsCompletedByConfirmingThePlaceAgain)
{
    // The demonstration archive is copied under the installation's own key.
    ASSERT_TRUE(QORegistry(QStringLiteral("Software\\Tavolent\\Pelvora")).ScriviValore("PasswordDatabase", "Chiave-Ufficio"));
    const QString d = m_radice + "ARCHIVI.QO/Pelvora/";
    // The hook throws at step n for n from 1 to 5. The exception leaves LocalizzaArchivi, no place
    // is stored, and the catalogue file is present only after step 5. The catalogue is closed and
    // the table reset before the next run.
    for (int passo = 1; passo <= 5; ++passo) {
        SCOPED_TRACE(passo);
        shell::ImpostaPassoStruttura([passo](int n) {
            if (n == passo)
                throw std::runtime_error("interruzione");
        });
        qoSistema::RisposteMessaggio risposte({qoSistema::kSI});
        Conferma(m_radice);
        EXPECT_THROW(MainModulo::LocalizzaArchivi(true), std::runtime_error);
        EXPECT_TRUE(ArchiviPath().isEmpty());
        EXPECT_EQ(!QOFileSystem::RisolviFile(d, kCatalogo).isEmpty(), passo == 5);
        MainModulo::ChiudiCatalogo();
        AzzeraTabella();
    }
    shell::ImpostaPassoStruttura({});
    // A clean run over the leftovers completes the structure: DEMO is listed once and keeps its
    // demonstration password.
    qoSistema::RisposteMessaggio risposte({qoSistema::kSI});
    Conferma(m_radice);
    MainModulo::LeggiPercorsoArchivi();
    EXPECT_EQ(ArchiviPath(), d);
    EXPECT_EQ(Righe(d + "CatalogoProtocolli.mdb", qoGestioneTabelle::PasswordDatabase(),
                  "SELECT Codice FROM ElencoProtocolli"),
        QStringList{"DEMO"});
    EXPECT_EQ(Righe(d + "DIT/DEMO/Protocollo.mdb", "Chiave-Ufficio",
                  "SELECT PwdGestore FROM Configurazione"),
        QStringList{"pelvora"});
}

TEST_F(PercorsoArchivi, MoveFromTheMenuReopensTheCatalogueAndAsksTheLoginAgain)
{
    const QString vecchio = m_radice + "vecchio/ARCHIVI.QO/Pelvora/";
    const QString nuovo = m_radice + "nuovo/ARCHIVI.QO/Pelvora/";
    DatiEsistenti(nuovo);
    DatiEsistenti(vecchio);
    // The old place is stored first and its catalogue opened, as during a normal session.
    MainModulo::LeggiPercorsoArchivi(vecchio);
    MainModulo::ApriCatalogo();

    qoSistema::RisposteMessaggio risposte({qoSistema::kSI});
    Conferma(m_radice + "nuovo/");
    MainModulo::LocalizzaArchivi(false);
    EXPECT_EQ(ArchiviPath(), nuovo);
    // The login comes after the catalogue has been reopened at the new place, which
    // catalogoAlLogin checks; MostraUtente runs before and after it.
    EXPECT_EQ(chiamate, (QStringList{"ChiudiArchivio 1 1", "AggiornaBarraStato", "ConfiguraAccount", "MostraUtente 1",
                            "AccessoUtente", "MostraUtente 1"}));
    EXPECT_TRUE(catalogoAlLogin);
    EXPECT_EQ(qoGestioneTabelle::colDatabase("dbCatalogoProtocolli").path(), nuovo + "CatalogoProtocolli.mdb");
    EXPECT_TRUE(QFile::exists(m_radice + "nuovo/ARCHIVI.QO/Supporto/Supporto.mdb"));

    // The update check starts the updater: the program ends without a login.
    chiamate.clear();
    // An update check that reports true ends the program after the accounts step, with no
    // status-bar refresh and no login.
    MainModulo::Agganci().VerificaAggiornamento = [](const QString&, QString&, const QString&, bool) { return true; };
    Conferma(m_radice + "vecchio/");
    qoSistema::RisposteMessaggio ancora({qoSistema::kSI});
    MainModulo::LocalizzaArchivi(false);
    EXPECT_EQ(chiamate, (QStringList{"ChiudiArchivio 1 1", "ConfiguraAccount", "MostraUtente 1", "ChiudiProgramma"}));
}

TEST_F(PercorsoArchivi, TheUserPanelNamesTheUserLoggedInAgainAtTheNewPlace)
{
    const QString vecchio = m_radice + "vecchio/ARCHIVI.QO/Pelvora/";
    const QString nuovo = m_radice + "nuovo/ARCHIVI.QO/Pelvora/";
    const QString password = QStringLiteral("Admin-segreta1");
    QOUserAccounts conti;
    MainModulo::ImpostaAccount(&conti);
    Carica();
    shell::ServiziPercorso& servizi = shell::ServiziDatiPercorso();
    // The real account services replace the recorders, so the user panel is really filled in.
    servizi.ConfiguraAccount = MainModulo::ConfiguraAccount;
    servizi.MostraUtente = MainModulo::MostraUtente;
    servizi.AccessoUtente = [&] { return conti.Accedi(QStringLiteral("Admin"), password); };
    // Accounts on at both places, the administrator logged in at the old one.
    for (const QString& dati : {nuovo, vecchio}) {
        DatiEsistenti(dati);
        MainModulo::LeggiPercorsoArchivi(dati);
        MainModulo::ConfiguraAccount();
        conti.AttivaAccount(QStringLiteral("Admin"), password);
        ASSERT_TRUE(conti.Accedi(QStringLiteral("Admin"), password));
    }
    MainModulo::ApriCatalogo();

    qoSistema::RisposteMessaggio risposte({qoSistema::kSI});
    Conferma(m_radice + "nuovo/");
    MainModulo::LocalizzaArchivi(false);
    // The accounts are detached before the checks.
    MainModulo::ImpostaAccount(nullptr);
    EXPECT_EQ(ArchiviPath(), nuovo);
    const QLabel* pannello = m_main->Pannello(QStringLiteral("USER"));
    ASSERT_NE(pannello, nullptr);
    // The panel text keeps a trailing space after the user name.
    EXPECT_EQ(pannello->text(), "UTENTE: Admin ");
    EXPECT_FALSE(pannello->isHidden());
}

TEST(DatiDemo, PackageHoldsTheDemonstrationArchiveUnderTheDefaultKey)
{
    QTemporaryDir cartella;
    QOZip zip;
    // The package holds one entry, the DEMO database under the default key. It has the three
    // demonstration passwords and 12 protocol rows joined to an address.
    zip.Archivio = PercorsoProgramma(QStringLiteral("PelvoraDatiDemo.ovl"));
    zip.CartellaDestinazione = cartella.path() + "/";
    zip.OpzioneCartelle = true;
    ASSERT_TRUE(zip.Apri());
    ASSERT_EQ(zip.NumeroVoci(), 1);
    EXPECT_EQ(zip.NomeVoce(1), "DIT/DEMO/Protocollo.mdb");
    ASSERT_TRUE(zip.Estrai());
    const QString archivio = cartella.path() + "/DIT/DEMO/Protocollo.mdb";
    const QString chiave = qoGestioneTabelle::kPasswordPredefinita;
    EXPECT_EQ(Righe(archivio, chiave, "SELECT Sigla, Descrizione, PwdGestore, PwdOperatore, PwdOspite FROM Configurazione"),
        QStringList{"DEMO|Archivio dimostrativo|pelvora|operatore|ospite"});
    EXPECT_EQ(Righe(archivio, chiave, "SELECT COUNT(*) FROM Protocollo INNER JOIN Indirizzi ON "
                                      "Protocollo.IDIndirizzo = Indirizzi.ID"),
        QStringList{"12"});
}

} // namespace
