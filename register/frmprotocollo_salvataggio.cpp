// The entry card's confirm and the deletion of an entry: the card's values are handed to the save
// module (register/salvataggio.h); the window asks, tells and updates the card around it.
#include "register/frmprotocollo.h"

#include "core/database.h"
#include "core/diritti.h"
#include "core/messaggio.h"
#include "core/percorsi.h"
#include "framework/grigliacelle.h"
#include "platform/accounts/qouseraccounts.h"
#include "register/numeroprotocollo.h"
#include "register/salvataggio.h"
#include "shell/mainmodulo.h"

#include <QCheckBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

namespace {

QDate Data(const QVariant& testo)
{
    // The text is trimmed and parsed as dd/MM/yyyy. Empty or malformed text gives a date that is
    // not valid, and that date is passed on to the save module unchanged.
    return QDate::fromString(testo.toString().trimmed(), QStringLiteral("dd/MM/yyyy"));
}

// The new link ids back into column 3 of the grid.
void ScriviCollegamenti(GrigliaCelle* griglia, const std::vector<salvataggioProtocollo::Collegamento>& collegamenti)
{
    // Element i goes to grid row i + 1, because grid rows start at 1. This holds only while the
    // vector is in grid row order, as Collegamenti builds it.
    for (std::size_t i = 0; i < collegamenti.size(); ++i) {
        const int r = static_cast<int>(i) + 1;
        griglia->setCellText(r, 3, QString::number(collegamenti[i].idLink));
        // The value of column 3 holds the same id, scaled by Importo::kScala.
        griglia->setCellValue(r, 3, Importo::DaDecimillesimi(collegamenti[i].idLink * Importo::kScala));
    }
}

} // namespace

// For each grid row, pairs column 1 with column 3, the link id. Empty text converts to 0, which
// marks a link that is not yet saved.
std::vector<salvataggioProtocollo::Collegamento> frmProtocollo::Collegamenti(const GrigliaCelle* griglia)
{
    std::vector<salvataggioProtocollo::Collegamento> collegamenti;
    for (int r = 1; r <= griglia->Rows(); ++r)
        collegamenti.push_back({griglia->CellText(r, 1).toLongLong(), griglia->CellText(r, 3).toLongLong()});
    return collegamenti;
}

void frmProtocollo::SchedaConferma(DatiScheda& aDati, std::int32_t& IDRecord)
{
    salvataggioProtocollo::Voce voce;
    // Id 0 marks a new entry for the save module.
    voce.id = lNuovoProtocollo ? 0 : IDRecord;
    voce.numero = aDati.at(0)->Valore().toString().toLong();
    voce.duplicato = aDati.at(1)->Valore().toString();
    voce.data = Data(aDati.at(2)->Valore());
    voce.idIndirizzo = aDati.at(5)->Valore();
    voce.dataDocumento = Data(aDati.at(6)->Valore());
    voce.oggetto = aDati.at(7)->Valore().toString();
    voce.idClassificazione = aDati.at(8)->Valore();
    voce.note = aDati.at(9)->Valore().toString();
    voce.entrata = chkEntrata->isChecked();
    voce.riservato = chkRiservato->isChecked();
    voce.chiavi = Collegamenti(grdInput1);
    voce.nominativi = Collegamenti(grdInput2);
    // The check that the number is the proposed one runs only for a new entry.
    voce.numeroProposto = lNuovoProtocollo && NumeroProposto(voce.numero, voce.duplicato);
    voce.caricata = m_caricata;
    // Attachments are passed only for a new entry: sequence, description, extension and column 6
    // of each row.
    if (lNuovoProtocollo)
        for (int r = 1; r <= grdInput3->Rows(); ++r)
            voce.allegati.push_back({grdInput3->CellText(r, 1).toInt(), grdInput3->CellText(r, 2),
                                     grdInput3->CellText(r, 3), grdInput3->CellText(r, 6)});

    // On success Salva fills voce with the final id, number, duplicate marker and link ids, and
    // these are copied back into the card below.
    const salvataggioProtocollo::Esito esito = salvataggioProtocollo::Salva(Archivio(), voce, qoSistema::Percorso(10));
    if (!esito.salvato) {
        // A number the user chose, taken since the card's check, is refused as the check refuses it.
        const bool lNumeroPreso = esito.causa == QString::fromUtf8(numeroProtocollo::kNumeroDuplicato);
        qoSistema::Messaggio(lNumeroPreso ? esito.causa : QStringLiteral("Il protocollo non è stato salvato:\r\n") + esito.causa,
                             16, Titolo());
        if (lNumeroPreso)
            txtDuplicato->setFocus();
        // Tells the explorer bar that the confirm failed, so the card stays in edit.
        qoExplorerBar1->ConfermaFallita = true;
        return;
    }
    // The id goes back to the caller through the reference parameter.
    IDRecord = voce.id;
    m_caricata = voce.caricata;
    aDati.at(0)->setValore(static_cast<qlonglong>(voce.numero));
    aDati.at(1)->setValore(voce.duplicato);
    ScriviCollegamenti(grdInput1, voce.chiavi);
    ScriviCollegamenti(grdInput2, voce.nominativi);
    // A nonzero requested number means the number was changed. The message shows the requested
    // number, then the one assigned.
    if (esito.numeroRichiesto != 0)
        qoSistema::Messaggio(QStringLiteral("Numero di protocollo duplicato !\r\n\r\nIl numero di protocollo %1 verrà "
                                            "modificato in %2")
                                 .arg(esito.numeroRichiesto)
                                 .arg(voce.numero),
                             64, Titolo());
    // A pending main document is stored only when the entry has no stored document yet.
    if (!lDocumentoPresente)
        MemorizzaDocumento();
}

void frmProtocollo::SchedaElimina(DatiScheda& /*aDati*/, std::int32_t& IDRecord, bool& Annulla)
{
    QString cVoce;
    // The default text is the first column of the list's current row, if the list has a current
    // row.
    if (auto* elenco = Controllo<QTableView>("dbgElenco"); elenco && elenco->model() && elenco->currentIndex().isValid())
        cVoce = elenco->model()->index(elenco->currentIndex().row(), 0).data().toString().trimmed();
    try {
        // The list shows the bare number, which a marked entry shares with others.
        if (const QString numero = numeroProtocollo::NumeroDellaVoce(Archivio(), IDRecord); !numero.isEmpty())
            cVoce = numero;
    } catch (const std::exception&) {
        // An unreadable row keeps the list's text; the delete itself tells what went wrong.
    }
    // Any answer other than yes cancels the deletion.
    if (qoSistema::Messaggio(QStringLiteral("Confermi l'eliminazione del protocollo\r\n") + cVoce + QStringLiteral("?"),
                             292, Titolo()) != qoSistema::kSI) {
        Annulla = true;
        return;
    }
    const salvataggioProtocollo::Rimozione esito =
        salvataggioProtocollo::Elimina(Archivio(), IDRecord, qoSistema::Percorso(10));
    // A non-empty cause means the deletion failed, and the card's delete is cancelled.
    if (!esito.causa.isEmpty()) {
        qoSistema::Messaggio(QStringLiteral("Il protocollo non è stato eliminato:\r\n") + esito.causa, 16, Titolo());
        Annulla = true;
        return;
    }
    Annulla = false;
    if (!esito.rimossa) {
        // Another workstation deleted it after the list was read; the list is read again.
        qoSistema::Messaggio(QStringLiteral("Il protocollo non è più presente in archivio: nessun file è stato eliminato."),
                             48, Titolo());
        return;
    }
    // A failure to log the activity is only reported; the deletion stands.
    try {
        MainModulo::Account().RegistraAttivita(QStringLiteral("Eliminazione protocollo n. ") + esito.radice, 0);
    } catch (const std::exception& errore) {
        qoSistema::Messaggio(QStringLiteral("Il protocollo è stato eliminato, ma l'operazione non è stata registrata "
                                            "nel registro delle attività:\r\n") +
                                 QString::fromStdString(errore.what()),
                             48, Titolo());
    }
}

void frmProtocollo::Form_KeyDown(int KeyCode)
{
    // Acts only on key code 123, when F12Attivo allows it and the delete right cached by
    // CollegaDocumenti is held.
    if (KeyCode != 123 || !F12Attivo() || !lDirittoElimina)
        return;
    if (qoSistema::Messaggio(QStringLiteral("Verrà eliminato il file ") + cEstensioneArchiviata +
                                 QStringLiteral(" associato.\r\nIl protocollo non verrà eliminato.\r\nConfermi "
                                                "l'eliminazione?"),
                             292, QStringLiteral("Avvertenza")) != qoSistema::kSI)
        return;
    // The row as it stands now decides: a card shown before another workstation deleted the entry,
    // or deleted or replaced its document, deletes nothing.
    const salvataggioProtocollo::Rimozione esito = salvataggioProtocollo::EliminaDocumento(
        Archivio(), qoExplorerBar1->IDRecord(), {cEstensioneArchiviata, m_identitaArchiviata}, qoSistema::Percorso(10));
    // The stored row's extension and identity must match the ones the card loaded; a mismatch is
    // reported through the cause.
    if (!esito.causa.isEmpty())
        qoSistema::Messaggio(QStringLiteral("Il documento non è stato eliminato:\r\n") + esito.causa, 16, Titolo());
    // The card is read again from the database whatever the outcome, so it shows the row as it now
    // stands.
    qoExplorerBar1->RileggeDatabase();
    qoExplorerBar1->KeyPress(27);
}
