#pragma once

#include "core/strutturemdb.h"

#include <QString>
#include <QStringList>

// The technical notes: the archive and catalogue declarations written as one HTML page per table,
// "__<Table>.HTM" in code page 1252 with CR LF line ends, and as the rows of the table
// StrutturaTabelle of the design database "ProgettoPelvora.mdb" in the program folder (folder table
// entry 0), which must exist. The structure builder's steps produce them while its documentation
// switch is on; no database of the program is opened meanwhile.
namespace mStruttureMDB {

// Writes the notes into `cCartella` (a final "/" is added when missing; the folder is made when
// missing), replacing the pages and rows of an earlier run; other files of the folder stay. A design
// database that cannot be opened or written is reported in the message box and ends the run. The
// documentation switch is off again afterwards, whatever happened.
void CreaNoteTecniche(const QString& cCartella);

} // namespace mStruttureMDB

namespace qoNoteTecniche {

// Opens the design database and makes StrutturaTabelle again, empty. db::Error when it cannot.
void ApriStrutturaTabelle();
void ChiudiStrutturaTabelle();

// One row each of StrutturaTabelle: a database, a table of the database last recorded, a field of
// the table last recorded. db::Error when the row cannot be stored.
void RegistraDatabase(const QString& cMdb);
void RegistraTabella(const QString& cTabella);
void RegistraCampo(const QString& cCampo, const QString& cDescrizione, const QString& cFormato,
    const QString& cExCampo, const QString& cCommento);

// What the builder's steps do with the switch on: start a table's page and record the table; add a
// field's row to the page and record the field; write the page.
void DocumentaTabella(const QString& cTabella);
void DocumentaCampo(const QString& cCampo, const QString& cExNome, mStruttureMDB::TipoCampo nTipo,
    std::int16_t nDimensione, const QString& cDescrizione, const QString& cNote);
// An index of the table: listed under the fields of its page.
void DocumentaIndice(const QString& cNome, const QStringList& campi, bool lUnivoco);
void ScriviPagina();

} // namespace qoNoteTecniche
