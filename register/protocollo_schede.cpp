// The internal cards of the entry: search keys (1), internal recipients (2) and attachments (3),
// their grids' keys, double clicks and pointer.
#include "register/frmprotocollo.h"

#include "core/database.h"
#include "core/messaggio.h"
#include "core/percorsi.h"
#include "core/tabelle.h"
#include "framework/decodifica.h"
#include "framework/grigliacelle.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/dialogs/collegamento.h"
#include "register/salvataggio.h"

#include <QApplication>
#include <QFile>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QStyle>

#include <stdexcept>
#include <utility>

namespace {

const QString kDb = QStringLiteral("dbProtocollo");

// Passes the events of the register window's controls to a handler; true from the handler
// swallows the event. Nothing is passed once the window is being destroyed.
class FiltroEventi : public QObject
{
public:
    using Gestore = std::function<bool(QObject*, QEvent*)>;
    FiltroEventi(frmProtocollo* finestra, Gestore gestore) : QObject(finestra), m_gestore(std::move(gestore)) {}

protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override
    {
        return qobject_cast<frmProtocollo*>(parent()) && m_gestore(oggetto, evento);
    }

private:
    Gestore m_gestore;
};

// A number cell: its text and its value.
void CellaNumero(GrigliaCelle* griglia, int nRiga, int nColonna, qlonglong n)
{
    griglia->setCellText(nRiga, nColonna, QString::number(n));
    griglia->setCellValue(nRiga, nColonna, Importo::DaDecimillesimi(n * Importo::kScala));
}

long NumeroCella(const GrigliaCelle* griglia, int nRiga, int nColonna)
{
    return griglia->CellText(nRiga, nColonna).trimmed().toLong();
}

} // namespace

// --- Set-up ----------------------------------------------------------------------------------

void frmProtocollo::ImpostaSchedeInterne()
{
    // The code's check (its decode rule) writes its description beside it.
    for (const std::uint8_t nDato : {std::uint8_t(11), std::uint8_t(12)})
        qoExplorerBar1->ImpostaValidate(nDato);

    auto* filtro = new FiltroEventi(this, [this](QObject* oggetto, QEvent* evento) {
        for (int n = 1; n <= 3; ++n)
            if (TastoGriglia(n, oggetto, evento))
                return true;
        if (oggetto == grdInput3->viewport()) {
            if (evento->type() == QEvent::MouseMove)
                PuntatoreAllegati(static_cast<QMouseEvent*>(evento)->position().toPoint());
            else if (evento->type() == QEvent::MouseButtonPress && lPuntatoreDocumento) {
                const QModelIndex cella = grdInput3->indexAt(static_cast<QMouseEvent*>(evento)->position().toPoint());
                if (cella.isValid() && cella.column() == 6) {
                    grdInput3->setSelectedRow(cella.row() + 1);
                    lModificaAllegato = true;
                    Controllo<dialoghi::Collegamento>("lblImporta2")->click();
                    return true;
                }
            }
        }
        if (evento->type() == QEvent::KeyPress && (oggetto == txtChiave || oggetto == txtNominativo)) {
            const int tasto = static_cast<QKeyEvent*>(evento)->key();
            lInvioRiga = tasto == Qt::Key_Return || tasto == Qt::Key_Enter;
            if (lInvioRiga) {
                // The description of the code typed shows at once; the outcome is the OK's business.
                const bool lChiave = oggetto == txtChiave;
                Controllo<QLabel>("etcLabel", lChiave ? 10 : 11)->hide();
                bool Cancel = false;
                qoExplorerBar1->ValidaCampo(Cancel, lChiave ? 11 : 12);
                if (Cancel) {
                    // Told once: the Enter goes no further, and the box keeps the code to correct.
                    lInvioRiga = false;
                    static_cast<QWidget*>(oggetto)->setFocus(Qt::OtherFocusReason);
                    return true;
                }
            }
        }
        return false;
    });
    for (GrigliaCelle* griglia : {grdInput1, grdInput2, grdInput3}) {
        griglia->installEventFilter(filtro);
        griglia->viewport()->installEventFilter(filtro);
    }
    grdInput3->viewport()->setMouseTracking(true);
    for (QWidget* controllo : {static_cast<QWidget*>(txtChiave), static_cast<QWidget*>(txtNominativo)})
        controllo->installEventFilter(filtro);
}

// Enter or a double click on the grid of card n opens its selected row, while the card's row
// area is closed; true when the event was used.
bool frmProtocollo::TastoGriglia(int nScheda, QObject* oggetto, QEvent* evento)
{
    GrigliaCelle* griglia = nScheda == 1 ? grdInput1 : nScheda == 2 ? grdInput2 : grdInput3;
    bool lApri = false;
    if (oggetto == griglia && evento->type() == QEvent::KeyPress) {
        const int tasto = static_cast<QKeyEvent*>(evento)->key();
        lApri = tasto == Qt::Key_Return || tasto == Qt::Key_Enter;
        if (std::exchange(lInvioRiga, false) && lApri)
            return true;
    } else if (oggetto == griglia->viewport() && evento->type() == QEvent::MouseButtonPress) {
        lInvioRiga = false;
    } else if (oggetto == griglia && (evento->type() == QEvent::FocusIn || evento->type() == QEvent::FocusOut)) {
        // The confirm gives the grid the focus by code; the user's own way in or out of it (a message
        // over the window aside) ends the confirm's Enter.
        const Qt::FocusReason motivo = static_cast<QFocusEvent*>(evento)->reason();
        if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason &&
            (evento->type() == QEvent::FocusOut || motivo != Qt::OtherFocusReason))
            lInvioRiga = false;
    } else if (oggetto == griglia->viewport() && evento->type() == QEvent::MouseButtonDblClick) {
        lApri = true;
    }
    if (!lApri || !Controllo<QWidget>("corScheda", nScheda)->isHidden())
        return false;
    qoExplorerBar1->ModificaSchedaInterna();
    return true;
}

// The document column of a stored row shows the pointing hand and the hint "APRI DOCUMENTO"; a
// pending row of a new entry has nothing stored to open yet.
void frmProtocollo::PuntatoreAllegati(const QPoint& posizione)
{
    const QModelIndex cella = grdInput3->indexAt(posizione);
    lPuntatoreDocumento = cella.isValid() && cella.column() == 6 && NumeroCella(grdInput3, cella.row() + 1, 5) > 0;
    if (lPuntatoreDocumento) {
        grdInput3->viewport()->setCursor(Qt::PointingHandCursor);
        grdInput3->setToolTip(QStringLiteral("APRI DOCUMENTO"));
    } else {
        grdInput3->viewport()->unsetCursor();
        grdInput3->setToolTip(QString());
    }
}

// --- Opening the row area --------------------------------------------------------------------

void frmProtocollo::SchedaInternaVisualizza(DatiScheda& /*aDati*/, std::uint8_t& nScheda, std::int32_t& nOperazione,
                                            bool& /*Annulla*/)
{
    lInvioRiga = false;
    Controllo<QLabel>("etcLabel", 13)->hide();
    if (nScheda == 1 || nScheda == 2)
        VisualizzaCollegamento(nScheda, nOperazione == 2);
    else if (nScheda == 3)
        VisualizzaSchedaAllegato(nOperazione == 2);
}

void frmProtocollo::VisualizzaCollegamento(int nScheda, bool lModifica)
{
    const bool lChiavi = nScheda == 1;
    GrigliaCelle* griglia = lChiavi ? grdInput1 : grdInput2;
    DatoScheda& dato = *qoExplorerBar1->aDati(lChiavi ? 11 : 12);
    QLabel* descrizione = Controllo<QLabel>("etcLabel", lChiavi ? 10 : 11);
    long& nIDLink = lChiavi ? nIDChiaveLink : nIDNominativoLink;
    const int r = griglia->SelectedRow();
    if (!lModifica || r < 1) {
        lNuovaRigaInterna = true;
        nIDLink = 0;
        dato.setValore(QString());
        descrizione->hide();
        return;
    }
    lNuovaRigaInterna = false;
    (lChiavi ? nRigheChiavi : nRigheNominativi) = r;
    nIDLink = NumeroCella(griglia, r, 3);
    const QString cCodice = griglia->CellText(r, 1).trimmed();
    dato.setValore(cCodice);
    descrizione->hide();
    if (cCodice.isEmpty())
        return;
    qoGestioneTabelle::GuardiaTabella tabella(lChiavi ? QStringLiteral("TabChiave") : QStringLiteral("TabNominativo"));
    const QString sql = lChiavi ? QStringLiteral("SELECT Descrizione FROM Chiavi WHERE ID=?")
                                : QStringLiteral("SELECT Nominativo FROM Nominativi WHERE ID=?");
    if (!qoGestioneTabelle::ApriTabella(kDb, sql, tabella.alias(), false, {cCodice.toLongLong()}))
        return;
    db::Recordset& riga = qoGestioneTabelle::colTabelle(tabella.alias());
    if (riga.isEOF())
        return;
    decodifica::MostraDescrizione(descrizione, riga.value(0).toString());
}

void frmProtocollo::VisualizzaSchedaAllegato(bool lModifica)
{
    QLabel* lblImporta2 = Controllo<QLabel>("lblImporta2");
    const int r = grdInput3->SelectedRow();
    if (!lModifica || r < 1) {
        lAllegatoScansito = false;
        const int nUltima = grdInput3->Rows();
        nSequenzaAllegato = nUltima > 0 ? NumeroCella(grdInput3, nUltima, 1) + 1 : 1;
        nIDAllegato = 0;
        cFileAllegato.clear();
        cEstensioneAllegato.clear();
        lblImporta2->setText(QStringLiteral("Importa documento da file"));
        Controllo<QWidget>("pctApri2")->hide();
        for (const char* nome : {"pctAcquisisci2", "lblAcquisisci2", "pctImporta2", "lblImporta2"})
            Controllo<QWidget>(nome)->show();
        lModificaAllegato = false;
        qoExplorerBar1->aDati(13)->setValore(QString());
        lNuovaRigaInterna = true;
        return;
    }
    // Only the description of a row changes: its file stays the one stored.
    lblImporta2->setText(QStringLiteral("Visualizza documento"));
    Controllo<QWidget>("pctApri2")->setVisible(!lNuovoProtocollo);
    lblImporta2->setVisible(!lNuovoProtocollo);
    for (const char* nome : {"pctAcquisisci2", "lblAcquisisci2", "pctImporta2"})
        Controllo<QWidget>(nome)->hide();
    lModificaAllegato = true;
    nSequenzaAllegato = NumeroCella(grdInput3, r, 1);
    qoExplorerBar1->aDati(13)->setValore(grdInput3->CellText(r, 2));
    nIDAllegato = NumeroCella(grdInput3, r, 5);
    cEstensioneAllegato = grdInput3->CellText(r, 3);
    cFileAllegato = grdInput3->CellText(r, 6);
    nRigheAllegati = r;
    lNuovaRigaInterna = false;
}

void frmProtocollo::SchedaInternaAnnulla(DatiScheda& /*aDati*/, std::uint8_t& /*nScheda*/, bool& /*Annulla*/)
{
    lInvioRiga = false; // an Enter refused in the row's box confirmed nothing
}

// --- Confirming the row ----------------------------------------------------------------------

void frmProtocollo::SchedaInternaConferma(DatiScheda& /*aDati*/, std::uint8_t& nScheda, std::int32_t& /*nOperazione*/,
                                          bool& Annulla)
{
    if (nScheda == 1 || nScheda == 2)
        Annulla = !ConfermaCollegamento(nScheda);
    else if (nScheda == 3)
        Annulla = !ConfermaAllegato();
    lInvioRiga = lInvioRiga && !Annulla;
}

bool frmProtocollo::ConfermaCollegamento(int nScheda)
{
    const bool lChiavi = nScheda == 1;
    GrigliaCelle* griglia = lChiavi ? grdInput1 : grdInput2;
    const std::uint8_t nDato = lChiavi ? 11 : 12;
    QLineEdit* campo = lChiavi ? txtChiave : txtNominativo;
    int& nRiga = lChiavi ? nRigheChiavi : nRigheNominativi;
    DatoScheda& dato = *qoExplorerBar1->aDati(nDato);

    int nParametro1 = 0, nParametro2 = 0;
    if (!dato.Verifica(nParametro1, nParametro2)) {
        campo->setFocus();
        return false;
    }
    const long nCodice = dato.Valore().toString().trimmed().toLong();
    if (lNuovaRigaInterna || nCodice != NumeroCella(griglia, nRiga, 1)) {
        for (int r = 1; r <= griglia->Rows(); ++r) {
            if (NumeroCella(griglia, r, 1) == nCodice) {
                qoSistema::Messaggio(lChiavi ? QStringLiteral("Chiave di ricerca già esistente!")
                                             : QStringLiteral("Nominativo già esistente!"),
                                     16, Titolo());
                campo->setFocus();
                return false;
            }
        }
    }
    bool Annulla = false;
    qoExplorerBar1->ValidaCampo(Annulla, nDato);
    if (Annulla) {
        campo->setFocus();
        return false;
    }

    griglia->setRedraw(false);
    if (lNuovaRigaInterna) {
        griglia->AddRow();
        nRiga = griglia->Rows();
        lNuovaRigaInterna = false;
    }
    CellaNumero(griglia, nRiga, 1, nCodice);
    griglia->setCellText(nRiga, 2, Controllo<QLabel>("etcLabel", lChiavi ? 10 : 11)->text());
    CellaNumero(griglia, nRiga, 3, lChiavi ? nIDChiaveLink : nIDNominativoLink);
    griglia->AutoHeightRow(nRiga);
    griglia->setSelectedRow(nRiga);
    griglia->setRedraw(true);
    lChiavi ? LarghezzeColonneChiavi() : LarghezzeColonneNominativi();
    return true;
}

bool frmProtocollo::ConfermaAllegato()
{
    if (lNuovaRigaInterna && cFileAllegato.isEmpty()) {
        qoSistema::Messaggio(QStringLiteral("Nessun file selezionato!"), 16, Titolo());
        return false;
    }
    const DatoScheda& descrizione = *qoExplorerBar1->aDati(13);
    const QString cDescrizione = descrizione.Valore().toString();
    // The box takes no more than the column keeps; a text set by the program may.
    if (cDescrizione.size() > descrizione.Lunghezza()) {
        qoSistema::Messaggio(QStringLiteral("La descrizione dell'allegato non può superare %1 caratteri!")
                                 .arg(descrizione.Lunghezza()),
                             48, Titolo());
        txtNomeFile->setFocus();
        return false;
    }
    if (!lNuovoProtocollo && nIDProtocollo == 0) {
        // The card's entry could not be loaded: a row here would never be stored.
        qoSistema::Messaggio(kVoceAssente + QStringLiteral("\r\nL'allegato non può essere salvato."), 16, Titolo());
        return false;
    }
    // A stored entry stores the row and its file at once; the grid shows the row once it is stored.
    const int nRiga = lNuovaRigaInterna ? 0 : nRigheAllegati;
    if (!lNuovoProtocollo && !SalvaAllegato(nRiga, cDescrizione))
        return false;

    grdInput3->setRedraw(false);
    if (lNuovaRigaInterna) {
        grdInput3->AddRow();
        nRigheAllegati = grdInput3->Rows();
        grdInput3->setItem(nRigheAllegati - 1, 6,
                           new QTableWidgetItem(QApplication::style()->standardIcon(QStyle::SP_FileIcon), QString()));
    }
    CellaNumero(grdInput3, nRigheAllegati, 1, nSequenzaAllegato);
    grdInput3->setCellTextFormat(nRigheAllegati, 1, 1);
    grdInput3->setCellText(nRigheAllegati, 2, cDescrizione);
    grdInput3->setCellText(nRigheAllegati, 3, cEstensioneAllegato);
    grdInput3->setCellTextFormat(nRigheAllegati, 3, 1);
    CellaNumero(grdInput3, nRigheAllegati, 4, nIDProtocollo);
    CellaNumero(grdInput3, nRigheAllegati, 5, nIDAllegato);
    grdInput3->setCellText(nRigheAllegati, 6, lNuovoProtocollo ? cFileAllegato : QString());
    grdInput3->AutoHeightRow(nRigheAllegati);
    grdInput3->setSelectedRow(nRigheAllegati);
    grdInput3->setRedraw(true);
    LarghezzeColonneAllegati();
    return true;
}

// Stores the attachment of grid row nRiga (0: a new one) of the stored entry: a new row takes the
// entry's next sequence number as the archive has it now, and its file is copied under the
// entry's stem, that number and no extension, in the same transaction. False, after telling the
// user why, when nothing was stored.
bool frmProtocollo::SalvaAllegato(int nRiga, const QString& cDescrizione)
{
    QString causa;
    if (nRiga > 0) {
        try {
            // The description as the grid shows it is the one the save may write over.
            if (nIDAllegato > 0)
                qoGestioneTabelle::ScriviRecord(kDb, QStringLiteral("ProtocolloDettagli"), static_cast<int>(nIDAllegato),
                                                QStringLiteral("TabAllegati"), [&](db::Recordset& riga) {
                                                    if (riga.value(QStringLiteral("Descrizione")).toString() !=
                                                        grdInput3->CellText(nRiga, 2))
                                                        throw qoGestioneTabelle::RigaCambiata();
                                                    riga.setValue(QStringLiteral("Descrizione"), cDescrizione);
                                                });
        } catch (const std::exception& errore) {
            causa = QString::fromUtf8(errore.what());
        }
    } else {
        const salvataggioProtocollo::AllegatoArchiviato archiviato = salvataggioProtocollo::ArchiviaAllegato(
            qoGestioneTabelle::colDatabase(kDb), nIDProtocollo, cFileAllegato, cEstensioneAllegato, cDescrizione,
            qoSistema::Percorso(10));
        causa = archiviato.causa;
        nSequenzaAllegato = causa.isEmpty() ? archiviato.sequenza : nSequenzaAllegato;
        nIDAllegato = archiviato.id;
    }
    if (!causa.isEmpty()) {
        qoSistema::Messaggio(QStringLiteral("L'allegato non è stato salvato:\r\n") + causa, 16, Titolo());
        return false;
    }
    // A scanned page is the program's own copy; an imported file is the user's.
    if (nRiga == 0 && !lAllegatoScansito &&
        qoSistema::Messaggio(QStringLiteral("Vuoi eliminare il file originale?"), 292, Titolo()) == qoSistema::kSI)
        QFile::remove(cFileAllegato);
    return true;
}

// --- Deleting the selected row ---------------------------------------------------------------

void frmProtocollo::SchedaInternaElimina(DatiScheda& /*aDati*/, std::uint8_t& nScheda, bool& /*Annulla*/)
{
    if (nScheda >= 1 && nScheda <= 3)
        EliminaRiga(nScheda);
}

void frmProtocollo::EliminaRiga(int nScheda)
{
    GrigliaCelle* griglia = nScheda == 1 ? grdInput1 : nScheda == 2 ? grdInput2 : grdInput3;
    const int r = griglia->SelectedRow();
    if (r < 1)
        return;
    static const char* const kDomande[] = {"Confermi l'eliminazione della chiave di ricerca",
                                           "Confermi l'eliminazione del nominativo",
                                           "Confermi l'eliminazione dell'allegato"};
    const QString cRiga =
        (griglia->CellText(r, 1) + (nScheda == 3 ? QStringLiteral("-") : QStringLiteral(" - ")) + griglia->CellText(r, 2))
            .trimmed();
    if (qoSistema::Messaggio(QString::fromUtf8(kDomande[nScheda - 1]) + QStringLiteral("\r\n") + cRiga +
                                 QLatin1Char('?'),
                             292, Titolo()) != qoSistema::kSI)
        return;
    // Links go with the entry's save; a stored attachment goes at once.
    if (nScheda == 3 && NumeroCella(griglia, r, 5) > 0 && !EliminaAllegatoArchiviato(r))
        return;
    griglia->RemoveRow(r);
    if (griglia->SelectedRow() > 1)
        griglia->setSelectedRow(griglia->SelectedRow() - 1);
    nScheda == 1 ? LarghezzeColonneChiavi() : nScheda == 2 ? LarghezzeColonneNominativi() : LarghezzeColonneAllegati();
}

// Deletes the stored attachment of row nRiga, then its file; false, after telling the user why,
// when the row stays stored. One deleted elsewhere meanwhile is told and leaves the grid.
bool frmProtocollo::EliminaAllegatoArchiviato(int nRiga)
{
    const salvataggioProtocollo::Rimozione esito = salvataggioProtocollo::EliminaAllegato(
        qoGestioneTabelle::colDatabase(kDb), static_cast<std::int32_t>(NumeroCella(grdInput3, nRiga, 5)),
        qoSistema::Percorso(10));
    if (!esito.causa.isEmpty()) {
        qoSistema::Messaggio(QStringLiteral("L'allegato non è stato eliminato:\r\n") + esito.causa, 16, Titolo());
        return false;
    }
    if (!esito.rimossa)
        qoSistema::Messaggio(QStringLiteral("L'allegato non è più presente in archivio: nessun file è stato eliminato."), 48,
                             Titolo());
    return true;
}
