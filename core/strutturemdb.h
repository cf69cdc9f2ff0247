#pragma once

#include "platform/db/schema.h"

#include <QString>

#include <cstdint>

namespace db {
class Connection;
}

// The structure builder: it makes sure that a database file of the program exists and holds at
// least the tables, fields, indexes and relations declared for it. It adds what is missing and never
// changes or drops what is there. One database and one table are in progress at a time; a run is
//
//     ApriOCreaMdb, then per table IniziaTabella, AggiungiCampo..., AggiungiIndice..., FineTabella,
//     then AggiungiRelazione..., ChiudiMdb.
//
// With the documentation switch on, the same steps touch no database and write the technical notes
// instead (core/notetecniche.h).
//
// Failures of the create and of adding a table, field or index are db::Error to the caller; what was
// added before stays. A step called out of order (no database or no table in progress) throws
// std::logic_error.
namespace qoGestioneTabelle {

// Opens `cCartella` + `cNome` + ".mdb" (found without regard to case) with the database key. A file
// that exists but cannot be opened (wrong key, damaged, locked) is reported in the message box and
// left alone: no database is then in progress. A missing file is created, with its folder and the
// folder's parents.
void ApriOCreaMdb(const QString& cCartella, const QString& cNome);

} // namespace qoGestioneTabelle

namespace mStruttureMDB {

// Field type codes of the declarations, with the names the technical notes print.
enum class TipoCampo : std::int32_t
{
    Boolean = 1,
    Byte = 2,
    Integer = 3,
    Long = 4,
    Currency = 5,
    Single = 6,
    Double = 7,
    Date = 8,
    Binary = 9,
    Text = 10,
    LongBinary = 11,
    Memo = 12,
};
QString NomeTipo(TipoCampo nTipo);

// True while a database is in progress (after a successful ApriOCreaMdb, until ChiudiMdb).
bool DatabaseAperto();
// The database in progress; std::logic_error when none is.
db::Connection& DatabaseStruttura();

void IniziaTabella(const QString& cTabella);
// A field that exists stays as it is, whatever the declaration says. A new field gets Required as
// declared, the default of its type (Boolean False, the numbers 0, none for the others) and, for
// Text and Memo, AllowZeroLength as declared; an auto-increment field gets no default.
void AggiungiCampo(const QString& cCampo, const QString& cExNome, TipoCampo nTipo, std::int16_t nDimensione,
    bool lVuotoAmmesso, bool lRichiesto, const QString& cDescrizione, const QString& cNote, bool lContatore);
// The index "idx" + cCampo1 + cCampo2, unique unless `lUnivoco` is false (an index that only
// speeds up look-ups); an index of that name that exists stays as it is.
void AggiungiIndice(const QString& cCampo1, bool lPrimario, const QString& cCampo2 = {}, bool lUnivoco = true);
void FineTabella();
// The relation "rel" + cTabella + cTabellaEsterna with referential integrity, cascade update and
// cascade delete. One of that name that exists is skipped without a word; any other failure is shown
// in the message box and the run goes on.
void AggiungiRelazione(const QString& cTabella, const QString& cCampo, const QString& cTabellaEsterna,
    const QString& cCampoEsterno);
// Closes the database in progress; harmless when none is.
void ChiudiMdb();

// The documentation switch. Off except while the technical notes are written.
bool NoteTecniche();
void ImpostaNoteTecniche(bool lAttivo);

// The definitions that a new field and a new index get: the ones the steps above append.
db::FieldDef DefinizioneCampo(const QString& cCampo, TipoCampo nTipo, std::int16_t nDimensione,
    bool lVuotoAmmesso, bool lRichiesto, bool lContatore);
db::IndexDef DefinizioneIndice(const QString& cCampo1, bool lPrimario, const QString& cCampo2, bool lUnivoco = true);

} // namespace mStruttureMDB
