/*
 * Maps every main-menu text key to an entry in a static table and runs it through EseguiOpzione.
 * EseguiOpzione records the key's rights code, refuses a disabled menu item, then finds the entry
 * and either does nothing, shows a modeless window, runs a modal dialog over the main window or
 * calls a routine. An entry that answers false, or an unknown key not starting with "mnu", ends in
 * the "not available" message and the main window enabled again. Beside the dispatcher, the file
 * keeps the screen-size source used to pick small-screen windows, and the single help viewer.
 */
#include "shell/comandi.h"

#include "core/diritti.h"
#include "core/messaggio.h"
#include "core/notetecniche.h"
#include "core/processi.h"
#include "framework/minimize.h"
#include "platform/accounts/qouseraccounts.h"
#include "platform/help/helpviewer.h"
#include "platform/settings/registry.h"
#include "shell/account.h"
#include "shell/barramenu.h"
#include "shell/dittainlinea.h"
#include "shell/frmmain.h"
#include "shell/mainmodulo.h"
#include "shell/menuprincipale.h"
#include "shell/procedureditta.h"
#include "shell/uscita.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QScreen>

#include <stdexcept>

namespace MainModulo {

namespace {

const QString kChiaveProgramma = QStringLiteral("Software/Tavolent/Pelvora");
// Program started when the registry names no calculator of its own.
const QString kCalcolatrice = QStringLiteral("gnome-calculator");

enum class Modo {
    Nulla,     // the key runs nothing
    Finestra,  // the window's default instance, modeless
    Modale,    // a new instance, modal, owned by the main window
    Routine,
};

// A routine answers false when what it needs is not there (a window not registered, an empty
// hook): the key then answers as an unknown one.
using Routine = bool (*)(const QString& cOpzione);

// chiave is compared exactly with the dispatched key. finestra is read only in Finestra and Modale
// modes, and routine only in Routine mode, where it receives the key.
struct Comando {
    const char* chiave;
    Modo modo;
    const char* finestra = nullptr;
    const char* finestraSchermoPiccolo = nullptr;  // in place of `finestra` on a small screen
    Routine routine = nullptr;
};

// The instance is dereferenced without a check, so the main window must exist before any command
// runs.
frmMain& Principale()
{
    return *frmMain::Istanza();
}

// Returns false when the window cannot be created, so the caller shows "not available". A created
// window that is not a QDialog is a logic error.
bool MostraModale(const QString& cNome, QWidget* proprietario)
{
    QPointer<QWidget> finestra = CreaFinestra(cNome);
    if (!finestra)
        return false;
    auto* dialogo = qobject_cast<QDialog*>(finestra.data());
    if (!dialogo) {
        // Deleted before throwing, so the created widget does not outlive the failure.
        delete finestra;
        throw std::logic_error("the modal window " + cNome.toStdString() + " is not a dialog");
    }
    // Delete-on-close is off because deletion happens after exec through the QPointer. The
    // QPointer is null if something else destroyed the window during the modal loop, and deleting
    // null does nothing.
    dialogo->setAttribute(Qt::WA_DeleteOnClose, false);
    dialogo->setParent(proprietario, dialogo->windowFlags() | Qt::Dialog);
    dialogo->exec();
    delete finestra;
    return true;
}

// The update check through its hook: true when the updater has been started.
bool VerificaAggiornamento(bool bBeta)
{
    const auto& verifica = Agganci().VerificaAggiornamento;
    QString cPercorso;
    // An empty hook answers false without being called. cPercorso is only an argument to the hook
    // and is not read afterwards.
    return verifica && verifica(QStringLiteral("Pelvora"), cPercorso, QStringLiteral("ZW"), bBeta);
}

bool ApriDaMRU(const QString& cOpzione)
{
    if (!qoGestioneAccessoMenu::AccessoVoceMenu(CodiceComando(QStringLiteral("Apri")))) {
        AvvisoNonAbilitato();
        // A refused access still answers true, so the warning is not followed by "not available".
        return true;
    }
    // The key's last character picks the list entry: "MRUList3" gives 3.
    const QString voce = Principale().MRUList().Voce(cOpzione.right(1).toInt());
    if (!voce.isEmpty())
        mDittaInLinea::Procedure().ApriArchivioDaMRU(voce);
    return true;
}

bool ChiudiProtocollo(const QString&)
{
    const QString titolo = QStringLiteral("Chiudi protocollo");
    // With no account enabled, confirming closes the in-line archive. Otherwise the whole session
    // ends and a new login is asked for.
    if (!Account().Abilitato()) {
        const QString testo = QStringLiteral("L'archivio ") + mDittaInLinea::Codice + QStringLiteral(" - ")
                              + mDittaInLinea::Descrizione
                              + QStringLiteral(" verrà chiuso. Confermi impostazione su NESSUN ARCHIVIO IN LINEA?");
        if (qoSistema::Messaggio(testo, 65, titolo) == qoSistema::kOK) {
            qoMinimize::ChiudiTutteIcone();
            mDittaInLinea::Procedure().ChiudiArchivio(true, true);
        }
        return true;
    }
    const QString testo = QStringLiteral("La sessione di lavoro verrà chiusa !\r\n\r\n"
                                         "Sarà necessario ridigitare nome utente e password per rientrare !\r\n\r\n"
                                         "Confermi la chiusura della sessione ?");
    if (qoSistema::Messaggio(testo, 65, titolo) != qoSistema::kOK)
        return true;
    // The session is saved and the account disconnected before the archive closes.
    // ChiudiArchivio(false, ...) leaves the in-line settings and the registry as they were.
    SalvaSessione();
    Account().Disconnetti();
    mDittaInLinea::Procedure().ChiudiArchivio(false, true);
    mDittaInLinea::Procedure().AggiornaBarraStato();
    MostraUtente(false);
    // A failed new login closes the program.
    if (!AccessoUtente())
        ChiudiProgramma(true);
    else
        MostraUtente(true);
    return true;
}

bool Esci(const QString&)
{
    ChiudiProgramma();
    return true;
}

bool RipristinoCopia(const QString&)
{
    const auto& ripristino = Agganci().EseguiRipristino;
    if (ripristino)
        ripristino();
    // Whether the hook exists is the answer: an empty hook gives false, so the key reports "not
    // available".
    return bool(ripristino);
}

bool ConfigurazioneRete(const QString&)
{
    const auto& localizza = Agganci().LocalizzaArchivi;
    if (localizza)
        localizza(false);
    return bool(localizza);
}

bool AccountUtenti(const QString&)
{
    GestioneAccount();
    return true;
}

bool CambioPassword(const QString&)
{
    Account().CambiaPassword(&Principale());
    return true;
}

bool NoteTecnicheMaker(const QString&)
{
    mStruttureMDB::CreaNoteTecniche(CartellaProgramma() + QStringLiteral("NoteTecniche/"));
    return true;
}

bool Internet(const QString&)
{
    Principale().ApriSitoInternet();
    return true;
}

bool EMail(const QString&)
{
    Principale().ScriviEMail();
    return true;
}

bool GuidaUtente(const QString&)
{
    MostraArgomentoGuida(kArgomentoCopertina);
    return true;
}

bool Upgrade(const QString&)
{
    MostraArgomentoGuida(QStringLiteral("Upgrade.htm"));
    Guida().ImpostaAttivo(false);
    Guida().ImpostaArgomento({});
    Guida().ImpostaAttivo(true);
    return true;
}

bool Aggiornamento(const QString&)
{
    // lAggiorna is cleared before the warning dialog and read only after it has closed.
    lAggiorna = false;
    // An unregistered warning window answers false, giving "not available".
    if (!MostraModale(QStringLiteral("frmAvvertenzaAggiornamento"), nullptr))
        return false;
    if (lAggiorna) {
        if (const auto& forza = Agganci().ForzaVerifica)
            forza();
        // When the updater has started, the program closes.
        if (VerificaAggiornamento(false))
            ChiudiProgramma(true);
    }
    return true;
}

bool AggiornaBeta(const QString&)
{
    // With no update hook this answers false, so the key reports "not available", whereas
    // Aggiornamento answers true when its checks find nothing.
    if (!Agganci().VerificaAggiornamento)
        return false;
    if (VerificaAggiornamento(true))
        ChiudiProgramma(true);
    return true;
}

// Started with no arguments in the home folder, never through a shell.
bool Calcolatrice(const QString&)
{
    // The registry value is trimmed, so a blank value falls back to kCalcolatrice.
    QString programma = QORegistry(kChiaveProgramma).Valore(QStringLiteral("ProgrammaCalcolatrice")).trimmed();
    if (programma.isEmpty())
        programma = kCalcolatrice;
    if (!qoSistema::AvviaStaccato(programma))
        qoSistema::Messaggio(QStringLiteral("Impossibile avviare la calcolatrice: ") + programma, 48);
    return true;
}

// Searched linearly and the first match wins. On a small screen "Protocollo" opens
// "frmProtocollo800" and "Protocollo800" opens "frmProtocollo": the two keys swap windows.
const Comando kComandi[] = {
    {"MRUList1", Modo::Routine, nullptr, nullptr, ApriDaMRU},
    {"MRUList2", Modo::Routine, nullptr, nullptr, ApriDaMRU},
    {"MRUList3", Modo::Routine, nullptr, nullptr, ApriDaMRU},
    {"MRUList4", Modo::Routine, nullptr, nullptr, ApriDaMRU},
    {"OpzioneMenu", Modo::Nulla},
    {"Nuovo", Modo::Finestra, "frmNuovo"},
    {"Apri", Modo::Finestra, "frmApri"},
    {"ChiudiProtocollo", Modo::Routine, nullptr, nullptr, ChiudiProtocollo},
    {"Elimina", Modo::Finestra, "frmElimina"},
    {"Proprieta", Modo::Finestra, "frmProprieta"},
    {"Configurazione", Modo::Finestra, "frmConfigurazione"},
    {"Indirizzi", Modo::Finestra, "frmIndirizzi"},
    {"GestionePassword", Modo::Finestra, "frmGestionePassword"},
    {"Protocollo", Modo::Finestra, "frmProtocollo", "frmProtocollo800"},
    {"Protocollo800", Modo::Finestra, "frmProtocollo800", "frmProtocollo"},
    {"VerificaSequenza", Modo::Finestra, "frmVerificaSequenza"},
    {"Classificazioni", Modo::Finestra, "frmClassificazioni"},
    {"ChiaviDiRicerca", Modo::Finestra, "frmChiaviDiRicerca"},
    {"DestinatariInterni", Modo::Finestra, "frmDestinatariInterni"},
    {"DescrizioniFrequenti", Modo::Finestra, "frmDescrizioniFrequenti"},
    {"StampaProtocollo", Modo::Finestra, "frmStampaProtocollo"},
    {"Esci", Modo::Routine, nullptr, nullptr, Esci},
    {"CopiaArchiviQo", Modo::Modale, "frmCopiaArchiviQo"},
    {"CopiaDiSicurezza", Modo::Modale, "frmWizardBackup"},
    {"RipristinoCopia", Modo::Routine, nullptr, nullptr, RipristinoCopia},
    {"ConfigurazioneRete", Modo::Routine, nullptr, nullptr, ConfigurazioneRete},
    {"ServizioAssistenza", Modo::Finestra, "frmServizioAssistenza"},
    {"TeleAssistenza", Modo::Finestra, "frmTeleAssistenza"},
    {"ElencoTutorial", Modo::Finestra, "frmElencoTutorial"},
    {"AccountUtenti", Modo::Routine, nullptr, nullptr, AccountUtenti},
    {"CambioPassword", Modo::Routine, nullptr, nullptr, CambioPassword},
    {"NoteTecnicheMaker", Modo::Routine, nullptr, nullptr, NoteTecnicheMaker},
    {"Internet", Modo::Routine, nullptr, nullptr, Internet},
    {"E-Mail", Modo::Routine, nullptr, nullptr, EMail},
    {"Guida", Modo::Routine, nullptr, nullptr, GuidaUtente},
    {"Aggiornamento", Modo::Routine, nullptr, nullptr, Aggiornamento},
    {"AggiornaBeta", Modo::Routine, nullptr, nullptr, AggiornaBeta},
    {"Upgrade", Modo::Routine, nullptr, nullptr, Upgrade},
    {"Informazioni", Modo::Finestra, "frmAbout"},
    {"Calcolatrice", Modo::Routine, nullptr, nullptr, Calcolatrice},
};

const Comando* TrovaComando(const QString& cOpzione)
{
    // The match is exact and case-sensitive.
    for (const Comando& comando : kComandi)
        if (cOpzione == QLatin1String(comando.chiave))
            return &comando;
    return nullptr;
}

bool Esegui(const Comando& comando, const QString& cOpzione)
{
    switch (comando.modo) {
    case Modo::Nulla:
        return true;
    case Modo::Finestra:
        // The small-screen window is used only when the entry has one; otherwise finestra is shown
        // on every screen.
        return MostraFinestra(QString::fromLatin1(SchermoPiccolo() && comando.finestraSchermoPiccolo
                                                      ? comando.finestraSchermoPiccolo
                                                      : comando.finestra));
    case Modo::Modale:
        return MostraModale(QString::fromLatin1(comando.finestra), &Principale());
    case Modo::Routine:
        return comando.routine(cOpzione);
    }
    // Reached only for a modo value outside the enum.
    return false;
}

// Access is checked where the command runs, not only by the disabled menu item: page commands and
// tiles reach the dispatcher too. The item of "Protocollo800" is that of "Protocollo".
bool Rifiutato(const QString& cOpzione)
{
    const BarraMenu& barra = Principale().barMenu();
    const int indice = barra.Indice(cOpzione == u"Protocollo800" ? QStringLiteral("Protocollo") : cOpzione);
    // Only the code's last three digits count. For example, 11110008 % 1000 = 8, which lies in
    // 1..254, so a disabled item with that code is refused. A code ending in 000 never is.
    const long posizione = barra.Codice(indice) % 1000;
    // A key with no item, a position outside 1..254 or an enabled item is not refused.
    if (indice < 0 || posizione < 1 || posizione > 254 || barra.Abilitata(indice))
        return false;
    if (!qoGestioneAccessoMenu::DirittoOperazione(0))
        AvvisoNonAbilitato();
    else
        qoSistema::Messaggio(QStringLiteral("Nessun archivio in linea."), 64, QStringLiteral("Avviso"));
    // The main window is enabled again after the message, as on the "not available" path.
    Principale().setEnabled(true);
    return true;
}

FonteSchermo& Schermo()
{
    // Starts empty, so SchermoPiccolo uses the primary screen until ImpostaSchermo sets a source.
    static FonteSchermo fonte;
    return fonte;
}

} // namespace

void ImpostaSchermo(FonteSchermo fonte) { Schermo() = std::move(fonte); }

bool SchermoPiccolo()
{
    QSize dimensione;
    if (Schermo())
        dimensione = Schermo()();
    else if (const QScreen* schermo = QGuiApplication::primaryScreen())
        dimensione = schermo->size();
    // For example, 800 x 600 and 1024 x 600 are small (600 < 601), while 1024 x 768 is not.
    return dimensione.width() < 801 || dimensione.height() < 601;
}

long CodiceComando(const QString& cOpzione)
{
    // Answered before the bar is searched, because this key's menu item is that of "Protocollo"
    // (see Rifiutato).
    if (cOpzione == u"Protocollo800")
        return 11110008;
    const BarraMenu& barra = Principale().barMenu();
    return barra.Codice(barra.Indice(cOpzione));
}

void EseguiOpzione(const QString& cOpzione, std::uint8_t)
{
    // The rights are recorded before the refusal check, so they are set even for a refused key.
    qoGestioneAccessoMenu::ImpostaDirittiComando(CodiceComando(cOpzione));
    if (Rifiutato(cOpzione))
        return;
    const Comando* comando = TrovaComando(cOpzione);
    if (comando && Esegui(*comando, cOpzione))
        return;
    // An unknown "mnu" key is ignored silently, but a found key whose entry answers false still
    // gets the message.
    if (!comando && cOpzione.startsWith(QLatin1String("mnu")))
        return;
    qoSistema::Messaggio(QStringLiteral("Opzione non disponibile in questa versione!"), 0, cOpzione);
    Principale().setEnabled(true);
}

QOHelpViewer& Guida()
{
    // Parented to qApp. If the viewer is destroyed, the QPointer turns null and the next call
    // creates a new one.
    static QPointer<QOHelpViewer> guida;
    if (!guida)
        guida = new QOHelpViewer(qApp);
    return *guida;
}

void MostraArgomentoGuida(const QString& cArgomento)
{
    QOHelpViewer& guida = Guida();
    // The viewer is switched off around the topic change, then Mostra is asked; a false answer
    // means the page was not found.
    guida.ImpostaAttivo(false);
    guida.ImpostaArgomento(cArgomento);
    guida.ImpostaAttivo(true);
    if (!guida.Mostra())
        qoSistema::Messaggio(QStringLiteral("Pagina della guida non trovata: ") + cArgomento, 48,
                             QStringLiteral("Guida"));
}

} // namespace MainModulo
