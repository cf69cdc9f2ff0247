/*
 * Runs the program's exit. ChiudiProgramma asks every window implementing ConsensoUscita, runs the
 * main window's close steps, closes the windows in order and leaves the event loop. The flag
 * g_uscitaInCorso marks the window-closing phase, blocks a second call during it and is what
 * UscitaInCorso reports. lChiusura is set at the start and cleared on each early return.
 */
#include "shell/uscita.h"

#include "core/sistema.h"
#include "framework/finestre.h"
#include "platform/accounts/qouseraccounts.h"
#include "platform/settings/registry.h"
#include "shell/account.h"
#include "shell/frmmain.h"
#include "shell/mainmodulo.h"

#include <QApplication>
#include <QList>
#include <QPointer>

namespace MainModulo {

namespace {

// True only while the close loop of ChiudiProgramma runs.
bool g_uscitaInCorso = false;

// Main window first, then the task-panel windows in load order, then the other visible windows.
QList<QPointer<QWidget>> OrdineChiusura(frmMain* principale)
{
    QList<QPointer<QWidget>> ordine;
    // A window found in more than one source keeps its first place.
    const auto aggiungi = [&ordine](QWidget* finestra) {
        if (finestra && !ordine.contains(finestra))
            ordine.append(finestra);
    };
    aggiungi(principale);
    for (QWidget* finestra : finestre::Caricate())
        aggiungi(finestra);
    for (QWidget* finestra : QApplication::topLevelWidgets())
        if (finestra->isVisible())
            aggiungi(finestra);
    return ordine;
}

bool UscitaConsentita()
{
    // The first window that refuses stops the search, and later windows are not asked. Hidden
    // top-level windows are asked too.
    for (QWidget* finestra : QApplication::topLevelWidgets()) {
        auto* consenso = dynamic_cast<ConsensoUscita*>(finestra);
        if (consenso && !consenso->ConsentiUscita())
            return false;
    }
    return true;
}

} // namespace

bool UscitaInCorso() { return g_uscitaInCorso; }

bool ChiusuraFinestraPrincipale(bool lForzata)
{
    const auto& promemoria = Agganci().PromemoriaCopiaArchivi;
    // A reminder that returns true stops the close.
    if (!lForzata && promemoria && promemoria())
        return false;
    SalvaSessione();
    QOUserAccounts& account = Account();
    // The logout runs only when accounts are enabled and the session is still open.
    if (account.Abilitato() && !account.SessioneChiusa())
        account.Disconnetti();
    if (frmMain* principale = frmMain::Caricata()) {
        QORegistry chiave(QStringLiteral("Software/Tavolent/Pelvora"));
        principale->MRUList().Salva(chiave);
    }
    return true;
}

void ChiudiProgramma(bool lForzata)
{
    // Close events raised by the loop below may call this again; those calls return here.
    if (g_uscitaInCorso)
        return;
    lChiusura = true;
    // Held by QPointer because the main window may be destroyed by the closes below.
    const QPointer<frmMain> principale = frmMain::Caricata();
    if (!lForzata && !UscitaConsentita()) {
        lChiusura = false;
        if (principale)
            principale->setEnabled(true);
        return;
    }
    if (!ChiusuraFinestraPrincipale(lForzata)) {
        lChiusura = false;
        return;
    }
    // Set before the closes so that the main window accepts its own close.
    g_uscitaInCorso = true;
    for (const QPointer<QWidget>& finestra : OrdineChiusura(principale)) {
        // A window that refuses its close now (an exit it did not object to) goes all the same.
        if (finestra && !finestra->close() && finestra)
            finestra->hide();
    }
    g_uscitaInCorso = false;
    // Recorded only after every window has been handled, then the event loop is left with code 0.
    qoVersioni::ScriviChiusuraRegolare(true);
    QCoreApplication::exit(0);
}

} // namespace MainModulo
