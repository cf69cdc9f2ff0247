// The entry card: a new entry with its proposed number and the check of its number, the loading
// of a stored entry with its grids and document, the guard of reserved entries.
#include "register/frmprotocollo.h"

#include "core/database.h"
#include "core/datiglobali.h"
#include "core/messaggio.h"
#include "core/percorsi.h"
#include "core/tabelle.h"
#include "framework/grigliacelle.h"
#include "platform/db/recordset.h"
#include "platform/files/filesystem.h"
#include "register/numeroprotocollo.h"
#include "register/cartellaallegati.h"
#include "register/salvataggio.h"

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTableView>

namespace {

// The connection name that every query on this card opens its tables on, and the one Archivio
// hands to the save routines.
const QString kDb = QStringLiteral("dbProtocollo");

// A stored id as the card shows it: empty for Null and 0.
QString Codice(const QVariant& valore)
{
    // Null and zero both come out as an empty box, so an entry with no linked address or
    // classification shows nothing rather than "0". For example, 0 gives "" and 17 gives "17". A
    // text that is not a number also converts to 0 and shows empty.
    return valore.isNull() || valore.toLongLong() == 0 ? QString() : valore.toString();
}

// A grid cell written as text and, for a number, also as the cell's number.
void Cella(GrigliaCelle* griglia, int nRiga, int nColonna, const QVariant& valore)
{
    // The text is always written. The numeric value is written only when the variant is a whole
    // number that is not held as a string, so callers pass .toString() to keep a column as text
    // only.
    griglia->setCellText(nRiga, nColonna, valore.toString());
    bool numero = false;
    const qlonglong n = valore.toLongLong(&numero);
    if (numero && valore.typeId() != QMetaType::QString)
        griglia->setCellValue(nRiga, nColonna, Importo::DaDecimillesimi(n * Importo::kScala));
}

} // namespace

// An absent key gives an invalid QVariant, so callers can test it with isNull() or read it as an
// empty string.
QVariant frmProtocollo::Sessione(const QString& chiave)
{
    const mDittaInLinea::DatiGlobali& dati = mDittaInLinea::colDatiGlobali();
    return dati.Contiene(chiave) ? dati.Item(chiave) : QVariant();
}

// The same connection as kDb, returned as the object the save routines take.
db::Connection& frmProtocollo::Archivio()
{
    return qoGestioneTabelle::colDatabase(kDb);
}

// --- A new entry -------------------------------------------------------------------------------

void frmProtocollo::SchedaAzzera(DatiScheda& aDati, QString& /*cIntestazione*/)
{
    // Set before anything else, because SchedaValidate checks the number only while this flag is
    // true.
    lNuovoProtocollo = true;
    txtData->setEnabled(true);
    txtNumero->setEnabled(true);
    txtDuplicato->setEnabled(true);
    lDocumentoScansito = false;

    lblAcquisisci->show();
    pctAcquisisci->show();
    pctImporta->show();
    pctApri->hide();
    for (QWidget* controllo : {static_cast<QWidget*>(txtNumero), static_cast<QWidget*>(etcNumero),
                               static_cast<QWidget*>(txtDuplicato), static_cast<QWidget*>(etcDuplicato)})
        controllo->show();
    etcProtocollo->hide();

    chkEntrata->setChecked(true);
    // The handler is called directly, so its effects follow the tick set on the line above.
    chkEntrata_Click();
    chkRiservato->setChecked(false);
    chkEntrata->setEnabled(true);
    chkUscita->setEnabled(true);
    Controllo<QLabel>("etcLabel", 54)->hide();

    // Pending documents of an earlier card are forgotten.
    nIDProtocollo = 0;
    cFileDocumento.clear();
    cEstensioneDocumento.clear();
    cFileAllegato.clear();
    cEstensioneAllegato.clear();
    lAllegatoScansito = false;

    // The three grids are emptied and their row counters zeroed together, so no key, name or
    // attachment of the previous entry survives. The column widths are applied again on the empty
    // grids.
    for (GrigliaCelle* griglia : {grdInput1, grdInput2, grdInput3})
        griglia->setRowCount(0);
    nRigheChiavi = nRigheNominativi = nRigheAllegati = 0;
    LarghezzeColonneChiavi();
    LarghezzeColonneNominativi();
    LarghezzeColonneAllegati();

    // With no document, the label offers import instead of viewing. This matches what
    // MostraDocumento(false) would set.
    lDocumentoPresente = false;
    lblDocumento->setText(QStringLiteral("Importa documento da file"));
    // Proposes the number before the date is filled in. ProssimoNumero also records it in
    // nProssimoNumero, which NumeroProposto compares against later.
    ProssimoNumero();
    // Today's date, as text in the dd/MM/yyyy form that the date field uses.
    aDati.at(2)->setValore(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
}

void frmProtocollo::ProssimoNumero()
{
    // Stays 1 when the table has no rows, so the first entry of an empty register is proposed as
    // number 1.
    long nProssimo = 1;
    {
        // The inner block bounds the guard's life, so it ends before the proposal is stored.
        qoGestioneTabelle::GuardiaTabella tabella(QStringLiteral("TabProtocollo1"));
        // If the table cannot be opened, nothing is proposed and nProssimoNumero keeps its earlier
        // value. Ordering by Numero alone ignores the mark: with 41 and 41A stored, the proposal
        // is 42.
        if (!qoGestioneTabelle::ApriTabella(kDb, QStringLiteral("SELECT TOP 1 Data, Numero FROM Protocollo ORDER BY Numero DESC"),
                                            tabella.alias(), true))
            return;
        db::Recordset& righe = qoGestioneTabelle::colTabelle(tabella.alias());
        if (!righe.isEOF())
            nProssimo = static_cast<long>(righe.value(QStringLiteral("Numero")).toLongLong()) + 1;
    }
    // Stored in the member as well as the field, because SchedaValidate must tell an untouched
    // proposal from a number the user typed.
    nProssimoNumero = nProssimo;
    qoExplorerBar1->aDati(0)->setValore(static_cast<qlonglong>(nProssimoNumero));
}

void frmProtocollo::SchedaValidate(DatiScheda& aDati, bool& Annulla, std::uint8_t& nControllo)
{
    // A stored entry keeps its number; a single field is checked by its own rules only.
    if (nControllo != 255 || !lNuovoProtocollo)
        return;
    // The mark is read as text. An empty mark is the ordinary case of a number without duplicates.
    const QString cDuplicato = aDati.at(1)->Valore().toString();
    // Anything that is not a whole number converts to 0, as does an empty box. Both then fail the
    // check below as an invalid number.
    const long nNumero = aDati.at(0)->Valore().toString().trimmed().toLong();
    // The proposal left as it was may have been taken meanwhile by another workstation: the save
    // then takes the next free number and says so. A number or mark the user chose must be free.
    const bool lProposta = NumeroProposto(nNumero, cDuplicato);
    QString cMessaggio;
    // The focus goes to the mark field by default. Only an invalid number moves it to the number
    // field, so a duplicate also lands on the mark.
    QLineEdit* campo = txtDuplicato;
    if (nNumero < 1) {
        cMessaggio = QString::fromUtf8(numeroProtocollo::kNumeroNonValido);
        campo = txtNumero;
    } else if (!numeroProtocollo::SiglaValida(cDuplicato)) {
        cMessaggio = QString::fromUtf8(numeroProtocollo::kSiglaNonValida);
    } else if (!lProposta && EsisteNumero(nNumero, cDuplicato)) {
        cMessaggio = QString::fromUtf8(numeroProtocollo::kNumeroDuplicato);
    }
    // The checks run in order and only the first failure is reported. For example, number 0 with a
    // bad mark shows only the invalid-number message.
    if (cMessaggio.isEmpty())
        return;
    qoSistema::Messaggio(cMessaggio, 16, Titolo());
    // Annulla tells the caller that the confirmation is refused.
    Annulla = true;
    campo->setFocus();
}

bool frmProtocollo::NumeroProposto(long nNumero, const QString& cDuplicato) const
{
    // True only for the exact proposal with no mark. Number 42 proposed and left as 42 with mark
    // "A" is not the proposal, so it is checked against the archive.
    return nNumero == nProssimoNumero && cDuplicato.isEmpty();
}

bool frmProtocollo::EsisteNumero(long nNumero, const QString& cDuplicato)
{
    // The mark is a bound value; older rows may hold a Null mark, which counts as the empty one.
    qoGestioneTabelle::GuardiaTabella tabella(QStringLiteral("rsControllo"));
    // The number is put into the text as a long, so only digits enter the query. The mark is bound
    // once for each of the two placeholders. A query that cannot be opened reports the number as
    // free.
    if (!qoGestioneTabelle::ApriTabella(
            kDb,
            QStringLiteral("SELECT ID FROM Protocollo WHERE Numero=%1 AND (Duplicato=? OR (Duplicato IS NULL AND ?=''))")
                .arg(nNumero),
            tabella.alias(), false, {cDuplicato, cDuplicato}))
        return false;
    // Any row found means that number and mark are already taken.
    return !qoGestioneTabelle::colTabelle(tabella.alias()).isEOF();
}

// --- Opening a stored entry ------------------------------------------------------------------------

void frmProtocollo::SelezioneValidate(std::int32_t& IDRecord, bool& Annulla, std::int32_t /*Operazione*/)
{
    // Only the reserved flag is read here, before the card loads, so a refused password stops the
    // entry from being shown at all.
    bool lRiservato = false;
    {
        qoGestioneTabelle::GuardiaTabella tabella(QStringLiteral("TabRiservato"));
        // If the table cannot be opened, Annulla stays as it came in and the selection goes ahead.
        if (!qoGestioneTabelle::ApriTabella(kDb, QStringLiteral("SELECT Riservato FROM Protocollo WHERE ID=%1").arg(IDRecord),
                                            tabella.alias()))
            return;
        db::Recordset& righe = qoGestioneTabelle::colTabelle(tabella.alias());
        if (righe.isEOF()) {
            // Deleted at another workstation after the list was read.
            Annulla = true;
        } else {
            lRiservato = righe.value(0).toBool();
        }
    }
    // The list is read again so the vanished row leaves it, and the selection stops here.
    if (Annulla) {
        qoSistema::Messaggio(kVoceAssente, 48, Titolo());
        qoExplorerBar1->RileggeDatabase();
        return;
    }
    // The password is asked only when the entry is reserved and a password is set. Otherwise
    // Annulla keeps its value.
    if (lRiservato && RiservatiProtetti())
        Annulla = !PasswordRiservatiAccettata();
}

bool frmProtocollo::RiservatiProtetti()
{
    // Reserved entries count as protected only while the session holds a non-empty password.
    return !Sessione(QStringLiteral("PasswordRiservati")).toString().isEmpty();
}

bool frmProtocollo::PasswordRiservatiAccettata()
{
    // Asked every time, whatever an earlier answer was.
    mDittaInLinea::ImpostaDatoGlobale(QStringLiteral("DocRiservati"), 3);
    // The dialog is expected to leave its answer in DocRiservati. Here any value other than the 3
    // set just before it counts as accepted.
    ChiediPasswordRiservati(this);
    if (Sessione(QStringLiteral("DocRiservati")).toInt() != 3)
        return true;
    qoSistema::Messaggio(QStringLiteral("Password errata: visualizzazione non consentita!"), 16, Titolo());
    return false;
}

void frmProtocollo::SchedaCarica(DatiScheda& aDati, std::int32_t& IDRecord, QString& /*cIntestazione*/,
                                 std::uint8_t& /*nScheda*/)
{
    lNuovoProtocollo = false;
    lblAcquisisci->hide();
    pctAcquisisci->hide();
    // Only the administrator may correct the registration date of a stored entry.
    const QVariant tipoUtente = Sessione(QStringLiteral("TipoUtente"));
    // Only a TipoUtente equal to 0 enables the date. A missing value or any other type leaves it
    // locked.
    txtData->setEnabled(!tipoUtente.isNull() && tipoUtente.toInt() == 0);
    txtNumero->setEnabled(false);
    txtDuplicato->setEnabled(false);
    Controllo<QLabel>("etcLabel", 54)->hide();
    chkEntrata->setEnabled(true);
    chkUscita->setEnabled(true);
    etcProtocollo->show();
    // Both are cleared before the read, so an early return leaves no id and no snapshot of an
    // earlier entry.
    nIDProtocollo = 0;
    m_caricata = {}; // an entry that does not load is never saved over

    {
        qoGestioneTabelle::GuardiaTabella tabella(QStringLiteral("TabProtocollo"));
        if (!qoGestioneTabelle::ApriTabella(kDb, QStringLiteral("SELECT * FROM Protocollo WHERE ID=%1").arg(IDRecord),
                                            tabella.alias()))
            return;
        db::Recordset& riga = qoGestioneTabelle::colTabelle(tabella.alias());
        if (riga.isEOF()) {
            // Deleted at another workstation after it was chosen: the card stays empty.
            qoSistema::Messaggio(kVoceAssente, 48, Titolo());
            return;
        }
        // The stored row is kept as read, alongside the links taken after the grids load.
        m_caricata.riga = salvataggioProtocollo::LeggiRiga(riga);
        const qlonglong nNumero = riga.value(QStringLiteral("Numero")).toLongLong();
        const QString cDuplicato = riga.value(QStringLiteral("Duplicato")).toString();
        aDati.at(0)->setValore(nNumero);
        aDati.at(1)->setValore(cDuplicato);
        aDati.at(2)->setValore(riga.value(QStringLiteral("Data")));
        {
            qoGestioneTabelle::GuardiaTabella configurazione(QStringLiteral("TabConf"));
            // If the configuration cannot be read or has no row, the label keeps whatever text it
            // had before.
            if (qoGestioneTabelle::ApriTabella(kDb, QStringLiteral("SELECT * FROM Configurazione"), configurazione.alias())) {
                db::Recordset& conf = qoGestioneTabelle::colTabelle(configurazione.alias());
                if (!conf.isEOF()) {
                    // Reads one configuration column by its name, as text.
                    const auto testo = [&](const char* campo) { return conf.value(QString::fromLatin1(campo)).toString(); };
                    etcProtocollo->setText(QStringLiteral("Prot. nr. ") +
                                           numeroProtocollo::NumeroProtocolloEsteso(testo("Prefisso1"), testo("Prefisso2"),
                                                                                     static_cast<long>(nNumero), cDuplicato,
                                                                                     testo("Suffisso1"), testo("Suffisso2")));
                }
            }
        }
        // Ids go through Codice, so a stored 0 or Null shows as an empty code.
        aDati.at(5)->setValore(Codice(riga.value(QStringLiteral("IDIndirizzo"))));
        aDati.at(6)->setValore(riga.value(QStringLiteral("DataDocumento")));
        const bool lEntrata = riga.value(QStringLiteral("Entrata")).toBool();
        // Both boxes are set, so exactly one of them is ticked whatever they showed before.
        chkEntrata->setChecked(lEntrata);
        chkUscita->setChecked(!lEntrata);
        chkRiservato->setChecked(riga.value(QStringLiteral("Riservato")).toBool());
        aDati.at(7)->setValore(riga.value(QStringLiteral("Oggetto")).toString());
        aDati.at(8)->setValore(Codice(riga.value(QStringLiteral("IDClassificazione"))));
        // The file root is the number followed by the mark. For example, 42 with "A" gives "42A",
        // and 42 with no mark gives "42". An empty stored extension means the entry has no
        // document.
        CaricaDocumento((QString::number(nNumero) + cDuplicato).trimmed(),
                        riga.value(QStringLiteral("Estensione")).toString());
        aDati.at(9)->setValore(riga.value(QStringLiteral("Note")).toString());
        // Set only after the whole row is read. Any earlier return leaves it at 0.
        nIDProtocollo = IDRecord;
    }

    // The key and name snapshots are taken from the grids right after these two loads fill them,
    // before the attachments load.
    CaricaChiavi(IDRecord);
    CaricaNominativi(IDRecord);
    m_caricata.chiavi = Collegamenti(grdInput1);
    m_caricata.nominativi = Collegamenti(grdInput2);
    CaricaAllegati(IDRecord);
    // A stored entry shows its number only as the composed label, so the editable number and mark
    // fields are hidden.
    for (QWidget* controllo : {static_cast<QWidget*>(txtNumero), static_cast<QWidget*>(etcNumero),
                               static_cast<QWidget*>(txtDuplicato), static_cast<QWidget*>(etcDuplicato)})
        controllo->hide();
}

void frmProtocollo::CaricaDocumento(const QString& cRadice, const QString& cEstensione)
{
    // The folder where the documents are kept. The stored path starts as folder plus root, without
    // the extension.
    const QString cCartella = qoSistema::Percorso(10);
    cFileArchiviato = cCartella + cRadice;
    cEstensioneArchiviata = cEstensione;
    // Cleared first, so an entry whose file is not found carries no identity.
    m_identitaArchiviata.clear();
    // An entry without a document is shown as it is: nothing is written while a card loads.
    if (!cEstensione.isEmpty()) {
        // Gives the file name found for the root, or an empty name when there is none.
        QString cNome = cartellaAllegati::Risolvi(cCartella, cRadice);
        // The folder is there and the file is not: the entry has lost its document, unless it comes
        // back from where a deletion that never finished set it aside. A folder out of reach (a
        // share that is down) leaves the entry as stored.
        if (cNome.isEmpty() && QOFileSystem::EsisteCartella(cCartella)) {
            // When the reset succeeds, the list is read again and the extension is dropped, so the
            // card shows no document. When it fails, the name is looked up once more, in case the
            // file is back in place.
            if (AzzeraDocumento()) {
                qoExplorerBar1->RileggeDatabase();
                cEstensioneArchiviata.clear();
                qoSistema::Messaggio(
                    QStringLiteral("Il documento del protocollo non è stato trovato nella cartella degli allegati."), 48,
                    Titolo());
            } else {
                cNome = cartellaAllegati::Risolvi(cCartella, cRadice);
            }
        }
        // The stored path and the file identity are taken only when a file was actually found.
        if (!cNome.isEmpty()) {
            cFileArchiviato = cCartella + cNome;
            m_identitaArchiviata = QOFileSystem::IdentitaFile(cFileArchiviato);
        }
    }
    // Presence follows the extension, not the file. With the folder out of reach, the entry still
    // shows a document at folder plus root.
    MostraDocumento(!cEstensioneArchiviata.isEmpty());
}

void frmProtocollo::MostraDocumento(bool lPresente)
{
    lDocumentoPresente = lPresente;
    // The viewing control and the import controls are mutually exclusive, so only one way to
    // handle the document is offered.
    lblDocumento->setText(lPresente ? QStringLiteral("Visualizza documento") : QStringLiteral("Importa documento da file"));
    pctApri->setVisible(lPresente);
    pctAcquisisci->setVisible(!lPresente);
    lblAcquisisci->setVisible(!lPresente);
    pctImporta->setVisible(!lPresente);
    if (lPresente) {
        // The full name is the stored path with the extension appended.
        cFileDocumento = cFileArchiviato + cEstensioneArchiviata;
    } else {
        // Clearing these means a later view or save finds no leftover document from this entry.
        cFileArchiviato.clear();
        cFileDocumento.clear();
        cEstensioneDocumento.clear();
        lDocumentoScansito = false;
    }
}

bool frmProtocollo::AzzeraDocumento()
{
    // A failure keeps the extension; the next load tries again.
    const std::int32_t nId = qoExplorerBar1->IDRecord();
    // The id comes from the explorer bar, because nIDProtocollo is still 0 while SchedaCarica runs
    // this check. An id of 0 returns false without touching the archive.
    return nId != 0 &&
           salvataggioProtocollo::AzzeraDocumentoMancante(Archivio(), nId, qoSistema::Percorso(10));
}

int frmProtocollo::CaricaGriglia(GrigliaCelle* griglia, const QString& sql, const QString& alias, bool lCrea,
                                 const std::function<void(int nRiga, const db::Recordset& dati)>& scrivi)
{
    qoGestioneTabelle::GuardiaTabella tabella(alias);
    // Returns -1 and leaves the grid untouched when the table cannot be opened. Callers then keep
    // their previous row count.
    if (!qoGestioneTabelle::ApriTabella(kDb, sql, tabella.alias(), lCrea))
        return -1;
    griglia->setFocusPolicy(Qt::StrongFocus);
    // Redraw is off while rows are added and restored at the end.
    griglia->setRedraw(false);
    griglia->setRowCount(0);
    int nRighe = 0;
    for (db::Recordset& righe = qoGestioneTabelle::colTabelle(tabella.alias()); !righe.isEOF(); righe.moveNext()) {
        griglia->AddRow();
        // Rows are numbered from 1, so the writer receives 1..n. After three records the result is
        // 3.
        scrivi(++nRighe, righe);
        griglia->AutoHeightRow(nRighe);
    }
    // The first row is selected only when at least one was loaded.
    if (nRighe > 0)
        griglia->setSelectedRow(1);
    griglia->setRedraw(true);
    return nRighe;
}

int frmProtocollo::CaricaCollegamenti(GrigliaCelle* griglia, const QString& sql, const QString& alias,
                                      const QString& cDescrizione, const QString& cLink)
{
    // Column 1 takes the row id, column 2 the description as text only, and column 3 the link
    // row's id.
    return CaricaGriglia(griglia, sql, alias, false, [&](int r, const db::Recordset& dati) {
        Cella(griglia, r, 1, dati.value(QStringLiteral("ID")));
        Cella(griglia, r, 2, dati.value(cDescrizione).toString());
        Cella(griglia, r, 3, dati.value(cLink));
    });
}

void frmProtocollo::CaricaChiavi(std::int32_t IDRecord)
{
    const int n = CaricaCollegamenti(grdInput1,
                                     QStringLiteral("SELECT Chiavi.*, ChiaviLink.ID AS IDChiaveLink FROM ChiaviLink LEFT "
                                                    "JOIN Chiavi ON Chiavi.Id=ChiaviLink.IDChiave WHERE IDProtocollo=%1")
                                         .arg(IDRecord),
                                     QStringLiteral("TabChiavi"), QStringLiteral("Descrizione"),
                                     QStringLiteral("IDChiaveLink"));
    // A failed load keeps the old count, but the widths are applied either way.
    if (n >= 0)
        nRigheChiavi = n;
    LarghezzeColonneChiavi();
}

void frmProtocollo::CaricaNominativi(std::int32_t IDRecord)
{
    const int n = CaricaCollegamenti(
        grdInput2,
        QStringLiteral("SELECT Nominativi.*, NominativiLink.ID AS IDNominativoLink FROM NominativiLink LEFT JOIN "
                       "Nominativi ON Nominativi.Id=NominativiLink.IDNominativo WHERE IDProtocollo=%1")
            .arg(IDRecord),
        QStringLiteral("TabNominativi"), QStringLiteral("Nominativo"), QStringLiteral("IDNominativoLink"));
    if (n >= 0)
        nRigheNominativi = n;
    LarghezzeColonneNominativi();
}

void frmProtocollo::CaricaAllegati(std::int32_t IDRecord)
{
    const QIcon icona = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    const int n = CaricaGriglia(
        grdInput3, QStringLiteral("SELECT * FROM ProtocolloDettagli WHERE IDProtocollo=%1 ORDER BY Sequenza").arg(IDRecord),
        QStringLiteral("rsAllegati"), true, [this, &icona](int r, const db::Recordset& dati) {
            // Sequenza and the two ids are written as numbers as well as text. Description and
            // extension are text only.
            Cella(grdInput3, r, 1, dati.value(QStringLiteral("Sequenza")));
            grdInput3->setCellTextFormat(r, 1, 1);
            Cella(grdInput3, r, 2, dati.value(QStringLiteral("Descrizione")).toString());
            Cella(grdInput3, r, 3, dati.value(QStringLiteral("Estensione")).toString());
            grdInput3->setCellTextFormat(r, 3, 1);
            Cella(grdInput3, r, 4, dati.value(QStringLiteral("IDProtocollo")));
            Cella(grdInput3, r, 5, dati.value(QStringLiteral("ID")));
            // setItem counts rows from 0, unlike the 1-based row that Cella takes, hence r - 1.
            grdInput3->setItem(r - 1, 6, new QTableWidgetItem(icona, QString()));
        });
    if (n >= 0)
        nRigheAllegati = n;
    LarghezzeColonneAllegati();
}

// --- The card on screen ------------------------------------------------------------------------------

void frmProtocollo::SchedaVisualizza(DatiScheda& /*aDati*/, std::int32_t& nTipo, std::uint8_t& nScheda)
{
    // The detail block is rebuilt on every display. lSchedaProtocollo is reset here and set again
    // only for page 0 of the card view.
    AggiornaDettaglio();
    lSchedaProtocollo = false;
    if (nTipo == 3) {
        // The list's row change rebuilds the detail block too (the list's model is in place now).
        auto* elenco = Controllo<QTableView>("dbgElenco");
        // UniqueConnection keeps repeated displays from connecting the same handler more than
        // once.
        if (elenco && elenco->selectionModel())
            connect(elenco->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                    &frmProtocollo::AggiornaDettaglio, Qt::UniqueConnection);
    }
    if (nTipo != 2)
        return;
    if (nScheda == 0) {
        // The attachment labels appear only when the attachments grid has rows.
        const bool lAllegati = grdInput3->Rows() > 0;
        Controllo<QLabel>("etcLabel", 14)->setVisible(lAllegati);
        etcAllegati->setVisible(lAllegati);
        Controllo<QLabel>("etcLabel", 15)->setVisible(lAllegati);
        lSchedaProtocollo = true;
    } else if (nScheda == 1 && txtNumero->isEnabled()) {
        // Search keys are linked only to a saved entry.
        qoSistema::Messaggio(QStringLiteral("Operazione non consentita in questo contesto!"), 48,
                             QStringLiteral("Avvertimento"));
        qoExplorerBar1->setSchedaInput(0);
    }
}
