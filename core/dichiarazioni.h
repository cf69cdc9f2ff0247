#pragma once

#include "core/strutturemdb.h"

#include <QString>

#include <vector>

// What the program's three databases must hold: the archive database "Protocollo" of every archive,
// the catalogue "CatalogoProtocolli" of the data folder and the support database. Each declaration
// runs the structure builder over its tables in their order and, for the archive, its relations.
namespace mStruttureMDB {

inline const QString kMdbProtocollo = QStringLiteral("Protocollo");
inline const QString kMdbCatalogo = QStringLiteral("CatalogoProtocolli");
inline const QString kMdbSupporto = QStringLiteral("Supporto");

struct CampoDichiarato
{
    const char* nome;
    TipoCampo tipo;
    std::int16_t dimensione; // Text only
    bool richiesto;
    bool contatore;
    const char* descrizione; // UTF-8; for the technical notes
    const char* note = "";
};

struct IndiceDichiarato
{
    const char* campo1;
    bool primario;
    const char* campo2 = "";
    bool univoco = true;
};

struct TabellaDichiarata
{
    const char* nome;
    std::vector<CampoDichiarato> campi;
    std::vector<IndiceDichiarato> indici;
};

struct RelazioneDichiarata
{
    const char* tabella;
    const char* campo;
    const char* tabellaEsterna;
    const char* campoEsterno;
};

// The declared tables of the database named `cMdb` (one of the three names above, without regard to
// case), in the order they are declared; empty for another name.
const std::vector<TabellaDichiarata>& TabelleDichiarate(const QString& cMdb);
// The five cascade relations of the archive database.
const std::vector<RelazioneDichiarata>& RelazioniProtocollo();

// The declared table `cTabella` of the database `cMdb`, names without regard to case; nullptr when
// it declares none.
const TabellaDichiarata* TabellaDichiarataDi(const QString& cMdb, const QString& cTabella);
// The table as the builder creates it: every declared field and index.
db::TableDef DefinizioneTabella(const TabellaDichiarata& tabella);

// How the database open on `connessione` falls short of the structure declared for `cMdb`: the
// first declared table or field that it lacks, or a field of another type, told in Italian ("manca
// la tabella Protocollo"); the empty text when it has every declared table and field. A name that
// declares nothing asks for nothing. db::Error when the structure cannot be read.
QString DifformitaStruttura(db::Connection& connessione, const QString& cMdb);

// The structure builder's side of the table-creation fallback of qoGestioneTabelle::ApriTabella:
// creates `cTabella` on the connection with every field and index declared for it in the database
// that the connection opened (known by its file name). db::Error, errc::ItemNotFound when that
// database declares no such table.
void CreaTabellaDichiarata(db::Connection& connessione, const QString& cTabella);
// Installs CreaTabellaDichiarata as that fallback; the start-up does it once.
void AttivaCreazioneTabelle();

// Creates or upgrades the database of the archive `cSigla` in the folder table's archives folder
// (entry 4) + cSigla, which becomes entry 5; with `lRelazioni` also the five relations. False only
// when the file exists and cannot be opened (it has been reported then). While the technical notes
// are written nothing is opened and entry 5 is left alone.
bool StrutturaProtocollo(const QString& cSigla, bool lRelazioni);

// Creates or upgrades the catalogue in the data folder (entry 2).
void StrutturaCatalogo();

// Creates or upgrades the support database `cNome` in the support folder (entry 9), then imports the
// old request files of the data folder (core/richiesteassistenza.h). False only when the file
// exists and cannot be opened.
bool StrutturaSupporto(const QString& cNome);

} // namespace mStruttureMDB
