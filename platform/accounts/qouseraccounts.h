#pragma once

#include "platform/accounts/archivio_utenti.h"
#include "platform/accounts/diritti.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>

class QWidget;

namespace utenti {

// A refused or failed step of the user accounts; the text is Italian and can be shown as it is.
class ErroreAccount : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace utenti

// The program's user accounts: users, passwords and rights kept in a database of the data folder
// (so every workstation that shares the folder sees the same users), the login, user-management
// and change-password dialogs, and the activity log. One object for the whole program.
//
// Accounts are off until user management switches them on (making the first administrator): while
// off, nobody logs in, the user id is 0 and every right is allowed. Once they are on, no right is
// allowed until a user has logged in; an administrator has every right, any other user the bytes
// stored for him. Failures of the database come out as utenti::ErroreAccount.
//
// Set-up, in this order: the Imposta... members, then Inizializza (again after each accepted login
// and after a change of data folder).
class QOUserAccounts {
public:
    enum class EsitoFinestra {
        Chiusa,       // the dialog ran and has closed
        NonConsentita // user management asked by a user who is not an administrator: nothing shown
    };
    // How the login slows down after failures; by default it waits processing events.
    using Attesa = std::function<void(std::chrono::milliseconds)>;
    // The time of day that refused logins are stored with; by default the system clock.
    using Orologio = std::function<QDateTime()>;

    QOUserAccounts();
    ~QOUserAccounts();
    QOUserAccounts(const QOUserAccounts&) = delete;
    QOUserAccounts& operator=(const QOUserAccounts&) = delete;

    // True when accounts are in use (also before Inizializza has read it, so nothing is allowed
    // by mistake).
    bool Abilitato() const;
    // After a login dialog: it ended with an accepted login.
    bool Confermato() const { return m_confermato; }
    // After a refused login: the dialog may be shown again (false after three refusals in a row).
    bool Riprova() const { return m_riprova; }
    // The logged-in user; id 0 and "Utente" while accounts are off, 0 and "" while nobody is in.
    QString NomeUtente() const;
    int IdUtente() const;
    // One byte per menu position 1 to 254 (at least 254 bytes; see the class comment).
    QByteArray Diritti() const;
    // After user management: the session must log in again (the logged-in user was changed, or
    // accounts were switched on or off). False again after an accepted login or Inizializza.
    bool UtenteCambiato() const { return m_utenteCambiato; }
    // No user session is open (accounts on and nobody logged in).
    bool SessioneChiusa() const { return !m_sessioneAperta; }

    // The database of the users: file name, folder and key (the program's database password).
    void ImpostaNomeDatabase(const QString& nome) { m_nomeDatabase = nome; }
    void ImpostaPercorsoDatabase(const QString& percorso) { m_percorsoDatabase = percorso; }
    void ImpostaChiaveDatabase(const QString& chiave) { m_chiaveDatabase = chiave; }
    // Shown in the dialogs' captions.
    void ImpostaNomeProgramma(const QString& nome) { m_nomeProgramma = nome; }
    void ImpostaDescrizioneProgramma(const QString& descrizione) { m_descrizioneProgramma = descrizione; }
    // The menu commands whose rights user management sets; without UsaMenu it sets none.
    void ImpostaMenu(QList<utenti::VoceMenu> menu) { m_menu = std::move(menu); }
    void ImpostaUsaMenu(bool usaMenu) { m_usaMenu = usaMenu; }
    // Applies the values above: adds the component's tables to the database when missing, reads
    // whether accounts are on and refreshes the logged-in user. A session opened on another
    // database is closed. Throws utenti::ErroreAccount (and then leaves accounts on with no
    // session, so that nothing is allowed).
    void Inizializza();

    // nModo 2: the login dialog (not shown while accounts are off: the login is accepted at once).
    // nModo 1: user management, for an administrator; while accounts are off it offers to switch
    // them on, making the first administrator. Runs modal. Throws utenti::ErroreAccount when the
    // database cannot be read before user management, std::invalid_argument for another mode.
    EsitoFinestra MostraFinestra(int nModo, QWidget* proprietario = nullptr);
    // Logs the current user out (nothing while accounts are off).
    void Disconnetti();
    // Adds a line with the user, the time and `testo` to the activity log while a user is logged
    // in; nothing while accounts are off. Throws utenti::ErroreAccount.
    void RegistraAttivita(const QString& testo, int tipo = 0);
    // The logged-in user changes his password in a dialog; true when it was changed. Shows nothing
    // and returns false while nobody is logged in.
    bool CambiaPassword(QWidget* proprietario = nullptr);

    // What the dialogs do; each throws utenti::ErroreAccount with the reason of a refusal.
    //
    // One login attempt: sets Confermato and Riprova, opens the session when accepted. A refusal
    // waits longer after each failure in a row (Ritardo), counting the user's failures on every
    // workstation. Before the password is checked, the user's stored failures are waited out
    // (Ritardo of the count, from the time of the last one), so that a program closed during the
    // wait and started again, or another workstation, cannot check the next guess sooner.
    bool Accedi(const QString& nome, const QString& password);
    QString MessaggioAccesso() const { return m_messaggioAccesso; }  // why the last login was refused
    QString UltimoNome() const { return m_ultimoNome; }              // the name last tried
    void ModificaPassword(const QString& attuale, const QString& nuova);
    // User management, for the logged-in administrator (checked against the database each time).
    QList<utenti::Utente> ElencoUtenti() const;
    // A new user when `utente.id` is 0 (a password is then required), else an update (an empty
    // `nuovaPassword` keeps the password). Returns the user's id.
    int SalvaUtente(utenti::Utente utente, const QString& nuovaPassword);
    void EliminaUtente(int id);
    // Switches accounts on. Without administrators, `nome` and `password` make the first one;
    // otherwise they must be those of an administrator.
    void AttivaAccount(const QString& nome, const QString& password);
    void DisattivaAccount();

    const QList<utenti::VoceMenu>& Menu() const { return m_menu; }
    bool UsaMenu() const { return m_usaMenu; }
    QString NomeProgramma() const { return m_nomeProgramma; }
    QString DescrizioneProgramma() const { return m_descrizioneProgramma; }
    // The logged-in user, when one is.
    const std::optional<utenti::Utente>& UtenteCollegato() const { return m_utente; }

    void ImpostaAttesa(Attesa attesa);
    void ImpostaOrologio(Orologio orologio);
    // The wait after `falliti` refused logins in a row: none, then 1 s doubling up to 30 s.
    static std::chrono::milliseconds Ritardo(int falliti);

private:
    enum class Stato { Sconosciuto, Spenti, Accesi };

    // Opens the users' database for one operation.
    utenti::ArchivioUtenti apriArchivio() const;
    void impostaStato(bool abilitato);
    void chiudiSessione();
    // The logged-in administrator as stored now; throws when there is none.
    utenti::Utente amministratoreCollegato(utenti::ArchivioUtenti& archivio) const;
    // What is left of the wait that the user's stored failures impose, at most Ritardo of them.
    std::chrono::milliseconds attesaResidua(const std::optional<utenti::Utente>& utente) const;
    // Counts a refused login; gives the wait before answering.
    std::chrono::milliseconds rifiutaAccesso(utenti::ArchivioUtenti& archivio,
                                             const std::optional<utenti::Utente>& utente, const QString& messaggio);

    QString m_nomeDatabase;
    QString m_percorsoDatabase;
    QString m_chiaveDatabase;
    QString m_nomeProgramma;
    QString m_descrizioneProgramma;
    QList<utenti::VoceMenu> m_menu;
    bool m_usaMenu = false;
    QString m_percorsoArchivio;  // the database that Inizializza applied

    Stato m_stato = Stato::Sconosciuto;
    bool m_sessioneAperta = false;
    std::optional<utenti::Utente> m_utente;
    bool m_confermato = false;
    bool m_riprova = false;
    bool m_utenteCambiato = false;
    int m_fallitiDiFila = 0;
    QString m_messaggioAccesso;
    QString m_ultimoNome;
    Attesa m_attesa;
    Orologio m_orologio;
};
