// The receipt of an entry: the window's one print card.
#include "register/frmprotocollo.h"

#include "core/messaggio.h"
#include "core/tabelle.h"
#include "platform/db/recordset.h"
#include "platform/print/qoprint.h"
#include "shell/dittainlinea.h"

#include <QDateTime>

namespace {

const QString kRicevuta = QStringLiteral("TabRicevuta");

} // namespace

void frmProtocollo::Stampa(std::uint8_t& nScheda)
{
    // Only card 0 prints a receipt; any other card number does nothing.
    if (nScheda != 0)
        return;
    // Opens the current entry under the TabRicevuta alias, which StampaRicevuta reads while the
    // guard keeps it.
    qoGestioneTabelle::GuardiaTabella tabella(kRicevuta);
    const bool lAperta = qoGestioneTabelle::ApriTabella(QStringLiteral("dbProtocollo"),
                                                        QStringLiteral("SELECT * FROM Protocollo WHERE ID=?"),
                                                        tabella.alias(), false, {qoExplorerBar1->IDRecord()});
    // Prints only when the query opened and found the entry; otherwise the user is told there is
    // nothing to print.
    if (lAperta && !qoGestioneTabelle::colTabelle(tabella.alias()).isEOF())
        StampaRicevuta();
    else
        qoSistema::Messaggio(QStringLiteral("Nessuna ricevuta da stampare!"), 48, Titolo());
}

void frmProtocollo::StampaRicevuta()
{
    // Reads the row that Stampa opened under the same alias, so it must run while that table is
    // still open.
    const db::Recordset& riga = qoGestioneTabelle::colTabelle(kRicevuta);
    // A reserved entry of a protected archive shows its subject only to who knows the password.
    QString cOggetto = riga.value(QStringLiteral("Oggetto")).toString();
    // The subject is hidden only when the entry is reserved, the archive is protected and the
    // password is not accepted.
    if (riga.value(QStringLiteral("Riservato")).toBool() && RiservatiProtetti() && !PasswordRiservatiAccettata())
        cOggetto = QStringLiteral("Documento riservato");

    QOPrint stampa;
    stampa.Proprietario(this);
    stampa.Orientamento(1);
    stampa.NuovoModello();
    stampa.InizioIntestazione();
    QOPrintFont& carattere = stampa.Carattere();
    carattere.Name(QStringLiteral("Arial"));
    carattere.Size(14);
    carattere.Bold(true);
    stampa.Testo(QStringLiteral("Ricevuta"), 6, 0, 0, true);
    carattere.Bold(false);
    carattere.Size(12);
    stampa.Testo(mDittaInLinea::Descrizione, 6, 0, 0, false);
    stampa.Testo(QStringLiteral(" "), 0, 0, 0, true);
    stampa.FineIntestazione();
    stampa.InizioPiede();
    carattere.Bold(false);
    carattere.Size(10);
    stampa.Testo(QStringLiteral(" "), 0, 0, 0, true);
    stampa.FinePiede();
    stampa.Colonna(1, 15, 170, 1);
    // A print that cannot start ends here with nothing printed.
    if (!stampa.IniziaStampa(QStringLiteral("Ricevuta"), 10, 15, 5, 5, 1))
        return;
    stampa.OpzioneAvvio(true);
    stampa.Avanzamento(1);
    carattere.Size(12);
    stampa.Testo(QStringLiteral("Nr. Protocollo: ") + riga.value(QStringLiteral("Numero")).toString(), 1, 25, 15, true);
    stampa.Testo(QStringLiteral(" "), 0, 0, 0, true);
    stampa.Testo(QStringLiteral("Data Protocollo: ") +
                     riga.value(QStringLiteral("Data")).toDateTime().toString(QStringLiteral("dd/MM/yyyy")),
                 1, 0, 15, true);
    stampa.Testo(QStringLiteral(" "), 0, 0, 0, true);
    stampa.Cella(1, QStringLiteral("Oggetto: ") + cOggetto, true);
    stampa.FineRiga();
    // A message appears only when Fine fails and gives an error text; a failure with no text stays
    // silent.
    if (!stampa.Fine() && !stampa.Errore().isEmpty())
        qoSistema::Messaggio(QStringLiteral("Impossibile completare la stampa:\r\n") + stampa.Errore(), 16, Titolo());
}
