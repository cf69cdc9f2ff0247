/*
 * Keeps the user accounts, their activity log and one enabled flag in three database tables
 * reached through one db::Connection. predisponi creates whichever tables are missing and adds the
 * field UltimoTentativo to older Utenti tables. All reads of users go through leggi, which appends
 * a WHERE or ORDER BY tail to one SELECT and turns each row into a Utente with letto. Writes pass
 * their values as parameters, and the methods that run more than one statement do so inside a
 * db::Transaction that is committed only at their end.
 */
#include "platform/accounts/archivio_utenti.h"

#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/schema.h"

#include <algorithm>
#include <stdexcept>

namespace utenti {

namespace {

using db::FieldType;

// Added after the first release: older files get it when they are prepared.
db::FieldDef campoUltimoTentativo()
{
    // The same definition serves both new tables and the field added to older ones by predisponi,
    // so the two cannot differ.
    return {"UltimoTentativo", FieldType::Date, 0, false, true, false, {}, "Ultimo accesso rifiutato"};
}

db::TableDef tabellaUtenti()
{
    // NomeUtente takes kLunghezzaNome here and in UtentiAttivita, so any name stored in Utenti
    // fits in the log.
    return {"Utenti",
            {
                {"IdUtente", FieldType::Long, 0, true, true, false, {}, "Numero dell'utente"},
                {"NomeUtente", FieldType::Text, kLunghezzaNome, true, false, false, {}, "Nome dell'utente"},
                {"Impronta", FieldType::Text, 255, true, false, false, {}, "Impronta della password"},
                {"Amministratore", FieldType::Boolean, 0, false, true, false, false, "Gestisce gli utenti"},
                {"Diritti", FieldType::Binary, 0, false, true, false, {}, "Un byte per voce di menu"},
                {"TentativiFalliti", FieldType::Long, 0, false, true, false, 0, "Accessi rifiutati di fila"},
                campoUltimoTentativo(),
            },
            {{"idxIdUtente", {"IdUtente"}, true, true}, {"idxNomeUtente", {"NomeUtente"}, false, true}}};
}

db::TableDef tabellaAttivita()
{
    return {"UtentiAttivita",
            {
                {"ID", FieldType::Long, 0, false, true, true, {}, {}},
                {"DataOra", FieldType::Date, 0, true, true, false, {}, "Data e ora"},
                {"IdUtente", FieldType::Long, 0, false, true, false, {}, "Numero dell'utente"},
                {"NomeUtente", FieldType::Text, kLunghezzaNome, false, true, false, {}, "Nome dell'utente"},
                {"Tipo", FieldType::Long, 0, false, true, false, 0, "Tipo di attività"},
                {"Attivita", FieldType::Memo, 0, false, true, false, {}, "Attività"},
            },
            {{"idxID", {"ID"}, true, true}}};
}

db::TableDef tabellaOpzioni()
{
    // The table is expected to hold a single row, which abilitato reads and impostaAbilitato
    // writes.
    return {"UtentiOpzioni", {{"Abilitato", FieldType::Boolean, 0, false, true, false, false, "Account in uso"}}, {}};
}

// A text as an SQL literal: the layer reads it as a value, never as SQL.
QString letterale(const QString& testo)
{
    // Each quote is doubled inside the quotes, so l'utente becomes 'l''utente'.
    return '\'' + QString(testo).replace('\'', QLatin1String("''")) + '\'';
}

Utente letto(const db::Recordset& riga)
{
    // Fields are read by name, so leggi must select every column that is read here,
    // UltimoTentativo included.
    return {riga.value("IdUtente").toInt(),         riga.value("NomeUtente").toString(),
            riga.value("Impronta").toString(),      riga.value("Amministratore").toBool(),
            riga.value("Diritti").toByteArray(),    riga.value("TentativiFalliti").toInt(),
            riga.value("UltimoTentativo").toDateTime()};
}

std::optional<Utente> primo(const QList<Utente>& utenti)
{
    // Only the first row counts, whatever order the query gave the others.
    return utenti.isEmpty() ? std::nullopt : std::optional<Utente>(utenti.front());
}

} // namespace

ArchivioUtenti::ArchivioUtenti(const QString& percorsoFile, const QString& chiave)
    : m_connessione(db::Connection::open(percorsoFile, chiave))
{
}

QList<Utente> ArchivioUtenti::leggi(const QString& condizione)
{
    // The condition follows the table name directly, so every caller starts it with a space.
    auto righe = db::Recordset::open(m_connessione, "SELECT * FROM Utenti" + condizione);
    QList<Utente> utenti;
    for (; !righe.isEOF(); righe.moveNext())
        utenti.append(letto(righe));
    return utenti;
}

void ArchivioUtenti::predisponi()
{
    db::Schema schema(m_connessione);
    // Tables that already exist are left untouched; only Utenti may gain a field below.
    for (const db::TableDef& tabella : {tabellaUtenti(), tabellaAttivita(), tabellaOpzioni()})
        if (!schema.table(tabella.name))
            schema.createTable(tabella);
    const auto utenti = schema.table("Utenti");
    const db::FieldDef ultimo = campoUltimoTentativo();
    // Field names are compared without regard to case.
    if (std::none_of(utenti->fields.cbegin(), utenti->fields.cend(),
                     [&](const db::FieldDef& campo) { return campo.name.compare(ultimo.name, Qt::CaseInsensitive) == 0; }))
        schema.addField("Utenti", ultimo);
}

bool ArchivioUtenti::abilitato()
{
    auto riga = db::Recordset::open(m_connessione, "SELECT Abilitato FROM UtentiOpzioni");
    // An empty table reads as disabled, so a file that was never set reports false.
    return !riga.isEOF() && riga.value(0).toBool();
}

void ArchivioUtenti::impostaAbilitato(bool abilitato)
{
    db::Transaction transazione(m_connessione);
    // An UPDATE that changes no rows means the table is still empty, so the flag is inserted
    // instead, with both steps inside one transaction.
    if (m_connessione.execute("UPDATE UtentiOpzioni SET Abilitato = ?", {abilitato}) == 0)
        m_connessione.execute("INSERT INTO UtentiOpzioni (Abilitato) VALUES (?)", {abilitato});
    transazione.commit();
}

std::optional<Utente> ArchivioUtenti::perNome(const QString& nome)
{
    // A name holding a NUL character finds no user, and no query is run for it.
    if (nome.contains(QChar(u'\0')))
        return std::nullopt;
    return primo(leggi(" WHERE NomeUtente = " + letterale(nome)));
}

std::optional<Utente> ArchivioUtenti::perId(int id)
{
    // The id is a number, so it is written into the SQL text directly without quoting.
    return primo(leggi(" WHERE IdUtente = " + QString::number(id)));
}

QList<Utente> ArchivioUtenti::elenco()
{
    return leggi(" ORDER BY NomeUtente");
}

int ArchivioUtenti::amministratori()
{
    auto riga = db::Recordset::open(m_connessione, "SELECT Count(*) FROM Utenti WHERE Amministratore = True");
    return riga.value(0).toInt();
}

int ArchivioUtenti::aggiungi(const Utente& utente)
{
    db::Transaction transazione(m_connessione);  // claims the write lock before reading the highest id
    auto massimo = db::Recordset::open(m_connessione, "SELECT Max(IdUtente) FROM Utenti");
    // The new id is one more than the highest: with 41 as the highest, the user gets 42.
    const int id = massimo.value(0).toInt() + 1;
    massimo.close();
    // The limit is checked before anything is written, and the transaction is left uncommitted.
    if (id > kMassimoIdUtente)
        throw std::range_error("numero massimo di utenti raggiunto");
    // A new user starts with no failed attempts, and UltimoTentativo is not set.
    m_connessione.execute("INSERT INTO Utenti (IdUtente, NomeUtente, Impronta, Amministratore, Diritti,"
                        " TentativiFalliti) VALUES (?, ?, ?, ?, ?, 0)",
                        {id, utente.nome, utente.impronta, utente.amministratore, utente.diritti});
    transazione.commit();
    return id;
}

void ArchivioUtenti::aggiorna(const Utente& utente)
{
    db::Transaction transazione(m_connessione);
    m_connessione.execute("UPDATE Utenti SET NomeUtente = ?, Amministratore = ?, Diritti = ? WHERE IdUtente = ?",
                        {utente.nome, utente.amministratore, utente.diritti, utente.id});
    // An empty impronta keeps the stored hash, so the name and rights can change without a new
    // password.
    if (!utente.impronta.isEmpty())
        m_connessione.execute("UPDATE Utenti SET Impronta = ? WHERE IdUtente = ?", {utente.impronta, utente.id});
    transazione.commit();
}

void ArchivioUtenti::elimina(int id)
{
    // Only the row in Utenti is deleted; the user's entries in UtentiAttivita stay.
    m_connessione.execute("DELETE * FROM Utenti WHERE IdUtente = ?", {id});
}

int ArchivioUtenti::contaTentativoFallito(int id, const QDateTime& quando)
{
    db::Transaction transazione(m_connessione);
    // The count is raised in SQL and read back in the same transaction, so the value returned
    // includes this attempt; for an id with no row nothing changes and 0 is returned.
    m_connessione.execute("UPDATE Utenti SET TentativiFalliti = TentativiFalliti + 1, UltimoTentativo = ?"
                          " WHERE IdUtente = ?",
                          {quando, id});
    auto riga = db::Recordset::open(m_connessione, "SELECT TentativiFalliti FROM Utenti WHERE IdUtente = " +
                                                     QString::number(id));
    const int tentativi = riga.isEOF() ? 0 : riga.value(0).toInt();
    riga.close();
    transazione.commit();
    return tentativi;
}

void ArchivioUtenti::azzeraTentativi(int id)
{
    // Sets the count back to zero and leaves UltimoTentativo as it was.
    m_connessione.execute("UPDATE Utenti SET TentativiFalliti = 0 WHERE IdUtente = ?", {id});
}

void ArchivioUtenti::registraAttivita(int idUtente, const QString& nomeUtente, const QDateTime& quando,
                                      const QString& testo, int tipo)
{
    // The name is stored as the caller passes it, next to the id, and is not looked up in Utenti.
    m_connessione.execute("INSERT INTO UtentiAttivita (DataOra, IdUtente, NomeUtente, Tipo, Attivita)"
                        " VALUES (?, ?, ?, ?, ?)",
                        {quando, idUtente, nomeUtente, tipo, testo});
}

} // namespace utenti
