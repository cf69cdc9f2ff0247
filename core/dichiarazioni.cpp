/*
 * Declares, as static tables, the layouts of the three databases the program builds (register
 * archive, catalogue, support) and turns them into work for the structure builder and the schema
 * layer. dichiaraTabella feeds one declaration through IniziaTabella, AggiungiCampo,
 * AggiungiIndice and FineTabella. The Struttura functions open or create the file with
 * ApriOCreaMdb, declare every table, and rely on FineRun to call ChiudiMdb on any exit.
 * DefinizioneTabella turns a declaration into a db::TableDef, which DifformitaStruttura checks
 * against a live schema and CreaTabellaDichiarata uses to create one missing table once
 * AttivaCreazioneTabelle has registered it.
 */
#include "core/dichiarazioni.h"

#include "core/percorsi.h"
#include "core/richiesteassistenza.h"
#include "core/tabelle.h"
#include "platform/db/connection.h"
#include "platform/db/error.h"

#include <QFileInfo>

namespace mStruttureMDB {
namespace {

using enum TipoCampo;

// Named flags for the positional field rows: name, type, size, required, counter, description and
// an optional note.
constexpr bool kRichiesto = true, kFacoltativo = false;
constexpr bool kContatore = true, kValore = false;

// Built on first call and kept for the program's life, so the pointers that TabellaDichiarataDi
// returns into it stay valid. In the index entries the members are field, primary, second field
// and unique: {"Numero", false, "Duplicato"} indexes Numero together with Duplicato, and
// {"IDProtocollo", false, "", false} is a plain non-unique index on IDProtocollo alone.
const std::vector<TabellaDichiarata>& tabelleProtocollo()
{
    static const std::vector<TabellaDichiarata> tabelle = {
        {"Classificazioni",
            {{"ID", Long, 0, kFacoltativo, kContatore, ""},
                {"Descrizione", Text, 50, kFacoltativo, kValore, "Descrizione"}},
            {}},
        {"Configurazione",
            {{"ID", Long, 0, kFacoltativo, kContatore, ""},
                {"Sigla", Text, 10, kRichiesto, kValore, "Sigla protocollo"},
                {"Descrizione", Text, 50, kFacoltativo, kValore, "Descrizione"},
                {"Prefisso1", Text, 10, kFacoltativo, kValore, "Prefisso 1"},
                {"Prefisso2", Text, 10, kFacoltativo, kValore, "Prefisso 2"},
                {"Suffisso1", Text, 10, kFacoltativo, kValore, "Suffisso 1"},
                {"Suffisso2", Text, 10, kFacoltativo, kValore, "Suffisso 2"},
                {"PwdGestore", Text, 50, kFacoltativo, kValore, "Pwd Gestore"},
                {"PwdOperatore", Text, 50, kFacoltativo, kValore, "Pwd Operatore"},
                {"PwdOspite", Text, 50, kFacoltativo, kValore, "Pwd Ospite"},
                {"PwdRiservati", Text, 50, kFacoltativo, kValore, "Pwd per documenti Riservati"},
                {"Note", Memo, 0, kFacoltativo, kValore, "Note"},
                {"Logo", Boolean, 0, kFacoltativo, kValore, "Logo"}},
            {}},
        {"Indirizzi",
            {{"ID", Long, 0, kFacoltativo, kContatore, ""},
                {"DescrizioneUtente", Text, 50, kFacoltativo, kValore, "Descrizione utente"},
                {"Riga1", Text, 50, kFacoltativo, kValore, "Riga1"},
                {"Riga2", Text, 50, kFacoltativo, kValore, "Riga2"},
                {"Riga3", Text, 50, kFacoltativo, kValore, "Riga3"},
                {"Riga4", Text, 50, kFacoltativo, kValore, "Riga4"},
                {"Riga5", Text, 50, kFacoltativo, kValore, "Riga5"}},
            {}},
        {"Protocollo",
            {{"ID", Long, 0, kFacoltativo, kContatore, ""},
                {"IDConfigurazione", Long, 0, kRichiesto, kValore, "ID Configurazione"},
                {"IDIndirizzo", Long, 0, kRichiesto, kValore, "ID Indirizzo"},
                {"IDClassificazione", Long, 0, kRichiesto, kValore, "ID Classificazione"},
                {"Data", Date, 0, kFacoltativo, kValore, "Data"},
                {"Numero", Long, 0, kFacoltativo, kValore, "Numero"},
                {"Entrata", Boolean, 0, kFacoltativo, kValore, "Entrata"},
                {"DataDocumento", Date, 0, kFacoltativo, kValore, "Data Documento"},
                {"Oggetto", Text, 255, kFacoltativo, kValore, "Oggetto"},
                {"Estensione", Text, 5, kFacoltativo, kValore, "Estensione"},
                {"Note", Memo, 0, kFacoltativo, kValore, "Note"},
                {"Operatore", Text, 15, kFacoltativo, kValore, "Operatore"},
                {"Duplicato", Text, 2, kFacoltativo, kValore, "Permette 2 o più numeri uguali"},
                {"Riservato", Boolean, 0, kFacoltativo, kValore, "Riservato"}},
            {{"ID", true}, {"Numero", false, "Duplicato"}}},
        {"ProtocolloDettagli",
            {{"ID", Long, 0, kFacoltativo, kContatore, ""},
                {"IDProtocollo", Long, 0, kRichiesto, kValore, "ID Protocollo"},
                {"Descrizione", Text, 80, kFacoltativo, kValore, "Descrizione"},
                {"Estensione", Text, 5, kFacoltativo, kValore, "Estensione documento"},
                {"Sequenza", Long, 0, kFacoltativo, kValore, "Sequenza",
                    "Identifica l'allegato nell'ambito dello stesso IDProtocollo"}},
            {{"IDProtocollo", false, "", false}}},
        {"QOVersione", {{"Versione", Text, 20, kFacoltativo, kValore, "Versione"}}, {}},
        {"Sicurezza", {{"Chiave", Memo, 0, kFacoltativo, kValore, "Chiave"}}, {}},
        {"Chiavi",
            {{"ID", Long, 0, kFacoltativo, kContatore, ""},
                {"Descrizione", Text, 20, kFacoltativo, kValore, "Descrizione"}},
            {{"ID", true}}},
        {"ChiaviLink",
            {{"ID", Long, 0, kFacoltativo, kContatore, ""},
                {"IDChiave", Long, 0, kRichiesto, kValore, "ID Voce Ricerca"},
                {"IDProtocollo", Long, 0, kRichiesto, kValore, "ID Protocollo"},
                {"FlagElimina", Boolean, 0, kFacoltativo, kValore, "Flag Elimina"}},
            {{"IDProtocollo", false, "", false}}},
        {"Nominativi",
            {{"ID", Long, 0, kFacoltativo, kContatore, ""},
                {"Nominativo", Text, 25, kFacoltativo, kValore, "Nominativo"},
                {"PercorsoCartella", Text, 250, kFacoltativo, kValore, "Percorso cartella"}},
            {{"ID", true}}},
        {"NominativiLink",
            {{"ID", Long, 0, kFacoltativo, kContatore, ""},
                {"IDNominativo", Long, 0, kRichiesto, kValore, "ID Voce Ricerca"},
                {"IDProtocollo", Long, 0, kRichiesto, kValore, "ID Protocollo"},
                {"FlagElimina", Boolean, 0, kFacoltativo, kValore, "Flag Elimina"}},
            {{"IDProtocollo", false, "", false}}},
        {"DescrizioniFrequenti",
            {{"ID", Long, 0, kFacoltativo, kContatore, ""},
                {"DescrizioneOggetto", Text, 255, kFacoltativo, kValore, "Descrizione"},
                {"Nominativo", Text, 25, kFacoltativo, kValore, "Nominativo"},
                {"PercorsoCartella", Text, 250, kFacoltativo, kValore, "Percorso cartella"}},
            {{"ID", true}}},
    };
    return tabelle;
}

// Every catalogue field is required, and Codice is 10 characters, the limit that the catalogue
// rebuild enforces on folder names.
const std::vector<TabellaDichiarata>& tabelleCatalogo()
{
    static const std::vector<TabellaDichiarata> tabelle = {
        {"ElencoProtocolli",
            {{"ID", Long, 0, kRichiesto, kContatore, ""},
                {"Codice", Text, 10, kRichiesto, kValore, "Codice studio"},
                {"Descrizione", Text, 60, kRichiesto, kValore, "Denominazione studio"},
                {"Chiave", Text, 50, kRichiesto, kValore, "Chiave di ordinamento"}},
            {}},
    };
    return tabelle;
}

// Support tables for assistance requests and archive-copy runs; StrutturaSupporto declares them in
// folder-table entry 9.
const std::vector<TabellaDichiarata>& tabelleSupporto()
{
    static const std::vector<TabellaDichiarata> tabelle = {
        {"ServizioAssistenza",
            {{"ID", Long, 0, kFacoltativo, kContatore, "ID"},
                {"Programma", Text, 20, kFacoltativo, kValore, "Codice programma"},
                {"Utente", Text, 20, kFacoltativo, kValore, "Nome operatore"},
                {"DataOra", Date, 0, kFacoltativo, kValore, "Data e ora invio/ricezione"},
                {"Protocollo", Text, 25, kFacoltativo, kValore, "Protocollo"},
                {"Oggetto", Text, 50, kFacoltativo, kValore, "Oggetto"},
                {"Descrizione", Memo, 0, kFacoltativo, kValore, "Descrizione"},
                {"Allegati", Boolean, 0, kFacoltativo, kValore, "Messaggio con allegati"},
                {"Tipo", Text, 1, kFacoltativo, kValore, "Tipo", "I: Inviato<BR>R: Ricevuto"},
                {"Stato", Text, 1, kFacoltativo, kValore, "Stato della richiesta",
                    "Solo per record di tipo I<BR>A: Aperta<BR>C: Chiusa"},
                {"DataUltimoMsg", Date, 0, kFacoltativo, kValore,
                    "Data e ora dell'ultimo messaggio ricevuto per protocollo"}},
            {}},
        {"CopiaArchiviQO",
            {{"ID", Long, 0, kFacoltativo, kContatore, "ID"},
                {"DataOraInizio", Date, 0, kFacoltativo, kValore, "Data e ora inizio copia"},
                {"DataOraFine", Date, 0, kFacoltativo, kValore, "Data e ora fine copia"},
                {"Giorni", Long, 0, kFacoltativo, kValore, "Numero giorni"}},
            {}},
    };
    return tabelle;
}

// Declarations are UTF-8 C strings, so accented text such as "più" in a description reads
// correctly.
QString testo(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Every Text and Memo field of the program accepts the empty text, and no field has a former name.
void dichiaraTabella(const TabellaDichiarata& tabella)
{
    IniziaTabella(testo(tabella.nome));
    for (const CampoDichiarato& campo : tabella.campi)
        AggiungiCampo(testo(campo.nome), {}, campo.tipo, campo.dimensione, true, campo.richiesto,
            testo(campo.descrizione), testo(campo.note), campo.contatore);
    for (const IndiceDichiarato& indice : tabella.indici)
        AggiungiIndice(testo(indice.campo1), indice.primario, testo(indice.campo2), indice.univoco);
    FineTabella();
}

// Closes the builder's database at the end of a run, also when a step fails.
struct FineRun
{
    // Copying is deleted so that each run has exactly one FineRun and ChiudiMdb is called once.
    FineRun() = default;
    FineRun(const FineRun&) = delete;
    FineRun& operator=(const FineRun&) = delete;
    // Runs on a normal return, an early return false and an exception alike.
    ~FineRun() { ChiudiMdb(); }
};

} // namespace

// Matches the database name without regard to case. An unknown name gives the static empty vector,
// so callers loop zero times; DifformitaStruttura, for instance, then reports no difference.
const std::vector<TabellaDichiarata>& TabelleDichiarate(const QString& cMdb)
{
    static const std::vector<TabellaDichiarata> nessuna;
    if (cMdb.compare(kMdbProtocollo, Qt::CaseInsensitive) == 0)
        return tabelleProtocollo();
    if (cMdb.compare(kMdbCatalogo, Qt::CaseInsensitive) == 0)
        return tabelleCatalogo();
    if (cMdb.compare(kMdbSupporto, Qt::CaseInsensitive) == 0)
        return tabelleSupporto();
    return nessuna;
}

// Each row links a parent table's field to a child's field: Protocollo.ID to three child tables,
// Chiavi.ID to ChiaviLink.IDChiave, and Nominativi.ID to NominativiLink.IDNominativo.
const std::vector<RelazioneDichiarata>& RelazioniProtocollo()
{
    static const std::vector<RelazioneDichiarata> relazioni = {
        {"Protocollo", "ID", "ChiaviLink", "IDProtocollo"},
        {"Protocollo", "ID", "NominativiLink", "IDProtocollo"},
        {"Protocollo", "ID", "ProtocolloDettagli", "IDProtocollo"},
        {"Chiavi", "ID", "ChiaviLink", "IDChiave"},
        {"Nominativi", "ID", "NominativiLink", "IDNominativo"},
    };
    return relazioni;
}

// Linear search without regard to case; null when either the database or the table is not
// declared.
const TabellaDichiarata* TabellaDichiarataDi(const QString& cMdb, const QString& cTabella)
{
    for (const TabellaDichiarata& tabella : TabelleDichiarate(cMdb))
        if (cTabella.compare(testo(tabella.nome), Qt::CaseInsensitive) == 0)
            return &tabella;
    return nullptr;
}

// Fields and indexes keep their declared order, and each field is passed true in the same position
// dichiaraTabella passes it.
db::TableDef DefinizioneTabella(const TabellaDichiarata& tabella)
{
    db::TableDef definizione{testo(tabella.nome), {}, {}};
    for (const CampoDichiarato& campo : tabella.campi)
        definizione.fields.push_back(DefinizioneCampo(
            testo(campo.nome), campo.tipo, campo.dimensione, true, campo.richiesto, campo.contatore));
    for (const IndiceDichiarato& indice : tabella.indici)
        definizione.indexes.push_back(DefinizioneIndice(testo(indice.campo1), indice.primario, testo(indice.campo2), indice.univoco));
    return definizione;
}

// Checks the declared tables and fields in order and returns, in Italian, the first that is
// missing or has another type; returns an empty string when all match. Sizes, required flags,
// indexes and extra tables or fields in the file are not compared. E.g. a file without
// Protocollo.Riservato gives "manca il campo Protocollo.Riservato".
QString DifformitaStruttura(db::Connection& connessione, const QString& cMdb)
{
    const db::Schema schema(connessione);
    for (const TabellaDichiarata& dichiarata : TabelleDichiarate(cMdb)) {
        const std::optional<db::TableDef> tabella = schema.table(testo(dichiarata.nome));
        if (!tabella)
            return QStringLiteral("manca la tabella ") + testo(dichiarata.nome);
        for (const db::FieldDef& campo : DefinizioneTabella(dichiarata).fields) {
            const db::FieldDef* trovato = tabella->field(campo.name);
            // Uses the table name as the file spells it, not the declared spelling.
            const QString nome = tabella->name + u'.' + campo.name;
            if (!trovato)
                return QStringLiteral("manca il campo ") + nome;
            if (trovato->type != campo.type)
                return QStringLiteral("il campo ") + nome + QStringLiteral(" non è del tipo previsto");
        }
    }
    return {};
}

void CreaTabellaDichiarata(db::Connection& connessione, const QString& cTabella)
{
    // The database is chosen by the file's name without its last extension, compared without
    // regard to case with the declared database names.
    const QString mdb = QFileInfo(connessione.path()).completeBaseName();
    const TabellaDichiarata* tabella = TabellaDichiarataDi(mdb, cTabella);
    if (!tabella)
        throw db::Error(db::errc::ItemNotFound, "creazione della tabella '" + cTabella.toStdString() + "'",
            "il database " + mdb.toStdString() + " non dichiara questa tabella");
    db::Schema(connessione).createTable(DefinizioneTabella(*tabella));
}

void AttivaCreazioneTabelle()
{
    // From here on qoGestioneTabelle creates missing tables through CreaTabellaDichiarata.
    qoGestioneTabelle::ImpostaCreatoreTabella(CreaTabellaDichiarata);
}

// Unless NoteTecniche holds, the folder is folder-table entry 4 plus the code plus "/", and it is
// also stored as entry 5. E.g. entry 4 ".../Archivi/" with "GRANDE" gives ".../Archivi/GRANDE/".
// Under NoteTecniche the folder stays empty, and the tables are declared even when no database
// opened.
bool StrutturaProtocollo(const QString& cSigla, bool lRelazioni)
{
    QString cartella;
    if (!NoteTecniche()) {
        cartella = qoSistema::Percorso(4) + cSigla + u'/';
        qoSistema::Percorso(5, cartella);
    }
    // Made before ApriOCreaMdb so that ChiudiMdb also runs after the early return false.
    FineRun fine;
    qoGestioneTabelle::ApriOCreaMdb(cartella, kMdbProtocollo);
    if (!DatabaseAperto() && !NoteTecniche())
        return false;
    for (const TabellaDichiarata& tabella : tabelleProtocollo())
        dichiaraTabella(tabella);
    // Relations are added only when asked for, and only after every table has been declared.
    if (lRelazioni)
        for (const RelazioneDichiarata& relazione : RelazioniProtocollo())
            AggiungiRelazione(testo(relazione.tabella), testo(relazione.campo), testo(relazione.tabellaEsterna),
                testo(relazione.campoEsterno));
    return true;
}

void StrutturaCatalogo()
{
    // The catalogue lives in folder-table entry 2, except under NoteTecniche.
    const QString cartella = NoteTecniche() ? QString() : qoSistema::Percorso(2);
    FineRun fine;
    qoGestioneTabelle::ApriOCreaMdb(cartella, kMdbCatalogo);
    // A catalogue that cannot be opened has been reported; the open that follows fails as well.
    if (!DatabaseAperto() && !NoteTecniche())
        return;
    for (const TabellaDichiarata& tabella : tabelleCatalogo())
        dichiaraTabella(tabella);
}

// Unlike the other two, this has no NoteTecniche exception: a failed open always returns false.
// After the tables, it imports assistance requests into DatabaseStruttura() from folder-table
// entry 2.
bool StrutturaSupporto(const QString& cNome)
{
    FineRun fine;
    qoGestioneTabelle::ApriOCreaMdb(qoSistema::Percorso(9), cNome);
    if (!DatabaseAperto())
        return false;
    for (const TabellaDichiarata& tabella : tabelleSupporto())
        dichiaraTabella(tabella);
    ImportaRichiesteAssistenza(DatabaseStruttura(), qoSistema::Percorso(2));
    return true;
}

} // namespace mStruttureMDB
