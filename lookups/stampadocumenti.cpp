/*
 * Builds and runs the documents-by-correspondent print: the date and correspondent conditions
 * become one query over Protocollo, whose entries are opened under an alias and printed one per
 * line through the shared header and row loop. The conditions must be built in order, because the
 * correspondent condition picks WHERE or AND from the date condition. The same conditions also
 * drive the reserved-entries check that runs before printing. The password request is kept in one
 * function-local static that ImpostaRichiestaPassword swaps. Names come from a function object
 * that caches the last correspondent it read.
 */
#include "lookups/stampadocumenti.h"

#include "core/datiglobali.h"
#include "core/messaggio.h"
#include "core/tabelle.h"
#include "lookups/stampaelenco.h"
#include "platform/db/recordset.h"
#include "platform/print/qoprint.h"
#include "shell/frmpassword.h"

#include <QLocale>
#include <QWidget>

#include <exception>

namespace lookups {
namespace {

const QString kArchivio = QStringLiteral("dbProtocollo");

// A Null column reads as an empty text.
QString Testo(const QVariant& valore)
{
    return valore.isNull() ? QString() : valore.toString();
}

// Gives an empty text when the session data lack the key, so an absent PasswordRiservati counts as
// no password.
QString DatoSessione(const QString& chiave)
{
    const auto& dati = mDittaInLinea::colDatiGlobali();
    return dati.Contiene(chiave) ? dati.Item(chiave).toString() : QString();
}

// Function-local static shared by RiservatiBloccati and ImpostaRichiestaPassword; it starts empty,
// which means the program's own dialog.
RichiestaPassword& Richiesta()
{
    static RichiestaPassword richiesta;
    return richiesta;
}

// The program's own request: the reserved-documents dialog, which leaves DocRiservati itself.
void RichiestaDelProgramma(QWidget* proprietario)
{
    frmPasswordDocumenti::Esegui(proprietario);
}

// Whether the reserved entries of the print stay hidden: only while the archive has a
// reserved-documents password, the entries hold a reserved one and the password was not given.
bool RiservatiBloccati(QWidget* finestra, const QString& cCondizioneDate, const QString& cCondizioneNominativo)
{
    // No reserved-documents password in the session: nothing is hidden and no query runs.
    if (DatoSessione(QStringLiteral("PasswordRiservati")).isEmpty())
        return false;
    const QString condizioni = cCondizioneDate + QStringLiteral(" ") + cCondizioneNominativo;
    // Reuses the print's own conditions, so only the entries about to be printed are searched.
    // With both conditions empty the glue is " WHERE Riservato = True"; after " WHERE Data >= ..."
    // it becomes " AND Riservato = True".
    const QString sql = QStringLiteral("SELECT TOP 1 ID FROM Protocollo ") + condizioni
        + (condizioni.trimmed().isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND "))
        + QStringLiteral("Riservato = True");
    qoGestioneTabelle::GuardiaTabella riservati(QStringLiteral("TabRiservati"));
    // The throw is caught by StampaDocumenti, which reports it as a print failure.
    if (!qoGestioneTabelle::ApriTabella(kArchivio, sql, riservati.alias()))
        throw std::runtime_error("elenco dei documenti riservati non leggibile");
    // No reserved entry among those printed: print everything without asking.
    if (qoGestioneTabelle::colTabelle(riservati.alias()).isEOF())
        return false;
    (Richiesta() ? Richiesta() : RichiestaDelProgramma)(finestra);
    // Only "4" unlocks. Any other value, including a missing key (an empty text), keeps reserved
    // entries masked.
    return DatoSessione(QStringLiteral("DocRiservati")) != QStringLiteral("4");
}

} // namespace

// Two kinds of result: "not selected" gives an empty condition (a value), while a reversed range
// gives no value. The caller can therefore tell "no range" from "bad range". The order is checked
// only when both dates are valid.
std::optional<QString> CondizioneDate(bool lSeleziona, const QDate& dallaData, const QDate& allaData)
{
    if (!lSeleziona)
        return QString();
    if (dallaData.isValid() && allaData.isValid() && allaData < dallaData)
        return std::nullopt;
    // The from-date is written as dd/MM/yyyy and the to-date with the Italian abbreviated month
    // name. Each is used only in the branches where that date is valid.
    const QString dal = dallaData.toString(QStringLiteral("dd/MM/yyyy"));
    const QString al = QLocale(QLocale::Italian).toString(allaData, QStringLiteral("dd MMM yyyy"));
    if (dallaData.isValid() && allaData.isValid())
        return QStringLiteral(" WHERE Data >= DateValue('") + dal + QStringLiteral("') AND Data <= DateValue('") + al
            + QStringLiteral("')   ");
    if (dallaData.isValid())
        return QStringLiteral(" WHERE Data >= DateValue('") + dal + QStringLiteral("')  ");
    if (allaData.isValid())
        return QStringLiteral(" WHERE Data <= DateValue('") + al + QStringLiteral("')");
    // Selected but both dates invalid: no condition.
    return QString();
}

// Example: nCodice 12 with an empty date condition gives " WHERE IDIndirizzo = 12". After a date
// condition it gives " AND IDIndirizzo = 12".
QString CondizioneNominativo(bool lSeleziona, int nCodice, const QString& cCondizioneDate)
{
    if (!lSeleziona || nCodice == 0)
        return QString();
    return (cCondizioneDate.isEmpty() ? QStringLiteral(" WHERE IDIndirizzo = ") : QStringLiteral(" AND IDIndirizzo = "))
        + QString::number(nCodice);
}

// Ordering by IDIndirizzo first keeps each correspondent's entries together, which the name cache
// of NomiDallaRubrica relies on.
QString QueryDocumenti(const QString& cCondizioneDate, const QString& cCondizioneNominativo)
{
    return QStringLiteral("SELECT * FROM Protocollo ") + cCondizioneDate + QStringLiteral(" ") + cCondizioneNominativo
        + QStringLiteral(" ORDER BY IDIndirizzo, Data ,Numero");
}

// Returns a mutable lambda whose captured Ultimo holds the last id and name read. Each copy of the
// returned function keeps its own cache.
NomeNominativo NomiDallaRubrica()
{
    struct Ultimo
    {
        int id = 0;
        QString nome;
    };
    return [ultimo = Ultimo{}](const db::Recordset& riga) mutable {
        const int id = riga.value(QStringLiteral("IDIndirizzo")).toInt();
        // Id 0 means no correspondent: empty name, cache left as it is.
        if (id == 0)
            return QString();
        // The address book is read only when the id changes. For ids 3, 3, 3, 7 it is read twice.
        if (id != ultimo.id) {
            qoGestioneTabelle::GuardiaTabella indirizzi(QStringLiteral("TabIndirizzi"));
            QString nome;
            // If the open fails or no row matches, the empty name is still cached under this id.
            // The following entries of the same correspondent are then not read again.
            if (qoGestioneTabelle::ApriTabella(kArchivio,
                    QStringLiteral("SELECT DescrizioneUtente FROM Indirizzi Where ID = ") + QString::number(id),
                    indirizzi.alias())) {
                db::Recordset& trovato = qoGestioneTabelle::colTabelle(indirizzi.alias());
                if (!trovato.isEOF())
                    nome = Testo(trovato.value(QStringLiteral("DescrizioneUtente")));
            }
            ultimo = {id, nome};
        }
        return ultimo.nome;
    };
}

// Column 1 holds the correspondent's name and columns 2 to 7 the entry's fields. Each table row
// gives the left edge, width and alignment code of one column.
void StampaElencoDocumenti(QWidget* finestra, db::Recordset& righe, bool lRiservatiBloccati, const NomeNominativo& nome)
{
    QOPrint stampa;
    stampa.Proprietario(finestra);
    stampa.Orientamento(2);
    const struct
    {
        double sinistra, larghezza;
        int allineamento;
    } colonne[] = {{15, 40, 1}, {56, 15, 3}, {80, 20, 1}, {105, 50, 1}, {160, 10, 1}, {195, 75, 1}, {270, 20, 1}};
    int numero = 0;
    // Columns are numbered from 1 in table order.
    for (const auto& colonna : colonne)
        stampa.Colonna(++numero, colonna.sinistra, colonna.larghezza, colonna.allineamento);
    // The header rule runs to 295 and the page number ends at 285. The six titles start at column
    // 2, because column 1's title "NOMINATIVO" goes in as the initial text.
    IntestazioneStampa(stampa, QStringLiteral("Elenco documenti"), 295, 285, QStringLiteral("NOMINATIVO"),
        {"DATA", "NUMERO", "OGGETTO", "EST.", "NOTE", "OPERATORE"}, 2);
    // recordCount is the total used for progress. If the engine does not start, the function
    // returns with nothing printed and nothing reported.
    if (!stampa.IniziaStampa(QStringLiteral("Elenco Documenti"), -999, 15, 0, 0, righe.recordCount()))
        return;
    QString errore;
    const bool riuscita = CorpoStampa(stampa, righe, [&](db::Recordset& riga) {
        // A row is masked only when locked and its own Riservato is true. Number, date, extension
        // and operator always print.
        const bool nascosto = lRiservatiBloccati && riga.value(QStringLiteral("Riservato")).toBool();
        stampa.Cella(1, nome(riga), false);
        stampa.Cella(2, riga.value(QStringLiteral("Data")).toDateTime().toString(QStringLiteral("dd/MM/yy")), false);
        stampa.Cella(3, Testo(riga.value(QStringLiteral("Numero"))), false);
        stampa.Cella(4, nascosto ? QStringLiteral("Documento riservato") : Testo(riga.value(QStringLiteral("Oggetto"))),
            false);
        stampa.Cella(5, Testo(riga.value(QStringLiteral("Estensione"))), false);
        stampa.Cella(6, nascosto ? QString() : Testo(riga.value(QStringLiteral("Note"))), false);
        stampa.Cella(7, Testo(riga.value(QStringLiteral("Operatore"))), false);
    }, errore);
    // CorpoStampa only fills `errore`; the report to the user is made here.
    if (!riuscita)
        SegnalaErroreStampa(finestra, errore);
}

// Runs in this order: query, open, empty check, reserved check, print. Any std::exception from
// opening, the reserved check or the name reads is reported as a print failure.
void StampaDocumenti(QWidget* finestra, const QString& cCondizioneDate, const QString& cCondizioneNominativo)
{
    const QString sql = QueryDocumenti(cCondizioneDate, cCondizioneNominativo);
    try {
        qoGestioneTabelle::GuardiaTabella elenco(QStringLiteral("TabElenco"));
        if (!qoGestioneTabelle::ApriTabella(kArchivio, sql, elenco.alias()))
            throw std::runtime_error("elenco dei documenti non leggibile");
        db::Recordset& righe = qoGestioneTabelle::colTabelle(elenco.alias());
        if (righe.isEOF()) {
            qoSistema::Messaggio(QStringLiteral("Nessun documento in elenco!"), 48, finestra->windowTitle());
            return;
        }
        // Because the check comes after the empty test, no password is asked for a list with
        // nothing to print.
        const bool bloccati = RiservatiBloccati(finestra, cCondizioneDate, cCondizioneNominativo);
        StampaElencoDocumenti(finestra, righe, bloccati, NomiDallaRubrica());
    } catch (const std::exception& errore) {
        SegnalaErroreStampa(finestra, QString::fromUtf8(errore.what()));
    }
}

// Moves the current request out before storing the new one. Passing the returned value back later
// restores the previous state.
RichiestaPassword ImpostaRichiestaPassword(RichiestaPassword richiesta)
{
    RichiestaPassword precedente = std::move(Richiesta());
    Richiesta() = std::move(richiesta);
    return precedente;
}

} // namespace lookups
