#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include "platform/db/connection.h"

#include <optional>

namespace utenti {

// A program user as stored.
struct Utente {
    int id = 0;          // 1 to 99999
    QString nome;
    QString impronta;    // the password hash (password.h)
    bool amministratore = false;
    QByteArray diritti;  // one byte per menu position
    int tentativiFalliti = 0;
    QDateTime ultimoTentativo;  // when the last refused login was counted; invalid: never
};

inline constexpr int kLunghezzaNome = 50;
inline constexpr int kMassimoIdUtente = 99999;

// The users, the on/off switch and the activity log, in tables of one database file that every
// workstation of the data folder shares. An object holds the file open for one piece of work:
// the program compacts and replaces that file, so nothing may keep it open for long. Every call
// throws db::Error when the file cannot be read or written.
class ArchivioUtenti {
public:
    // Opens the existing file.
    ArchivioUtenti(const QString& percorsoFile, const QString& chiave);

    // Adds the tables, and the fields of the users' table, that the file lacks.
    void predisponi();

    bool abilitato();
    void impostaAbilitato(bool abilitato);

    std::optional<Utente> perNome(const QString& nome);  // without regard to case; none for a name with NUL
    std::optional<Utente> perId(int id);
    QList<Utente> elenco();  // by name
    int amministratori();

    // Stores a new user under the next free id and returns it; db::Error with errc::UniqueViolation
    // when the name is taken, std::range_error when every id is used.
    int aggiungi(const Utente& utente);
    // Name, administrator flag and rights of `utente.id`; the hash too when `utente.impronta` is
    // not empty.
    void aggiorna(const Utente& utente);
    void elimina(int id);

    // Counts one more failed login of the user at `quando` and returns the count.
    int contaTentativoFallito(int id, const QDateTime& quando);
    void azzeraTentativi(int id);

    void registraAttivita(int idUtente, const QString& nomeUtente, const QDateTime& quando, const QString& testo,
                          int tipo);

private:
    QList<Utente> leggi(const QString& condizione);

    db::Connection m_connessione;
};

} // namespace utenti
