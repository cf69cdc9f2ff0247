/*
 * Runs the program's start-up and the shell's one-time set-up: registering window groups and
 * installing Italian texts. The routines that start-up borrows from other modules sit in a
 * replaceable table held in a function-local static, which tests may overwrite and
 * AzzeraPassiAvvio restores. Main runs its steps in a fixed order. After every step that can start
 * an exit it checks lChiusura, and it holds the main window in a QPointer so that a window
 * destroyed during event processing is noticed.
 */
#include "shell/avvio.h"

#include "core/dichiarazioni.h"
#include "core/istanzaunica.h"
#include "platform/help/helpviewer.h"
#include "shell/account.h"
#include "shell/comandi.h"
#include "shell/dittainlinea.h"
#include "shell/finestrearchivi.h"
#include "shell/finestreconfigurazione.h"
#include "shell/percorsoarchivi.h"
#include "shell/uscita.h"
#include "shell/frmmain.h"
#include "shell/mainmodulo.h"
#include "shell/serviziprogramma.h"

#include <QApplication>
#include <QDialog>
#include "platform/print/traduzione.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

namespace shell {
namespace {

TabellaPassiAvvio PassiDelProgramma()
{
    return {[](const QString& cNuovoPercorso) { MainModulo::LeggiPercorsoArchivi(cNuovoPercorso); },
            &mDittaInLinea::AggiornaBarraStato,
            &MainModulo::ConfiguraAccount,
            &MainModulo::AccessoUtente,
            &MainModulo::MostraUtente,
            [](bool lForzata) { MainModulo::ChiudiProgramma(lForzata); }};
}

} // namespace

TabellaPassiAvvio& PassiAvvio()
{
    // The table is built on first use and lives until the program ends, so any change made to it
    // lasts until AzzeraPassiAvvio.
    static TabellaPassiAvvio passi = PassiDelProgramma();
    return passi;
}

void AzzeraPassiAvvio() { PassiAvvio() = PassiDelProgramma(); }

void Registra()
{
    RegistraFinestreArchivi();
    RegistraPercorsoArchivi();
    RegistraFinestreConfigurazione();
}

void ImpostaLingua()
{
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    // "qt" gathers the catalogues of every Qt module installed (widgets and print support included).
    auto* traduzione = new QTranslator(QCoreApplication::instance());
    // If no Italian catalogue is found, the translator is freed and Qt's own texts stay
    // untranslated.
    if (traduzione->load(QLocale(QLocale::Italian, QLocale::Italy), QStringLiteral("qt"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(traduzione);
    else
        delete traduzione;
    qoprint::InstallaTraduzioneDialoghi(QCoreApplication::instance());
}

} // namespace shell

namespace MainModulo {
namespace {

// Lets the events that are waiting run once (the new window paints).
void EseguiEventi()
{
    QCoreApplication::processEvents();
}

// A registered start-up window made with the main window as owner; nullptr when unregistered.
QWidget* FinestraPosseduta(const QString& cNome, QWidget* proprietario)
{
    QWidget* finestra = CreaFinestra(cNome);
    // Adding Qt::Window keeps the owned form a separate top-level window; without it, setParent
    // would embed it inside the main window.
    if (finestra)
        finestra->setParent(proprietario, finestra->windowFlags() | Qt::Window);
    return finestra;
}

void MostraModale(const QString& cNome, QWidget* proprietario)
{
    // The pointer clears itself if the dialog deletes itself during exec, and deleting a null
    // pointer does nothing.
    QPointer<QWidget> finestra = FinestraPosseduta(cNome, proprietario);
    if (auto* dialogo = qobject_cast<QDialog*>(finestra.data()))
        dialogo->exec();
    delete finestra.data();
}

} // namespace

bool Main()
{
    // The services are static because the shell keeps a pointer to them for the whole run.
    static shell::ServiziProgramma servizi;
    mStruttureMDB::AttivaCreazioneTabelle();
    shell::ImpostaServiziShell(&servizi);
    const shell::TabellaPassiAvvio& passi = shell::PassiAvvio();
    TabellaAgganci& agganci = Agganci();

    // When another copy is running, start-up stops before any window is shown.
    if (!qoSistema::IstanzaUnica(frmMain::kTitolo))
        return false;

    Guida().ImpostaCartellaGuida(CartellaProgramma() + QStringLiteral("help/"));
    Guida().ImpostaAttivo(true);

    QPointer<frmMain> principale = frmMain::Istanza();
    // The window stays disabled until login and the catalogue are done, so no command can run
    // before then.
    principale->setEnabled(false);
    principale->show();
    EseguiEventi();
    if (lChiusura)
        return false;

    // An empty path means the stored data folder is read as it is.
    passi.LeggiPercorsoArchivi({});
    if (lChiusura)
        return false;

    QString cCartella;
    // A true answer means the updater was started, so the program closes without questions.
    if (agganci.VerificaAggiornamento
        && agganci.VerificaAggiornamento(QStringLiteral("Pelvora"), cCartella, QStringLiteral("ZW"), false)) {
        passi.ChiudiProgramma(true);
        return false;
    }
    if (lChiusura)
        return false;

    passi.AggiornaBarraStato();

    if (agganci.NovitaDaMostrare && agganci.NovitaDaMostrare())
        MostraModale(QStringLiteral("frmUpgrade"), principale);
    if (lChiusura || !principale)
        return false;

    passi.ConfiguraAccount();
    if (lChiusura)
        return false;
    const bool accesso = passi.AccessoUtente();
    if (lChiusura)
        return false;
    if (!accesso) {
        passi.ChiudiProgramma(true);
        return false;
    }

    if (QWidget* splash = FinestraPosseduta(QStringLiteral("frmAbout"), principale)) {
        // The splash frees itself when it closes; start-up only shows it.
        splash->setAttribute(Qt::WA_DeleteOnClose);
        splash->show();
        EseguiEventi();
    }
    if (lChiusura || !principale)
        return false;

    ApriCatalogo();
    mStruttureMDB::StrutturaSupporto(QStringLiteral("Supporto"));
    passi.MostraUtente(true);
    if (lChiusura || !principale)
        return false;
    principale->setEnabled(true);

    if (agganci.VerificaRisposteMsg)
        agganci.VerificaRisposteMsg();
    // An exit asked for by the support replies still counts as a failed start.
    return !lChiusura;
}

} // namespace MainModulo
