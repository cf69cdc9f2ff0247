/*
 * Keeps one process-wide registry of open recordsets, keyed by alias, and one replaceable table
 * creator. ApriTabella goes through registra, which opens the SQL on a connection from
 * colDatabase. When that open fails and creation is allowed, registra asks the creator to build
 * the table and opens again. The record and transaction steps replace an empty alias or key with
 * the current one. ScriviRecord combines a transaction guard, a table guard, registra and the
 * record steps into one save. The table-creation fallback can succeed only after
 * ImpostaCreatoreTabella has filled the creator.
 */
#include "core/tabelle.h"

#include "core/database.h"
#include "core/messaggio.h"
#include "core/registronomi.h"
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/recordset.h"
#include "platform/db/schema.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <optional>
#include <stdexcept>

namespace qoGestioneTabelle {
namespace {

// Built on the first call and shared by every function of this file.
RegistroNomi<db::Recordset>& registro()
{
    static RegistroNomi<db::Recordset> recordset("tabella");
    return recordset;
}

// Empty until ImpostaCreatoreTabella fills it; creaEApri tests it before each use.
CreatoreTabella& creatore()
{
    static CreatoreTabella c;
    return c;
}

// The table a SQL text reads: the word after its first " FROM ", or the whole text.
QString tabellaDi(const QString& sql)
{
    // The optional "[" is skipped, and the capture stops at whitespace, "]" or ";". So "SELECT *
    // FROM [Clienti] WHERE ID=?" gives "Clienti", while a plain "Clienti" has no match and comes
    // back trimmed. A " FROM " with no space in front of it does not match.
    static const QRegularExpression dopoFrom(QStringLiteral(" FROM +\\[?([^\\s\\];]+)"),
        QRegularExpression::CaseInsensitiveOption);
    const auto trovato = dopoFrom.match(sql);
    return trovato.hasMatch() ? trovato.captured(1) : sql.trimmed();
}

// The recordset after the structure builder has created its table. The SQL is opened again (not
// the whole table), so that a row asked for by its ID is that row or none.
db::Recordset creaEApri(db::Connection& connessione, const QString& sql, const QVariantList& parametri)
{
    // An empty std::function tests false, so no creator means an ItemNotFound error instead of a
    // call.
    if (!creatore())
        throw db::Error(db::errc::ItemNotFound, "creazione della tabella '" + tabellaDi(sql).toStdString() + "'",
            "nessuna dichiarazione delle strutture disponibile");
    creatore()(connessione, tabellaDi(sql));
    return db::Recordset::open(connessione, sql, parametri);
}

// ApriTabella, with the failure as an exception.
void registra(const QString& cChiave, const QString& cSQL, const QString& cAlias, bool lCrea, const QVariantList& parametri)
{
    // With no alias, the SQL text is the key, so two calls with the same text and no alias share
    // one entry.
    const QString alias = cAlias.isEmpty() ? cSQL : cAlias;
    // The SQL is not run again and `parametri` are ignored.
    if (registro().contiene(alias)) {
        registro().rendiCorrente(alias);
        return;
    }
    db::Connection& connessione = colDatabase(cChiave);
    // Filled by one of the two opens; every path where both fail rethrows, so it holds a value by
    // the time it is moved.
    std::optional<db::Recordset> aperto;
    try {
        aperto.emplace(db::Recordset::open(connessione, cSQL, parametri));
    } catch (const db::Error&) {
        // Without `lCrea`, the first open's error goes to the caller unchanged and no message is
        // shown.
        if (!lCrea)
            throw;
        try {
            aperto.emplace(creaEApri(connessione, cSQL, parametri));
        } catch (const db::Error& errore) {
            // Only the creation failure reaches the user; the first open's error is dropped. The
            // rethrow makes ApriTabella return false.
            qoSistema::Messaggio(QStringLiteral("Errore nella creazione della tabella '") + cSQL + QStringLiteral("'\r\n")
                + QStringLiteral("Errore ") + QString::number(errore.number()) + QLatin1Char(' ')
                + QString::fromStdString(errore.description()));
            throw;
        }
    }
    registro().registra(alias, std::move(*aperto));
}

// Writes the current value into the caller's variable when it is empty, and returns that variable
// so it can be passed straight on.
QString& conCorrente(QString& valore, const QString& corrente)
{
    if (valore.isEmpty())
        valore = corrente;
    return valore;
}

// The form of a step that takes a value: the step works on a copy.
template <void (*Passo)(QString&)>
void suCopia(const QString& valore)
{
    // The function-pointer type selects the QString& overload, so the const forms reuse it without
    // touching the caller's value.
    QString copia = valore;
    Passo(copia);
}

// Opens its own connection on a file, for the steps that store or drop objects in it.
template <typename Passo>
void sulFile(const QString& cPercorsoDb, Passo passo)
{
    try {
        // A fresh connection for each call, closed when the try block ends; an error from the open
        // or from the step is swallowed below.
        db::Connection connessione = db::Connection::open(cPercorsoDb, PasswordDatabase());
        passo(db::Schema(connessione));
    } catch (const db::Error&) {
        // Reported to nobody, as the callers expect: the object is simply absent.
    }
}

} // namespace

// Only db::Error becomes false; std::logic_error and any other exception pass through.
bool ApriTabella(const QString& cChiave, const QString& cSQL, const QString& cAlias, bool lCrea, const QVariantList& parametri)
{
    try {
        registra(cChiave, cSQL, cAlias, lCrea, parametri);
        return true;
    } catch (const db::Error&) {
        return false;
    }
}

void ChiudiTabella(const QString& cAlias)
{
    registro().rimuovi(cAlias);
}

bool TabellaAperta(const QString& cAlias)
{
    return registro().contiene(cAlias);
}

db::Recordset& colTabelle(const QString& cAlias)
{
    return registro().voce(cAlias);
}

const QString& cTabellaCorrente()
{
    return registro().corrente();
}

void NuovoRecordTabella(QString& cAlias)
{
    colTabelle(conCorrente(cAlias, cTabellaCorrente())).addNew();
}

void ModificaRecordTabella(QString& cAlias)
{
    // Only resolves the alias and writes it back; no recordset call is made.
    conCorrente(cAlias, cTabellaCorrente());
}

void AggiornaRecordTabella(QString& cAlias)
{
    colTabelle(conCorrente(cAlias, cTabellaCorrente())).update();
}

void IniziaTransazione(QString& cChiave)
{
    // Transactions belong to the connection, not to a recordset; an empty key means
    // cDatabaseCorrente.
    colDatabase(conCorrente(cChiave, cDatabaseCorrente())).beginTrans();
}

void ConfermaTransazione(QString& cChiave)
{
    colDatabase(conCorrente(cChiave, cDatabaseCorrente())).commitTrans();
}

void AnnullaTransazione(QString& cChiave)
{
    colDatabase(conCorrente(cChiave, cDatabaseCorrente())).rollbackTrans();
}

void NuovoRecordTabella(const QString& cAlias)
{
    suCopia<NuovoRecordTabella>(cAlias);
}

void ModificaRecordTabella(const QString& cAlias)
{
    suCopia<ModificaRecordTabella>(cAlias);
}

void AggiornaRecordTabella(const QString& cAlias)
{
    suCopia<AggiornaRecordTabella>(cAlias);
}

void IniziaTransazione(const QString& cChiave)
{
    suCopia<IniziaTransazione>(cChiave);
}

void ConfermaTransazione(const QString& cChiave)
{
    suCopia<ConfermaTransazione>(cChiave);
}

void AnnullaTransazione(const QString& cChiave)
{
    suCopia<AnnullaTransazione>(cChiave);
}

void CreaVista(const QString& cPercorsoDb, const QString& cNomeOggetto, const QString& cSQL)
{
    // The drop and the create use two separate connections. A failed drop, such as for a name not
    // present, does not stop the create.
    EliminaTabella(cPercorsoDb, cNomeOggetto);
    sulFile(cPercorsoDb, [&](db::Schema schema) { schema.createView(cNomeOggetto, cSQL); });
    // Lets pending interface events run after the two file operations.
    QCoreApplication::processEvents();
}

void EliminaTabella(const QString& cPercorsoDb, const QString& cNomeOggetto)
{
    sulFile(cPercorsoDb, [&](db::Schema schema) { schema.dropTable(cNomeOggetto); });
}

GuardiaTabella::GuardiaTabella(QString cAlias)
    : m_alias(std::move(cAlias))
{
}

GuardiaTabella::~GuardiaTabella()
{
    // ChiudiTabella throws for an alias that is not registered. A throw from a destructor during
    // unwinding would end the program.
    if (TabellaAperta(m_alias))
        ChiudiTabella(m_alias);
}

GuardiaTransazione::GuardiaTransazione(QString cChiave)
    : m_chiave(std::move(cChiave))
{
    // If BeginTrans throws, the guard is never constructed, so its destructor does not try a
    // rollback.
    IniziaTransazione(m_chiave);
}

GuardiaTransazione::~GuardiaTransazione()
{
    if (!m_aperta)
        return;
    try {
        AnnullaTransazione(m_chiave);
    } catch (const db::Error&) {
        // The key was closed meanwhile: closing rolled the transaction back.
    }
}

void GuardiaTransazione::Conferma()
{
    // `m_aperta` is cleared only after a successful commit, so a failed commit is still rolled
    // back by the destructor.
    ConfermaTransazione(m_chiave);
    m_aperta = false;
}

RigaCaricata::RigaCaricata(QStringList colonne)
    : m_colonne(std::move(colonne))
{
}

RigaCaricata::RigaCaricata(const db::Recordset& riga, QStringList colonne)
    : m_colonne(std::move(colonne))
    , m_caricata(!riga.isEOF() && !riga.isBOF())
{
    // Values are stored in column order, so the defaulted == compares position by position.
    if (m_caricata)
        for (const QString& colonna : m_colonne)
            m_valori << riga.value(colonna);
}

int ScriviRecord(const QString& cChiave, const QString& cTabella, int nId, const QString& cAlias,
    const std::function<void(db::Recordset&)>& assegnaCampi, RigaCaricata* caricata)
{
    const QString sql = QStringLiteral("SELECT * FROM ") + cTabella + QStringLiteral(" WHERE ID=?");
    QString alias = cAlias.isEmpty() ? sql : cAlias;
    // Checked before the transaction starts, so nothing is begun for a refused call.
    if (TabellaAperta(alias))
        throw std::logic_error("alias '" + alias.toStdString() + "' is already open");
    // Declared before the table guard, so on any throw the alias closes first and the transaction
    // then rolls back.
    GuardiaTransazione transazione(cChiave);
    int id = nId;
    {
        // This block ends before the re-read and the commit, so the alias is already closed at
        // that point.
        GuardiaTabella tabella(alias);
        // registra rather than ApriTabella, so a failure arrives here as db::Error with the
        // creation fallback allowed.
        registra(cChiave, sql, alias, true, {nId});
        db::Recordset& riga = colTabelle(alias);
        if (nId == 0) {
            NuovoRecordTabella(alias);
            // The ID is read right after AddNew, as the row holds it once it is started.
            id = riga.value(QStringLiteral("ID")).toInt();
        } else {
            if (riga.isEOF())
                throw db::Error(db::errc::NoCurrentRecord,
                    "scrittura della riga " + std::to_string(nId) + " di '" + cTabella.toStdString() + "'",
                    "riga non trovata");
            // The card's values are compared with the row as read inside this transaction. On a
            // mismatch, nothing is assigned and the guards roll back.
            if (caricata && RigaCaricata(riga, caricata->Colonne()) != *caricata)
                throw RigaCambiata();
            ModificaRecordTabella(alias);
        }
        assegnaCampi(riga);
        AggiornaRecordTabella(alias);
    }
    std::optional<RigaCaricata> scritta;
    // A separate recordset reads the stored row inside the still-open transaction, so the card
    // gets values in the form the recordset reads them.
    if (caricata)
        scritta.emplace(db::Recordset::open(colDatabase(cChiave), sql, {id}), caricata->Colonne());
    // Committed before `caricata` is overwritten, so a failed commit leaves the caller's snapshot
    // as it was.
    transazione.Conferma();
    if (scritta)
        *caricata = std::move(*scritta);
    return id;
}

void ImpostaCreatoreTabella(CreatoreTabella nuovo)
{
    // Replaces any earlier creator; an empty one turns the fallback off again.
    creatore() = std::move(nuovo);
}

} // namespace qoGestioneTabelle
