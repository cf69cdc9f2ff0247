/*
 * Builds or updates the structure of an .mdb database table by table through one shared state.
 * ApriOCreaMdb opens or creates the file; IniziaTabella loads an existing table's definition or
 * starts an empty one; AggiungiCampo and AggiungiIndice add only what the table lacks; FineTabella
 * creates the table when it was new. Additions to an existing table reach the file at once, those
 * to a new table only at FineTabella. With technical notes on, the same calls document the
 * structure through qoNoteTecniche and leave the database alone.
 */
#include "core/strutturemdb.h"

#include "core/database.h"
#include "core/messaggio.h"
#include "core/notetecniche.h"
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/files/filesystem.h"


#include <optional>
#include <stdexcept>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The database in progress and the table in progress, with whether that table was in the file.
struct Cantiere
{
    std::optional<db::Connection> dbStruttura;
    std::optional<db::TableDef> tdfTabella;
    bool lTabellaPresente = false;
    bool lNoteTecniche = false;
};

Cantiere& cantiere()
{
    // One instance for the process, built on first use and shared by every function here.
    static Cantiere stato;
    return stato;
}

db::TableDef& tabella()
{
    auto& stato = cantiere();
    // Throws when a field or index is added outside an IniziaTabella/FineTabella pair.
    if (!stato.tdfTabella)
        throw std::logic_error("structure builder: no table in progress");
    return *stato.tdfTabella;
}

QString descrizioneErrore(const db::Error& errore)
{
    return QStringLiteral("(") + QString::number(errore.number()) + u' '
        + QString::fromStdString(errore.description()) + u')';
}

} // namespace

namespace qoGestioneTabelle {

void ApriOCreaMdb(const QString& cCartella, const QString& cNome)
{
    auto& stato = cantiere();
    // In notes mode the open database is neither closed nor replaced.
    if (stato.lNoteTecniche) {
        qoNoteTecniche::RegistraDatabase(cNome);
        return;
    }
    // Any earlier database and table in progress are dropped first, so a failed open below leaves
    // no database and later calls throw logic_error.
    mStruttureMDB::ChiudiMdb();
    const QString file = cNome + QStringLiteral(".mdb");
    const QString esistente = QOFileSystem::RisolviFile(cCartella, file);
    if (esistente.isEmpty()) {
        QOFileSystem::CreaCartella(cCartella);
        // The file name is appended directly, so `cCartella` must end with a separator.
        stato.dbStruttura = db::Connection::open(cCartella + file, PasswordDatabase(), db::OpenMode::CreateIfMissing);
        return;
    }
    // A file that is there is never replaced: a wrong key or a damaged file would lose the data.
    try {
        // If this throws, dbStruttura stays empty after ChiudiMdb above; the error is only shown
        // to the user.
        stato.dbStruttura = db::Connection::open(cCartella + esistente, PasswordDatabase(), db::OpenMode::Existing);
    } catch (const db::Error& errore) {
        qoSistema::Messaggio(QStringLiteral("Impossibile aprire il database:") + kCrLf + kCrLf + cCartella + esistente
                + kCrLf + kCrLf + descrizioneErrore(errore),
            16, QStringLiteral("Errore"));
    }
}

} // namespace qoGestioneTabelle

namespace mStruttureMDB {

QString NomeTipo(TipoCampo nTipo)
{
    static const char* const nomi[] = {"Boolean", "Byte", "Integer", "Long", "Currency", "Single", "Double", "Date",
        "Binary", "Text", "LongBinary", "Memo"};
    // The array is read at the type's value minus one: value 1 gives "Boolean", 12 gives "Memo".
    return QString::fromLatin1(nomi[static_cast<int>(nTipo) - 1]);
}

bool DatabaseAperto()
{
    return cantiere().dbStruttura.has_value();
}

db::Connection& DatabaseStruttura()
{
    auto& stato = cantiere();
    if (!stato.dbStruttura)
        throw std::logic_error("structure builder: no database in progress");
    return *stato.dbStruttura;
}

db::FieldDef DefinizioneCampo(const QString& cCampo, TipoCampo nTipo, std::int16_t nDimensione, bool lVuotoAmmesso,
    bool lRichiesto, bool lContatore)
{
    db::FieldDef campo;
    campo.name = cCampo;
    campo.required = lRichiesto;
    campo.autoIncrement = lContatore;
    // Only Boolean, Long, Date, Text and Memo are accepted; any other type throws with the field
    // and type names.
    switch (nTipo) {
    case TipoCampo::Boolean:
        campo.type = db::FieldType::Boolean;
        campo.defaultValue = false;
        break;
    case TipoCampo::Long:
        campo.type = db::FieldType::Long;
        // The engine numbers a counter itself: a default would give every new row the same number.
        if (!lContatore)
            campo.defaultValue = 0;
        break;
    case TipoCampo::Date:
        campo.type = db::FieldType::Date;
        break;
    case TipoCampo::Text:
        campo.type = db::FieldType::Text;
        // Only Text fields take a size; `nDimensione` is ignored for the others.
        campo.size = nDimensione;
        campo.allowZeroLength = lVuotoAmmesso;
        break;
    case TipoCampo::Memo:
        campo.type = db::FieldType::Memo;
        campo.allowZeroLength = lVuotoAmmesso;
        break;
    default:
        throw std::invalid_argument("field " + cCampo.toStdString() + ": type " + NomeTipo(nTipo).toStdString()
            + " is not declared by the program");
    }
    return campo;
}

db::IndexDef DefinizioneIndice(const QString& cCampo1, bool lPrimario, const QString& cCampo2, bool lUnivoco)
{
    db::IndexDef indice;
    // "Codice" alone gives "idxCodice", with "Data" "idxCodiceData"; AggiungiIndice skips an index
    // by this name.
    indice.name = QStringLiteral("idx") + cCampo1 + cCampo2;
    indice.fields << cCampo1;
    if (!cCampo2.isEmpty())
        indice.fields << cCampo2;
    indice.primary = lPrimario;
    indice.unique = lUnivoco;
    return indice;
}

void IniziaTabella(const QString& cTabella)
{
    auto& stato = cantiere();
    if (stato.lNoteTecniche) {
        qoNoteTecniche::DocumentaTabella(cTabella);
        return;
    }
    stato.tdfTabella = db::Schema(DatabaseStruttura()).table(cTabella);
    // A table absent from the file starts empty and is created whole at FineTabella.
    stato.lTabellaPresente = stato.tdfTabella.has_value();
    if (!stato.lTabellaPresente)
        stato.tdfTabella = db::TableDef{cTabella, {}, {}};
}

void AggiungiCampo(const QString& cCampo, const QString& cExNome, TipoCampo nTipo, std::int16_t nDimensione,
    bool lVuotoAmmesso, bool lRichiesto, const QString& cDescrizione, const QString& cNote, bool lContatore)
{
    auto& stato = cantiere();
    if (stato.lNoteTecniche) {
        qoNoteTecniche::DocumentaCampo(cCampo, cExNome, nTipo, nDimensione, cDescrizione, cNote);
        return;
    }
    db::TableDef& tdf = tabella();
    // A field already there by name is skipped, so the same calls can be run again on an existing
    // file and add only new fields.
    if (tdf.field(cCampo))
        return;
    const db::FieldDef campo = DefinizioneCampo(cCampo, nTipo, nDimensione, lVuotoAmmesso, lRichiesto, lContatore);
    if (stato.lTabellaPresente)
        db::Schema(DatabaseStruttura()).addField(tdf.name, campo);
    tdf.fields.push_back(campo);
}

void AggiungiIndice(const QString& cCampo1, bool lPrimario, const QString& cCampo2, bool lUnivoco)
{
    auto& stato = cantiere();
    // Built before the notes check because notes mode has no table in progress and documents the
    // definition itself.
    const db::IndexDef indice = DefinizioneIndice(cCampo1, lPrimario, cCampo2, lUnivoco);
    if (stato.lNoteTecniche) {
        qoNoteTecniche::DocumentaIndice(indice.name, indice.fields, indice.unique);
        return;
    }
    db::TableDef& tdf = tabella();
    if (tdf.index(indice.name))
        return;
    if (stato.lTabellaPresente)
        db::Schema(DatabaseStruttura()).addIndex(tdf.name, indice);
    tdf.indexes.push_back(indice);
}

void FineTabella()
{
    auto& stato = cantiere();
    if (stato.lNoteTecniche) {
        qoNoteTecniche::ScriviPagina();
        return;
    }
    // Copied out and cleared before createTable, so the table slot is empty even if creation
    // throws.
    const db::TableDef tdf = tabella();
    stato.tdfTabella.reset();
    if (!stato.lTabellaPresente)
        db::Schema(DatabaseStruttura()).createTable(tdf);
}

void AggiungiRelazione(
    const QString& cTabella, const QString& cCampo, const QString& cTabellaEsterna, const QString& cCampoEsterno)
{
    if (cantiere().lNoteTecniche)
        return;
    db::Connection& connessione = DatabaseStruttura();
    db::RelationDef relazione;
    // Named from both tables, so a second run finds the relation and the ObjectExists error is
    // taken as already done.
    relazione.name = QStringLiteral("rel") + cTabella + cTabellaEsterna;
    relazione.table = cTabella;
    relazione.field = cCampo;
    relazione.foreignTable = cTabellaEsterna;
    relazione.foreignField = cCampoEsterno;
    try {
        db::Schema(connessione).addRelation(relazione);
    } catch (const db::Error& errore) {
        if (errore.number() == db::errc::ObjectExists)
            return;
        qoSistema::Messaggio(QStringLiteral("Errore nella creazione della relazione:") + kCrLf + kCrLf
                + connessione.path() + kCrLf + cTabellaEsterna + u'.' + cCampoEsterno
                + QStringLiteral(" -> ") + cTabella + u'.' + cCampo + kCrLf + kCrLf + descrizioneErrore(errore),
            16, QStringLiteral("Errore"));
    }
}

void ChiudiMdb()
{
    auto& stato = cantiere();
    if (stato.lNoteTecniche)
        return;
    // The table in progress goes first; both are empty after this, and DatabaseAperto turns false.
    stato.tdfTabella.reset();
    stato.dbStruttura.reset();
}

bool NoteTecniche()
{
    return cantiere().lNoteTecniche;
}

void ImpostaNoteTecniche(bool lAttivo)
{
    // Only the flag changes: a database already open stays open and is untouched while the mode is
    // on.
    cantiere().lNoteTecniche = lAttivo;
}

} // namespace mStruttureMDB
