/*
 * Connects the user-account component to the main window. It runs the component's set-up and the
 * login loop, applies the user's rights to the menu items and toolbar buttons, fills the status
 * bar's user panel and keeps each user's recently-used list under their own registry key. Every
 * routine reads the main window through frmMain::Caricata() and skips its window work when none is
 * loaded. Login and user management also watch the shared lChiusura flag and stop as soon as an
 * exit has begun. GestioneAccount calls the other routines in a fixed order: save the session,
 * close the catalogue, log in again, reopen the catalogue.
 */
#include "shell/account.h"

#include "core/database.h"
#include "core/diritti.h"
#include "core/messaggio.h"
#include "core/percorsi.h"
#include "core/stringhe.h"
#include "platform/accounts/qouseraccounts.h"
#include "platform/settings/registry.h"
#include "shell/barramenu.h"
#include "shell/dittainlinea.h"
#include "shell/frmmain.h"
#include "shell/mainmodulo.h"
#include "shell/menuprincipale.h"
#include "shell/procedureditta.h"
#include "shell/uscita.h"

#include <QAction>
#include <QDateTime>
#include <QLabel>

#include <stdexcept>

namespace MainModulo {

namespace {

// The user's subkey ends with the id padded with zeros to five digits, so user 42 reads from
// ".../Pelvora/00042".
QORegistry ChiaveUtente()
{
    return QORegistry(QStringLiteral("Software/Tavolent/Pelvora/")
                      + NumeroConZeri(Account().IdUtente(), 5, QStringLiteral("0")));
}

bool Accesso(long nCodice)
{
    try {
        // A code the rights lookup rejects with std::invalid_argument counts as no access, so that
        // item is disabled and the loop over the menu carries on.
        return qoGestioneAccessoMenu::AccessoVoceMenu(nCodice);
    } catch (const std::invalid_argument&) {
        return false;
    }
}

// Runs a step of the component, showing its refusal (style 16). False when it failed.
template <typename Passo>
bool Esegui(Passo passo)
{
    try {
        passo();
        return true;
    } catch (const utenti::ErroreAccount& errore) {
        // Only the component's own errors are caught and shown; any other exception goes up to the
        // caller.
        qoSistema::Messaggio(QString::fromStdString(errore.what()), 16);
        return false;
    }
}

} // namespace

void ConfiguraAccount()
{
    QOUserAccounts& account = Account();
    account.ImpostaNomeDatabase(QStringLiteral("CatalogoProtocolli.mdb"));
    account.ImpostaPercorsoDatabase(qoSistema::Percorso(2));
    account.ImpostaChiaveDatabase(qoGestioneTabelle::PasswordDatabase());
    account.ImpostaNomeProgramma(QStringLiteral("Pelvora"));
    account.ImpostaDescrizioneProgramma(QStringLiteral("Archiviazione Documenti"));
    QList<utenti::VoceMenu> menu;
    // With no main window loaded, the component is given an empty menu list.
    if (frmMain* principale = frmMain::Caricata()) {
        const BarraMenu& barra = principale->barMenu();
        for (int i = 0; i < barra.Conteggio(); ++i)
            menu.append({barra.Titolo(i), barra.Chiave(i), barra.Codice(i)});
    }
    account.ImpostaMenu(std::move(menu));
    account.ImpostaUsaMenu(true);
    // The result is not used, because Esegui has already shown the failure.
    Esegui([&account] { account.Inizializza(); });
}

bool AccessoUtente()
{
    QOUserAccounts& account = Account();
    // With accounts off the loop never runs, and the user's settings are loaded straight away.
    while (!lChiusura && account.Abilitato()) {
        // If the window fails, or an exit began while it was open, the login ends with false.
        if (!Esegui([&account] { account.MostraFinestra(2, frmMain::Caricata()); }) || lChiusura)
            return false;
        if (account.Confermato() && !account.SessioneChiusa())
            break;
        // A refused login that the user chose to retry shows the window again.
        if (account.Riprova())
            continue;
        qoSistema::Messaggio(QStringLiteral("Utente non riconosciuto.\r\n\r\nL'applicazione verrà chiusa"), 16);
        return false;
    }
    if (lChiusura)
        return false;

    // The key is built after the loop so that it uses the id of the user just confirmed.
    QORegistry chiave = ChiaveUtente();
    if (frmMain* principale = frmMain::Caricata()) {
        principale->MRUList().Carica(chiave);
        principale->MRUList().ImpostaMaxVoci(4);
        principale->DisplayMRUList();
    }
    const QDateTime adesso = QDateTime::currentDateTime();
    // The value has the form "name - short date - HH:mm:ss".
    chiave.ScriviValore(QStringLiteral("UltimoAccesso"), account.NomeUtente().trimmed() + QStringLiteral(" - ")
                                                             + qoGestioneStringhe::DataBreve(adesso.date())
                                                             + adesso.toString(QStringLiteral(" - HH:mm:ss")));
    AbilitaMenuUtente();
    ConfiguraAccount();
    return true;
}

void AbilitaMenuUtente()
{
    frmMain* principale = frmMain::Caricata();
    if (!principale)
        return;
    BarraMenu& barra = principale->barMenu();
    for (int i = 0; i < barra.Conteggio(); ++i) {
        const long codice = barra.Codice(i);
        // Only the last three digits choose the rights position. For example, code 3005 gives 5
        // and is checked, while 4000 gives 0 and the item is left as it is.
        const long posizione = codice % 1000;
        if (posizione >= 1 && posizione <= 254)
            barra.ImpostaAbilitata(i, Accesso(codice));
    }
    // Each button takes the enabled state of the menu item with its key. A key not found gives
    // index -1, which reads as disabled.
    for (const shell::PulsanteToolbar& pulsante : shell::PulsantiToolbar())
        if (QAction* azione = principale->PulsanteToolbar(pulsante.cChiave))
            azione->setEnabled(barra.Abilitata(barra.Indice(pulsante.cChiave)));
    // Option 0 is active only while an archive in line has a code.
    principale->AttivaOpzione(0, !mDittaInLinea::Codice.isEmpty());
}

void MostraUtente(bool bMostra)
{
    frmMain* principale = frmMain::Caricata();
    QLabel* pannello = principale ? principale->Pannello(QStringLiteral("USER")) : nullptr;
    if (!pannello)
        return;
    // The panel is hidden first, so it stays hidden when bMostra is false or accounts are off.
    pannello->hide();
    if (bMostra && Account().Abilitato()) {
        pannello->setText(QStringLiteral("UTENTE: ") + Account().NomeUtente().trimmed() + QLatin1Char(' '));
        pannello->show();
    }
}

void SalvaSessione()
{
    if (frmMain* principale = frmMain::Caricata()) {
        QORegistry chiave = ChiaveUtente();
        principale->MRUList().Salva(chiave);
    }
}

void AvvisoNonAbilitato()
{
    qoSistema::Messaggio(
        QStringLiteral("Utente non abilitato ad eseguire questa operazione. Contattare l'amministratore !"), 64,
        QStringLiteral("Avviso"));
}

void GestioneAccount()
{
    QOUserAccounts& account = Account();
    MostraUtente(false);
    // The result starts as Chiusa, so a failure thrown by the window never brings up the
    // not-allowed warning.
    QOUserAccounts::EsitoFinestra esito = QOUserAccounts::EsitoFinestra::Chiusa;
    Esegui([&] { esito = account.MostraFinestra(1, frmMain::Caricata()); });
    if (esito == QOUserAccounts::EsitoFinestra::NonConsentita)
        AvvisoNonAbilitato();
    // Each pass handles one change of user inside a session that is still open, and the window may
    // have changed the user again.
    while (!account.SessioneChiusa() && account.UtenteCambiato()) {
        SalvaSessione();
        ChiudiCatalogo();
        mDittaInLinea::Procedure().AggiornaBarraStato();
        MostraUtente(false);
        // A refused login ends the program at once, and the catalogue is not reopened.
        if (!AccessoUtente()) {
            ChiudiProgramma(true);
            return;
        }
        ApriCatalogo();
    }
    MostraUtente(true);
    AbilitaMenuUtente();
}

} // namespace MainModulo
