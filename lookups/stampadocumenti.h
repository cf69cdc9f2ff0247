#pragma once

#include <QDate>
#include <QString>

#include <functional>
#include <optional>

class QWidget;
namespace db {
class Recordset;
}

// The documents-by-correspondent print of the search-key window: the register entries of the
// archive in line, optionally within a range of dates and for one correspondent, one landscape line
// each, the entries of one correspondent together.
namespace lookups {

// The date condition: empty without a range or with two empty dates; " WHERE Data >= ..." from a
// from-date, with " AND Data <= ..." for a to-date too; " WHERE Data <= ..." for a to-date alone.
// No value when both dates are given and the to-date is earlier ("Intervallo date errato!").
std::optional<QString> CondizioneDate(bool lSeleziona, const QDate& dallaData, const QDate& allaData);
// The correspondent condition on the Id `nCodice` (0: none), joined to the date condition.
QString CondizioneNominativo(bool lSeleziona, int nCodice, const QString& cCondizioneDate);
// The whole query of the entries.
QString QueryDocumenti(const QString& cCondizioneDate, const QString& cCondizioneNominativo);

// The correspondent's name of the current entry.
using NomeNominativo = std::function<QString(const db::Recordset& riga)>;
// Reads the name from the address book by the entry's IDIndirizzo, once for each run of entries
// of one correspondent (the entries come ordered by it); empty for no correspondent or a deleted one.
NomeNominativo NomiDallaRubrica();

// Prints the entries from the current row on. With `lRiservatiBloccati` a reserved entry prints
// "Documento riservato" as its subject and no notes. A failure is told to the user.
void StampaElencoDocumenti(QWidget* finestra, db::Recordset& righe, bool lRiservatiBloccati,
    const NomeNominativo& nome);

// The print card's command: opens the entries of the conditions, asks the reserved-documents
// password once when the archive has one and the entries hold a reserved one, prints them or says
// "Nessun documento in elenco!" (48, the window's caption).
void StampaDocumenti(QWidget* finestra, const QString& cCondizioneDate, const QString& cCondizioneNominativo);

// Asks the reserved-documents password over `proprietario` and leaves the answer in the session
// value DocRiservati (4 unlocked, 3 locked).
using RichiestaPassword = std::function<void(QWidget* proprietario)>;
// Puts another request in place (tests; an empty one brings back the program's); returns the one
// it replaces.
RichiestaPassword ImpostaRichiestaPassword(RichiestaPassword richiesta);

} // namespace lookups
