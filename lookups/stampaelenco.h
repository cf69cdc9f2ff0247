#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QOPrint;
class QWidget;
namespace db {
class Recordset;
}

// The list prints of the look-up tables, and what they share with the documents print: the page
// header, the row loop and the report of a failed print.
namespace lookups {

struct ColonnaElenco
{
    const char* titolo;
    const char* campo; // the Id column prints as a whole number
    double sinistra;   // mm
    double larghezza;  // mm
};

struct ImpostazioniElenco
{
    const char* sql;          // the whole table in the list's order
    const char* alias;
    const char* titoloPagina;
    const char* titoloLavoro;
    std::vector<ColonnaElenco> colonne;
};

// The print's answer to the task panel's Stampa: opens the rows under the settings' alias; prints
// them when there are any, else says "Nessun elemento da stampare!" (48, the window's caption); a
// database or print failure is said with "Impossibile completare la stampa:" (16). The alias is
// closed on every way out.
void StampaTabella(QWidget* finestra, const ImpostazioniElenco& impostazioni);

// The export name: the first 52 capitals and digits of the caption followed by the archive's code.
QString NomeEsportazione(const QString& cTitolo);

// The page header of the list and documents prints: the rule from x 15 to `fineLinea` at y 26, the
// date and "Pag. [.PAGINA.]" (ending at `xPagina`), the title, then `testoIniziale` at x 15 on
// y 23 and one cell per title from column `primaCella` on; an empty footer.
void IntestazioneStampa(QOPrint& stampa, const QString& titolo, double fineLinea, double xPagina,
    const QString& testoIniziale, const QStringList& titoliCelle, int primaCella);

// Feeds the rows from the current one to the end, or until the user stops: each row between two
// line ends through `riga`, with the count of rows done given to the engine. Then ends the job.
// False with `errore` set when the job produced nothing because of a failure.
bool CorpoStampa(QOPrint& stampa, db::Recordset& righe, const std::function<void(db::Recordset&)>& riga,
    QString& errore);

// Tells the user why a print could not be completed (16, the window's caption).
void SegnalaErroreStampa(QWidget* finestra, const QString& errore);

} // namespace lookups
