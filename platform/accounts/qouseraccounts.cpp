/*
 * Keeps the program's account state in memory over a users' database that each operation opens
 * afresh, with suArchivio turning database failures into ErroreAccount. The state (accounts on or
 * off, the logged-in user, whether a session is open) is set by Inizializza and refreshed whenever
 * an operation rereads the enabled flag through impostaStato. impostaStato raises m_utenteCambiato
 * when that flag flips. Accedi opens the database twice: the first time to wait out the user's
 * stored failures, the second to check the password, and each refusal goes through rifiutaAccesso
 * to get its delay from Ritardo. Administrator operations reread the logged-in user from the
 * database each time through amministratoreCollegato.
 */
#include "platform/accounts/qouseraccounts.h"

#include "platform/accounts/dialogo_accesso.h"
#include "platform/accounts/dialogo_gestione.h"
#include "platform/accounts/password.h"
#include "platform/db/error.h"

#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>

using utenti::ErroreAccount;
using utenti::Utente;

namespace {

// Once rifiutaAccesso has counted this many refusals in a row, m_riprova becomes false: the first
// and second refusals allow a retry, and the third does not.
constexpr int kRifiutiPerSessione = 3;
// Upper bound for Ritardo: a delay that doubles from 1 s reaches 32 s at the sixth failure, so
// from then on it stays at this 30 s.
constexpr auto kRitardoMassimo = std::chrono::milliseconds(30000);
const QString kNomeSenzaAccount = QStringLiteral("Utente");
// The same text is used for an unknown name and for a wrong password, so a refusal does not say
// which of the two failed.
const QString kAccessoRifiutato = QStringLiteral("Nome utente o password non validi.");

// Waits in a local event loop that the single-shot timer quits, so events keep being processed
// during the login delay; a zero or negative duration returns at once.
void attesaConEventi(std::chrono::milliseconds durata)
{
    if (durata.count() <= 0)
        return;
    QEventLoop attesa;
    QTimer::singleShot(durata, &attesa, &QEventLoop::quit);
    attesa.exec();
}

QDateTime adesso()
{
    return QDateTime::currentDateTime();
}

// Runs database work, turning the layer's failures into a message the dialogs can show.
template <typename Lavoro>
auto suArchivio(Lavoro lavoro) -> decltype(lavoro())
{
    try {
        return lavoro();
    } catch (const db::Error& errore) {
        // Only db::Error is translated, so an ErroreAccount thrown by richiedi inside the work
        // passes through unchanged with its own message.
        throw ErroreAccount(std::string("Archivio degli utenti non accessibile: ") + errore.what());
    }
}

// Turns each precondition into a single line that throws the given text as an ErroreAccount.
void richiedi(bool condizione, const QString& messaggio)
{
    if (!condizione)
        throw ErroreAccount(messaggio.toStdString());
}

} // namespace

// m_stato starts as Sconosciuto, and Abilitato counts that as on, so nothing is allowed before
// Inizializza has read the database.
QOUserAccounts::QOUserAccounts() : m_attesa(attesaConEventi), m_orologio(adesso) {}

QOUserAccounts::~QOUserAccounts() = default;

bool QOUserAccounts::Abilitato() const
{
    return m_stato != Stato::Spenti;
}

QString QOUserAccounts::NomeUtente() const
{
    if (!Abilitato())
        return kNomeSenzaAccount;
    return m_utente ? m_utente->nome : QString();
}

int QOUserAccounts::IdUtente() const
{
    return Abilitato() && m_utente ? m_utente->id : 0;
}

QByteArray QOUserAccounts::Diritti() const
{
    // Accounts that are off, or an administrator, give every right without reading stored bytes;
    // with accounts on and nobody logged in, no right is given.
    if (!Abilitato() || (m_utente && m_utente->amministratore))
        return utenti::TuttiIDiritti();
    return m_utente ? utenti::CompletaDiritti(m_utente->diritti) : utenti::NessunDiritto();
}

utenti::ArchivioUtenti QOUserAccounts::apriArchivio() const
{
    // Until Inizializza has set m_percorsoArchivio, every database operation throws this refusal.
    richiedi(!m_percorsoArchivio.isEmpty(), "Archivio degli utenti non impostato.");
    return utenti::ArchivioUtenti(m_percorsoArchivio, m_chiaveDatabase);
}

void QOUserAccounts::impostaStato(bool abilitato)
{
    const Stato stato = abilitato ? Stato::Accesi : Stato::Spenti;
    // The first reading after Sconosciuto never counts as a change; after that, a flip between on
    // and off tells the caller that the session must log in again.
    if (m_stato != Stato::Sconosciuto && m_stato != stato)
        m_utenteCambiato = true;
    m_stato = stato;
}

void QOUserAccounts::chiudiSessione()
{
    m_utente.reset();
    // While accounts are off, the session counts as open even without a user, so SessioneChiusa
    // stays false.
    m_sessioneAperta = !Abilitato();
}

void QOUserAccounts::Inizializza()
{
    // If the path differs from the one applied last time, the user is dropped, so that an id from
    // the old database is not looked up in the new one.
    const QString percorso = QDir(m_percorsoDatabase).filePath(m_nomeDatabase);
    if (percorso != m_percorsoArchivio)
        m_utente.reset();
    m_percorsoArchivio = percorso;
    try {
        suArchivio([&] {
            auto archivio = apriArchivio();
            archivio.predisponi();
            // The state is set directly rather than through impostaStato, so Inizializza never
            // raises m_utenteCambiato; it clears it at the end instead.
            m_stato = archivio.abilitato() ? Stato::Accesi : Stato::Spenti;
            // The user is reloaded by id so that changes to the stored record take effect; if the
            // id no longer exists, the empty result closes the session below.
            if (m_utente && Abilitato())
                m_utente = archivio.perId(m_utente->id);
        });
    } catch (const ErroreAccount&) {
        // The state is forced on before chiudiSessione, because chiudiSessione reads Abilitato:
        // the session ends up closed with no user, and Diritti then gives NessunDiritto.
        m_stato = Stato::Accesi;
        chiudiSessione();
        throw;
    }
    if (!Abilitato())
        m_utente.reset();
    // With accounts off, the session is open with no user; with accounts on, it stays open only
    // when the reload above found the user.
    m_sessioneAperta = !Abilitato() || m_utente.has_value();
    m_utenteCambiato = false;
}

QOUserAccounts::EsitoFinestra QOUserAccounts::MostraFinestra(int nModo, QWidget* proprietario)
{
    switch (nModo) {
    case 2:
        // Cleared first, so that Confermato and Riprova report only this run of the dialog.
        m_confermato = false;
        m_riprova = false;
        if (!Abilitato()) {
            m_confermato = m_sessioneAperta = true;
            return EsitoFinestra::Chiusa;
        }
        utenti::DialogoAccesso(*this, proprietario).exec();
        return EsitoFinestra::Chiusa;
    case 1:
        // The enabled flag is reread before user management, so a switch made on another
        // workstation that shares the folder is seen here too.
        impostaStato(suArchivio([&] { return apriArchivio().abilitato(); }));
        // Management is allowed while accounts are off (to switch them on) or for a logged-in
        // administrator as held in memory; each management operation checks again against the
        // database.
        if (Abilitato() && !(m_sessioneAperta && m_utente && m_utente->amministratore))
            return EsitoFinestra::NonConsentita;
        utenti::DialogoGestione(*this, proprietario).exec();
        return EsitoFinestra::Chiusa;
    default:
        throw std::invalid_argument("QOUserAccounts::MostraFinestra: modo " + std::to_string(nModo));
    }
}

void QOUserAccounts::Disconnetti()
{
    // After this, Confermato reads false until the next accepted login; with accounts off,
    // chiudiSessione leaves the session open.
    m_confermato = false;
    chiudiSessione();
}

void QOUserAccounts::RegistraAttivita(const QString& testo, int tipo)
{
    // The time is taken from the system clock directly, not from m_orologio; the database is
    // opened only for this one write.
    if (!Abilitato() || !m_sessioneAperta || !m_utente)
        return;
    suArchivio([&] {
        apriArchivio().registraAttivita(m_utente->id, m_utente->nome, QDateTime::currentDateTime(), testo, tipo);
    });
}

bool QOUserAccounts::CambiaPassword(QWidget* proprietario)
{
    if (!Abilitato() || !m_sessioneAperta || !m_utente)
        return false;
    return utenti::DialogoCambioPassword(*this, proprietario).exec() == QDialog::Accepted;
}

bool QOUserAccounts::Accedi(const QString& nome, const QString& password)
{
    m_confermato = false;
    m_riprova = false;
    // The name is trimmed before the lookup and kept as trimmed for UltimoNome, so spaces around
    // it do not make the lookup fail.
    m_ultimoNome = nome.trimmed();
    // Any open session is closed first, so a refused attempt leaves nobody logged in.
    chiudiSessione();
    // The first opening only reads the user's stored failures to work out the wait that is left;
    // with accounts off there is no wait.
    const auto residua = suArchivio([&] {
        auto archivio = apriArchivio();
        return archivio.abilitato() ? attesaResidua(archivio.perNome(m_ultimoNome)) : std::chrono::milliseconds(0);
    });
    if (residua.count() > 0)
        m_attesa(residua);  // with the database closed
    std::chrono::milliseconds attesa{0};
    const bool accettato = suArchivio([&] {
        auto archivio = apriArchivio();
        // The flag is reread after the wait; if accounts are off by now, the login is accepted
        // with no user.
        impostaStato(archivio.abilitato());
        if (!Abilitato()) {
            chiudiSessione();
            m_confermato = true;
            return true;
        }
        const auto utente = archivio.perNome(m_ultimoNome);
        // For an unknown name, the comma expression runs VerificaFittizia on the password and then
        // gives false, so an unknown name is always refused.
        const bool valida = utente ? utenti::VerificaPassword(password, utente->impronta)
                                   : (utenti::VerificaFittizia(password), false);
        if (!valida) {
            // The wait returned here is only stored; it is carried out after this opening of the
            // database has ended.
            attesa = rifiutaAccesso(archivio, utente, kAccessoRifiutato);
            return false;
        }
        // The stored count is written only when it is not zero, so a login after no failures
        // writes nothing.
        if (utente->tentativiFalliti > 0)
            archivio.azzeraTentativi(utente->id);
        m_utente = utente;
        m_sessioneAperta = true;
        m_confermato = true;
        m_utenteCambiato = false;
        // An accepted login restarts the refusal streak of this session, so Riprova allows three
        // attempts again.
        m_fallitiDiFila = 0;
        m_messaggioAccesso.clear();
        return true;
    });
    if (!accettato)
        m_attesa(attesa);  // with the database closed
    return accettato;
}

std::chrono::milliseconds QOUserAccounts::attesaResidua(const std::optional<Utente>& utente) const
{
    // Without a stored failure, or without a valid time for the last one, there is nothing to
    // wait.
    if (!utente || utente->tentativiFalliti <= 0 || !utente->ultimoTentativo.isValid())
        return std::chrono::milliseconds(0);
    const auto ritardo = Ritardo(utente->tentativiFalliti);
    // Example: 3 stored failures give a delay of 4 s; if the last one was 1.5 s ago, 2.5 s are
    // left. If the stored time is 10 s ahead, ritardo minus trascorsi gives 14 s, which the clamp
    // brings down to 4 s.
    const auto trascorsi = std::chrono::milliseconds(utente->ultimoTentativo.msecsTo(m_orologio()));
    // A clock of another workstation that runs behind never makes the wait longer than the delay.
    return std::clamp(ritardo - trascorsi, std::chrono::milliseconds(0), ritardo);
}

std::chrono::milliseconds QOUserAccounts::rifiutaAccesso(utenti::ArchivioUtenti& archivio,
                                                         const std::optional<Utente>& utente, const QString& messaggio)
{
    // A refusal is counted in memory and, for a known user, in the database, and the larger count
    // sets the delay. For example, 2 refusals here against 4 in the database give falliti 4, which
    // is 8 s.
    ++m_fallitiDiFila;
    const int falliti = utente ? std::max(m_fallitiDiFila, archivio.contaTentativoFallito(utente->id, m_orologio())) : m_fallitiDiFila;
    m_riprova = m_fallitiDiFila < kRifiutiPerSessione;
    m_messaggioAccesso = messaggio;
    return Ritardo(falliti);
}

void QOUserAccounts::ModificaPassword(const QString& attuale, const QString& nuova)
{
    richiedi(Abilitato() && m_sessioneAperta && m_utente, "Nessun utente collegato.");
    // The rule check on the new password runs before the database is opened, but its refusal is
    // raised only after the current password has been verified, so a wrong current password is
    // reported first.
    const QString motivo = utenti::ControllaNuovaPassword(nuova);
    suArchivio([&] {
        auto archivio = apriArchivio();
        // The user is reread by id rather than taken from m_utente, so the hash checked is the
        // stored one, and a user deleted elsewhere is refused.
        auto utente = archivio.perId(m_utente->id);
        richiedi(utente.has_value(), "L'utente collegato non esiste più.");
        richiedi(utenti::VerificaPassword(attuale, utente->impronta), "La password attuale non è corretta.");
        richiedi(motivo.isEmpty(), motivo);
        utente->impronta = utenti::ImprontaPassword(nuova);
        archivio.aggiorna(*utente);
    });
}

Utente QOUserAccounts::amministratoreCollegato(utenti::ArchivioUtenti& archivio) const
{
    const QString rifiuto = "Utente non abilitato ad eseguire questa operazione. Contattare l'amministratore !";
    richiedi(Abilitato() && m_sessioneAperta && m_utente, rifiuto);
    // The session in memory is only a first check: the administrator flag comes from the stored
    // record, so a demotion made elsewhere takes effect at once.
    const auto utente = archivio.perId(m_utente->id);
    richiedi(utente && utente->amministratore, rifiuto);
    return *utente;
}

QList<Utente> QOUserAccounts::ElencoUtenti() const
{
    return suArchivio([&] {
        auto archivio = apriArchivio();
        // Called only for its check, which throws when there is no administrator; the returned
        // user is not used.
        amministratoreCollegato(archivio);
        return archivio.elenco();
    });
}

int QOUserAccounts::SalvaUtente(Utente utente, const QString& nuovaPassword)
{
    // The name and password checks run before the database is opened, so bad input throws without
    // touching it.
    utente.nome = utente.nome.trimmed();
    richiedi(!utente.nome.isEmpty(), "Indicare il nome dell'utente.");
    richiedi(utente.nome.size() <= utenti::kLunghezzaNome, "Il nome dell'utente può avere al massimo 50 caratteri.");
    richiedi(!utente.nome.contains(QChar(u'\0')), "Il nome dell'utente contiene un carattere non ammesso.");
    // A hash is made for every new user, so an empty password must pass ControllaNuovaPassword;
    // for an existing user, one is made only when a new password is given, and otherwise impronta
    // is left empty.
    const bool nuovaImpronta = utente.id == 0 || !nuovaPassword.isEmpty();
    const QString motivo = nuovaImpronta ? utenti::ControllaNuovaPassword(nuovaPassword) : QString();
    richiedi(motivo.isEmpty(), motivo);
    utente.diritti = utenti::CompletaDiritti(utente.diritti);
    return suArchivio([&] {
        auto archivio = apriArchivio();
        const Utente amministratore = amministratoreCollegato(archivio);
        utente.impronta = nuovaImpronta ? utenti::ImprontaPassword(nuovaPassword) : QString();
        try {
            if (utente.id == 0)
                return archivio.aggiungi(utente);
            const auto prima = archivio.perId(utente.id);
            richiedi(prima.has_value(), "L'utente non esiste più.");
            // Removing the administrator flag passes only while amministratori() counts more than
            // one; keeping or granting the flag, or editing a non-administrator, always passes.
            richiedi(utente.amministratore || !prima->amministratore || archivio.amministratori() > 1,
                     "Deve restare almeno un amministratore.");
            archivio.aggiorna(utente);
            // When the administrator edits his own record, a new name or administrator flag means
            // the session must log in again; a change of rights alone does not.
            if (utente.id == amministratore.id &&
                (utente.nome != prima->nome || utente.amministratore != prima->amministratore))
                m_utenteCambiato = true;
            return utente.id;
        } catch (const db::Error& errore) {
            // A unique-key violation means the name is already taken; other database errors are
            // rethrown, and suArchivio wraps them.
            richiedi(errore.number() != db::errc::UniqueViolation, "Esiste già un utente con questo nome.");
            throw;
        } catch (const std::range_error&) {
            // A range_error from aggiungi is reported as the limit on the number of users.
            throw ErroreAccount("Raggiunto il numero massimo di utenti.");
        }
    });
}

void QOUserAccounts::EliminaUtente(int id)
{
    suArchivio([&] {
        auto archivio = apriArchivio();
        // An administrator cannot delete his own logged-in record; any other id goes to elimina.
        richiedi(amministratoreCollegato(archivio).id != id, "Non è possibile eliminare l'utente collegato.");
        archivio.elimina(id);
    });
}

void QOUserAccounts::AttivaAccount(const QString& nome, const QString& password)
{
    const QString amministratore = nome.trimmed();
    // Set only when the administrator's login is refused, so the wait and the throw happen after
    // the database has been closed.
    std::optional<std::chrono::milliseconds> rifiutato;
    suArchivio([&] {
        auto archivio = apriArchivio();
        impostaStato(archivio.abilitato());
        richiedi(!Abilitato(), "Gli account utenti sono già attivi.");
        richiedi(!amministratore.isEmpty(), "Indicare il nome dell'amministratore.");
        // With no administrator yet, the given name and password create the first one with every
        // right, and no existing account is checked.
        if (archivio.amministratori() == 0) {
            const QString motivo = utenti::ControllaNuovaPassword(password);
            richiedi(motivo.isEmpty(), motivo);
            archivio.aggiungi({0, amministratore, utenti::ImprontaPassword(password), true, utenti::TuttiIDiritti(), 0, {}});
        } else {
            const auto utente = archivio.perNome(amministratore);
            if (!utente || !utente->amministratore || !utenti::VerificaPassword(password, utente->impronta)) {
                // A refusal here counts like a refused login, with the same growing delay and the
                // same streak toward Riprova.
                rifiutato = rifiutaAccesso(archivio, utente, "Nome o password dell'amministratore non validi.");
                return;
            }
        }
        archivio.impostaAbilitato(true);
    });
    if (rifiutato) {
        m_attesa(*rifiutato);
        throw ErroreAccount(m_messaggioAccesso.toStdString());
    }
    // Reached only after the database write succeeded; nobody is logged in yet, so the caller must
    // show the login.
    impostaStato(true);
    m_utenteCambiato = true;
}

void QOUserAccounts::DisattivaAccount()
{
    suArchivio([&] {
        auto archivio = apriArchivio();
        // Only the logged-in administrator, checked against the database, can switch accounts off.
        amministratoreCollegato(archivio);
        archivio.impostaAbilitato(false);
    });
    impostaStato(false);
    m_utenteCambiato = true;
}

void QOUserAccounts::ImpostaAttesa(Attesa attesa)
{
    // An empty function brings back the default, so m_attesa is never empty when Accedi calls it.
    m_attesa = attesa ? std::move(attesa) : Attesa(attesaConEventi);
}

void QOUserAccounts::ImpostaOrologio(Orologio orologio)
{
    m_orologio = orologio ? std::move(orologio) : Orologio(adesso);
}

std::chrono::milliseconds QOUserAccounts::Ritardo(int falliti)
{
    if (falliti <= 0)
        return std::chrono::milliseconds(0);
    // Example: 1 failure gives 1 s, 2 give 2 s, 3 give 4 s, and 6 give 32 s, cut to 30 s. The
    // exponent stops at 5, so large counts cannot overflow the shift.
    const auto ritardo = std::chrono::milliseconds(1000) * (1LL << std::min(falliti - 1, 5));
    return std::min<std::chrono::milliseconds>(ritardo, kRitardoMassimo);
}
