/*
 * Prints a look-up table as a portrait list that is exported at the same time. It also provides
 * the page header, row loop and failure report that the documents print reuses. StampaTabella
 * opens the settings' SQL under the settings' alias and, when rows exist, hands them to
 * StampaElenco. StampaElenco sets the columns and export columns, builds the header with
 * IntestazioneStampa, and starts the job. Only then does it feed rows through CorpoStampa with a
 * callback that prints and exports each row. Columns and header are set before IniziaStampa, and
 * rows are fed after it.
 */
#include "lookups/stampaelenco.h"

#include "core/messaggio.h"
#include "core/stringhe.h"
#include "core/tabelle.h"
#include "platform/db/recordset.h"
#include "platform/print/qoprint.h"
#include "shell/dittainlinea.h"

#include <QDate>
#include <QWidget>

#include <exception>

namespace lookups {
namespace {

const QString kArchivio = QStringLiteral("dbProtocollo");

QString Testo(const QVariant& valore)
{
    return valore.isNull() ? QString() : valore.toString();
}

// Columns are numbered from 1 in the order of the settings. All use alignment 1, and each
// contributes its title to the header.
void StampaElenco(QWidget* finestra, const ImpostazioniElenco& impostazioni, db::Recordset& righe)
{
    QOPrint stampa;
    stampa.Proprietario(finestra);
    stampa.EsportazioneAttiva(true);
    // The export file name comes from the window caption and the archive's code (see
    // NomeEsportazione).
    stampa.NomeDocumento(NomeEsportazione(finestra->windowTitle()));
    stampa.Orientamento(1);
    QStringList titoli;
    int numero = 0;
    for (const ColonnaElenco& colonna : impostazioni.colonne) {
        stampa.Colonna(++numero, colonna.sinistra, colonna.larghezza, 1);
        titoli << QString::fromUtf8(colonna.titolo);
    }
    IntestazioneStampa(stampa, QString::fromUtf8(impostazioni.titoloPagina), 200, 200, QString(), titoli, 1);
    const int totale = righe.recordCount();
    for (int i = 1; i <= titoli.size(); ++i)
        stampa.ColonnaEsportazione(i, i == 1, 0, i == 1 ? 1 : 0);
    if (!stampa.IniziaStampa(QString::fromUtf8(impostazioni.titoloLavoro), -999, 15, 0, 0, totale))
        return;
    bool titoliEsportati = false;
    QString errore;
    // The titles row goes into the export lazily, just before the first data row. Each later row
    // adds only its cells.
    const bool riuscita = CorpoStampa(stampa, righe, [&](db::Recordset& riga) {
        QStringList celle;
        for (const ColonnaElenco& colonna : impostazioni.colonne)
            celle << Testo(riga.value(QString::fromUtf8(colonna.campo)));
        for (int i = 0; i < celle.size(); ++i)
            stampa.Cella(i + 1, celle[i], false);
        if (!titoliEsportati) {
            for (int i = 0; i < titoli.size(); ++i)
                stampa.CampoEsportazione(i + 1, titoli[i]);
            stampa.RigaEsportazione();
            titoliEsportati = true;
        }
        for (int i = 0; i < celle.size(); ++i)
            stampa.CampoEsportazione(i + 1, celle[i]);
        stampa.RigaEsportazione();
    }, errore);
    if (!riuscita)
        SegnalaErroreStampa(finestra, errore);
}

} // namespace

void StampaTabella(QWidget* finestra, const ImpostazioniElenco& impostazioni)
{
    try {
        qoGestioneTabelle::GuardiaTabella tabella(QString::fromUtf8(impostazioni.alias));
        if (!qoGestioneTabelle::ApriTabella(kArchivio, QString::fromUtf8(impostazioni.sql), tabella.alias()))
            throw std::runtime_error("tabella non leggibile");
        db::Recordset& righe = qoGestioneTabelle::colTabelle(tabella.alias());
        // With no rows only a message appears and no print job is created.
        if (righe.recordCount() > 0)
            StampaElenco(finestra, impostazioni, righe);
        else
            qoSistema::Messaggio(QStringLiteral("Nessun elemento da stampare!"), 48, finestra->windowTitle());
    } catch (const std::exception& errore) {
        SegnalaErroreStampa(finestra, QString::fromUtf8(errore.what()));
    }
}

QString NomeEsportazione(const QString& cTitolo)
{
    // The archive code is appended before filtering and the cut to 52. A caption that alone yields
    // 52 or more characters therefore leaves no room for the code.
    return qoGestioneStringhe::SoloAlfanumerici(cTitolo + mDittaInLinea::Codice, true).left(52);
}

// Starts a new model and fills the header band between InizioIntestazione and FineIntestazione.
// The date line uses size 7 plain, the title size 15 bold, and the cell titles size 8; the footer
// is opened and closed empty.
void IntestazioneStampa(QOPrint& stampa, const QString& titolo, double fineLinea, double xPagina,
    const QString& testoIniziale, const QStringList& titoliCelle, int primaCella)
{
    QOPrintFont& carattere = stampa.Carattere();
    stampa.NuovoModello();
    stampa.InizioIntestazione();
    stampa.Linea(15, 26, fineLinea, 26, false);
    stampa.FineRiga();
    carattere.Bold(false);
    carattere.Size(7);
    stampa.Testo(qoGestioneStringhe::DataBreve(QDate::currentDate()), 1, 0, 15, false);
    stampa.Testo(QStringLiteral("Pag. [.PAGINA.]"), 2, 0, xPagina, true);
    stampa.FineRiga();
    carattere.Bold(true);
    carattere.Size(15);
    stampa.FineRiga();
    stampa.Testo(titolo, 6, 10, 0, false);
    stampa.FineRiga();
    carattere.Size(8);
    stampa.Testo(testoIniziale, 1, 23, 15, false);
    for (int i = 0; i < titoliCelle.size(); ++i)
        stampa.Cella(primaCella + i, titoliCelle[i], false);
    carattere.Size(8);
    stampa.Testo(QStringLiteral(" "), 0, 0, 0, false);
    stampa.FineRiga();
    stampa.FineIntestazione();
    stampa.InizioPiede();
    stampa.FinePiede();
}

// Before the loop the body opens with a blank text. The font goes back to plain size 8 so rows do
// not inherit the header's bold title.
bool CorpoStampa(QOPrint& stampa, db::Recordset& righe, const std::function<void(db::Recordset&)>& riga,
    QString& errore)
{
    stampa.OpzioneAvvio(true);
    stampa.Testo(QStringLiteral(" "), 1, 24, 0, false);
    stampa.Carattere().Bold(false);
    stampa.Carattere().Size(8);
    int fatte = 0;
    try {
        // Stops at the end of the rows or when the user cancels. The recordset is left on the row
        // where it stopped.
        while (!stampa.Annullato() && !righe.isEOF()) {
            stampa.FineRiga();
            riga(righe);
            stampa.FineRiga();
            // The counter passed is the number of rows finished, so after the first row it is 1.
            stampa.Avanzamento(++fatte);
            righe.moveNext();
        }
    } catch (const std::exception& eccezione) {
        // The rows fed so far are dropped: a print that stopped on a failure is not produced.
        errore = QString::fromUtf8(eccezione.what());
        return false;
    }
    // Fine ends the job. Even when it returns false, the run counts as a success unless the engine
    // has an error text.
    if (stampa.Fine() || stampa.Errore().isEmpty())
        return true;
    errore = stampa.Errore();
    return false;
}

// The error follows the fixed first line after a CR LF.
void SegnalaErroreStampa(QWidget* finestra, const QString& errore)
{
    qoSistema::Messaggio(QStringLiteral("Impossibile completare la stampa:") + QStringLiteral("\r\n") + errore, 16,
        finestra->windowTitle());
}

} // namespace lookups
