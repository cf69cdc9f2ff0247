#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <stdexcept>

namespace db {
class Connection;
class Recordset;
}

// The registry of open recordsets, by alias (compared without regard to case), on the connections
// of core/database.h, with the record and transaction steps of every save. User-interface thread only.
namespace qoGestioneTabelle {

// Opens `cSQL` (a Jet SELECT, a table or a stored query) on the connection `cChiave` and registers
// it under `cAlias` (empty: the SQL text itself), at its first row. An alias already registered is
// only made current: its recordset is not run again, so callers close an alias before reusing it.
// When the open fails and `lCrea` is set, the table named after the first " FROM " (or the whole
// text) is created from the structure declarations and the SQL opened again; when that fails too,
// the message box says so. False when nothing is registered (the current alias then unchanged).
// `parametri` fill the "?" places of `cSQL` in order: a typed value, a date or an id enters a query
// as one of them (or quoted by sqlElenco::Letterale), never pasted into the text.
bool ApriTabella(const QString& cChiave, const QString& cSQL, const QString& cAlias = {}, bool lCrea = false,
    const QVariantList& parametri = {});

// Closes the recordset, removes it and empties the current alias. Throws db::Error
// (errc::ItemNotFound) when the alias is not registered.
void ChiudiTabella(const QString& cAlias);

bool TabellaAperta(const QString& cAlias);

// The recordset registered under the alias; valid until the alias is closed. Throws db::Error
// (errc::ItemNotFound) when the alias is not registered.
db::Recordset& colTabelle(const QString& cAlias);

// The alias of the last recordset opened or asked for again; empty after any close.
const QString& cTabellaCorrente();

// The record steps (AddNew; nothing, since a row is edited by assigning its fields; Update) and the
// transaction steps (BeginTrans, CommitTrans, RollbackTrans). An empty argument means the current
// alias or key, and the variable forms write it back into the caller's variable. They throw
// db::Error: an alias or key that is not registered, a refused update, a failed commit.
void NuovoRecordTabella(QString& cAlias);
void NuovoRecordTabella(const QString& cAlias = {});
void ModificaRecordTabella(QString& cAlias);
void ModificaRecordTabella(const QString& cAlias = {});
void AggiornaRecordTabella(QString& cAlias);
void AggiornaRecordTabella(const QString& cAlias = {});
void IniziaTransazione(QString& cChiave);
void IniziaTransazione(const QString& cChiave = {});
void ConfermaTransazione(QString& cChiave);
void ConfermaTransazione(const QString& cChiave = {});
void AnnullaTransazione(QString& cChiave);
void AnnullaTransazione(const QString& cChiave = {});

// Stores `cSQL` as the stored query (view) `cNomeOggetto` of the database file, replacing an object
// of that name; a crosstab becomes a view with one column per pivot value present now. Reports
// nothing: a query that cannot be stored is simply absent. Connections already open on the file
// see it after they are opened again.
void CreaVista(const QString& cPercorsoDb, const QString& cNomeOggetto, const QString& cSQL);

// Drops the table of that name from the database file; reports nothing.
void EliminaTabella(const QString& cPercorsoDb, const QString& cNomeOggetto);

// Closes the alias, when it is registered, on every way out of a scope:
//
//     GuardiaTabella tabella(QStringLiteral("TabIndirizzi"));
//     if (!ApriTabella(QStringLiteral("dbProtocollo"), sql, tabella.alias())) return;
//     ... colTabelle(tabella.alias()) ...
class GuardiaTabella
{
public:
    explicit GuardiaTabella(QString cAlias);
    ~GuardiaTabella();
    GuardiaTabella(const GuardiaTabella&) = delete;
    GuardiaTabella& operator=(const GuardiaTabella&) = delete;

    const QString& alias() const { return m_alias; }

private:
    QString m_alias;
};

// A transaction on a connection key, rolled back on leaving the scope unless Conferma ran. Nested
// guards on one key are nested transactions.
class GuardiaTransazione
{
public:
    explicit GuardiaTransazione(QString cChiave);
    ~GuardiaTransazione();
    GuardiaTransazione(const GuardiaTransazione&) = delete;
    GuardiaTransazione& operator=(const GuardiaTransazione&) = delete;

    void Conferma();

private:
    QString m_chiave;
    bool m_aperta = true;
};

// The stored values of some columns of one row, as a card loaded them. A save compares them with
// the row as it stands inside its write transaction: another value there means that another
// workstation changed the row after the card loaded it. Values compare as the recordset reads them
// (a date as the instant it names, Null apart from the empty text), so a row read twice is equal
// whatever form its values were written in.
class RigaCaricata
{
public:
    RigaCaricata() = default;
    // Nothing loaded yet: equal to no row that holds these columns.
    explicit RigaCaricata(QStringList colonne);
    // The columns `colonne` of the current row of `riga`; nothing loaded when it has no current row.
    // Throws db::Error (errc::ItemNotFound) for a column the recordset does not read.
    RigaCaricata(const db::Recordset& riga, QStringList colonne);

    const QStringList& Colonne() const { return m_colonne; }
    bool operator==(const RigaCaricata&) const = default;

private:
    QStringList m_colonne;
    bool m_caricata = false;
    QVariantList m_valori;
};

// Why a save wrote nothing over a row that another workstation changed after the card loaded it,
// in Italian for the user (it follows the window's own opening, such as "Impossibile salvare i dati:").
inline constexpr const char* kRigaCambiata =
    "nel frattempo un'altra postazione ha modificato questi dati. La scheda conserva quanto digitato: per vedere i "
    "dati attuali chiudere la scheda senza salvare e riaprirla.";

// Thrown by ScriviRecord for a row changed meanwhile; what() is kRigaCambiata.
class RigaCambiata : public std::runtime_error
{
public:
    RigaCambiata() : std::runtime_error(kRigaCambiata) {}
};

// The one write pattern of every save, in a transaction of its own on `cChiave` (nested in the
// caller's, when one is open): opens "SELECT * FROM <cTabella> WHERE ID=?" with `nId` under `cAlias` (with
// the table-creation fallback), starts a new row when `nId` is 0, lets `assegnaCampi` set the
// fields, updates, closes the alias and commits. Returns the row's ID (for a new row, the
// auto-number claimed when the row was started). On any failure the alias is closed, the
// transaction rolled back and the error rethrown (db::Error). Throws std::logic_error when the
// alias is already registered (its rows would not be the ones asked for).
// With `caricata`, the row as a card loaded it: a stored row that no longer holds those values is
// left as it is and RigaCambiata thrown; after the write `caricata` holds the row as written, so
// that the card can be saved again.
int ScriviRecord(const QString& cChiave, const QString& cTabella, int nId, const QString& cAlias,
    const std::function<void(db::Recordset&)>& assegnaCampi, RigaCaricata* caricata = nullptr);

// The structure builder's side of the table-creation fallback: creates the table on the connection
// from the declarations of the database the connection opened, or throws db::Error (for instance
// errc::ItemNotFound for a table that is not declared there). Filled by the structure builder at
// start; while it is empty the fallback fails.
using CreatoreTabella = std::function<void(db::Connection& connessione, const QString& cTabella)>;
void ImpostaCreatoreTabella(CreatoreTabella creatore);

} // namespace qoGestioneTabelle
