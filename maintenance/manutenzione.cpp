/*
 * Registers the maintenance folder with the shell. It fills the hook table from
 * MainModulo::Agganci() with the update, news, copy-reminder and restore functions, plus a lambda
 * for the support-reply check. It also registers a factory lambda for each of the folder's
 * windows, keyed by class name. The reply hook first asks frmServizioAssistenza whether replies
 * can be checked at all. Only then does it fetch that window's default instance by name and run
 * its check. The file also keeps a replaceable clock: Adesso uses the installed function when
 * there is one, and ImpostaOrologio swaps it.
 */
#include "maintenance/manutenzione.h"

#include "maintenance/backuprestore.h"
#include "maintenance/copiaarchivi.h"
#include "maintenance/frmabout.h"
#include "maintenance/frmavvertenzaaggiornamento.h"
#include "maintenance/frmcopiaarchiviqo.h"
#include "maintenance/frmelencotutorial.h"
#include "maintenance/frmproprieta.h"
#include "maintenance/frmservizioassistenza.h"
#include "maintenance/frmteleassistenza.h"
#include "maintenance/frmupgrade.h"
#include "maintenance/frmwizardbackup.h"
#include "maintenance/informazioni.h"
#include "maintenance/versioni.h"
#include "shell/mainmodulo.h"

#include <QPointer>

namespace manutenzione {
namespace {

// A function-local static is built on first use, so the clock exists whatever the order of static
// initialisation. It starts empty, which means the system clock.
std::function<QDateTime()>& orologio()
{
    static std::function<QDateTime()> o;
    return o;
}

} // namespace

void Registra()
{
    MainModulo::TabellaAgganci& agganci = MainModulo::Agganci();
    agganci.VerificaAggiornamento = &qoVersioni::VerificaAggiornamento;
    agganci.ForzaVerifica = &qoVersioni::ForzaVerifica;
    agganci.VerificaLibreriaObsoleta = &qoVersioni::VerificaLibreriaObsoleta;
    agganci.NovitaDaMostrare = &frmUpgrade::DaMostrare;
    agganci.PromemoriaCopiaArchivi = &qoGestioneStringheProgrammi::PromemoriaCopiaArchivi;
    agganci.EseguiRipristino = &mBackupRestore::EseguiRipristino;
    // The support window is loaded hidden and asks the server for replies; it shows or closes itself.
    agganci.VerificaRisposteMsg = [] {
        // Returns before any window is created when no server is configured or the program has no
        // request code in the support database.
        if (!frmServizioAssistenza::RisposteVerificabili())
            return;
        // The dynamic_cast gives null if the named instance is not a frmServizioAssistenza. The
        // QPointer becomes null if the window is destroyed before the call.
        QPointer<frmServizioAssistenza> finestra =
            dynamic_cast<frmServizioAssistenza*>(MainModulo::IstanzaPredefinita(QStringLiteral("frmServizioAssistenza")));
        if (finestra)
            finestra->VerificaRisposteMsg();
    };

    // The windows are owned by the main window (transient parent), as the start-up shows them.
    MainModulo::RegistraFinestra(QStringLiteral("frmAvvertenzaAggiornamento"),
        [] { return new frmAvvertenzaAggiornamento(FinestraPrincipale()); });
    MainModulo::RegistraFinestra(QStringLiteral("frmUpgrade"), [] { return new frmUpgrade(FinestraPrincipale()); });
    MainModulo::RegistraFinestra(QStringLiteral("frmAbout"), [] { return new frmAbout(FinestraPrincipale()); });
    // Dialogs: the dispatcher shows them modal, owned by the main window.
    MainModulo::RegistraFinestra(QStringLiteral("frmWizardBackup"), [] { return new frmWizardBackup(); });
    // These two factories create the dialog without a parent.
    MainModulo::RegistraFinestra(QStringLiteral("frmCopiaArchiviQo"), [] { return new frmCopiaArchiviQo(); });
    // Task-panel windows: the control makes the main window their transient parent.
    MainModulo::RegistraFinestra(QStringLiteral("frmElencoTutorial"), [] { return new frmElencoTutorial; });
    MainModulo::RegistraFinestra(QStringLiteral("frmProprieta"), [] { return new frmProprieta; });
    MainModulo::RegistraFinestra(QStringLiteral("frmTeleAssistenza"), [] { return new frmTeleAssistenza; });
    MainModulo::RegistraFinestra(QStringLiteral("frmServizioAssistenza"), [] { return new frmServizioAssistenza; });
}

QDateTime Adesso()
{
    // An empty std::function converts to false, so the default state and ImpostaOrologio({}) both
    // fall back to QDateTime::currentDateTime().
    return orologio() ? orologio()() : QDateTime::currentDateTime();
}

void ImpostaOrologio(std::function<QDateTime()> nuovo)
{
    orologio() = std::move(nuovo);
}

} // namespace manutenzione
