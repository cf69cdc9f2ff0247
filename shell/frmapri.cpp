/*
 * Shows the archive catalogue in a task panel and reacts to it. When the card is shown with an
 * archive in line, the list is positioned on that archive's row. A selection closes the archive in
 * line and opens the chosen one. F8 reopens the catalogue and then sets and opens the last code
 * kept in the registry. In pick-list mode, selections and F8 do nothing beyond the panel's own
 * handling.
 */
#include "shell/frmapri.h"

#include "core/percorsi.h"
#include "core/servizishell.h"
#include "core/tabelle.h"
#include "framework/finestrafissa.h"
#include "framework/sqlelenco.h"
#include "platform/db/recordset.h"
#include "shell/dittainlinea.h"

#include <QKeyEvent>
#include <QTableView>

namespace {

const QString kCatalogo = QStringLiteral("dbCatalogoProtocolli");
const QString kAlias = QStringLiteral("rsElenco");

} // namespace

frmApri::frmApri(bool lElencoRicerca, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_elencoRicerca(lElencoRicerca)
{
    setObjectName(QStringLiteral("frmApri"));
    setWindowTitle(QStringLiteral("Apri Archivio"));
    finestre::FinestraFissa(*this, QSize(800, 520));
    auto* elenco = new QTableView(this);
    elenco->setObjectName(QStringLiteral("dbgElenco"));
    qoExplorerBar1 = new qoExplorerBar(this, *this);
}

void frmApri::InizializzaForm(QString& cDatabase, std::uint8_t& nInput)
{
    // The list reads the catalogue database in folder 11; there are no input fields, so nInput is
    // 0.
    cDatabase = qoSistema::Percorso(11) + QStringLiteral("CatalogoProtocolli");
    nInput = 0;
}

void frmApri::SchedaVisualizza(DatiScheda&, std::int32_t& nTipo, std::uint8_t&)
{
    // The list is positioned only when nTipo is 3 and an archive is in line; in every other case
    // it stays where it is.
    if (nTipo != 3 || mDittaInLinea::Codice.isEmpty())
        return;
    qoGestioneTabelle::GuardiaTabella tabella(kAlias);
    if (!qoGestioneTabelle::ApriTabella(kCatalogo,
                                        QStringLiteral("SELECT * FROM ElencoProtocolli WHERE Codice = ") +
                                            sqlElenco::Letterale(mDittaInLinea::Codice),
                                        tabella.alias()))
        return;
    db::Recordset& rs = qoGestioneTabelle::colTabelle(tabella.alias());
    if (!rs.isEOF())
        qoExplorerBar1->PosizionaRecord(rs.value(QStringLiteral("ID")).toInt());
}

void frmApri::ElencoSeleziona(bool& lCancelUnload, QString&)
{
    const std::int32_t id = qoExplorerBar1->IDRecord();
    // An ID of 0 sets lCancelUnload, so the window stays open.
    if (id == 0) {
        lCancelUnload = true;
        return;
    }
    // As the pick-list, the selection is left to the panel, which hands the row to the calling
    // field.
    if (m_elencoRicerca)
        return;
    QString codice, descrizione;
    {
        qoGestioneTabelle::GuardiaTabella tabella(kAlias);
        if (!qoGestioneTabelle::ApriTabella(kCatalogo,
                                            QStringLiteral("SELECT Codice, Descrizione FROM ElencoProtocolli WHERE ID = ") +
                                                QString::number(id),
                                            tabella.alias()))
            return;
        db::Recordset& rs = qoGestioneTabelle::colTabelle(tabella.alias());
        if (rs.isEOF())
            return;
        // The code is trimmed because ApriArchivioScelto accepts only 1 to 10 letters and digits;
        // a padded code would be reported as a missing archive.
        codice = rs.value(QStringLiteral("Codice")).toString().trimmed();
        descrizione = rs.value(QStringLiteral("Descrizione")).toString();
    }
    // The archive in line is closed with its menus disabled but without being set to none; then
    // the chosen one is set and opened.
    mDittaInLinea::ChiudiArchivio(false, true);
    mDittaInLinea::ApriArchivioScelto(codice, descrizione);
}

void frmApri::Form_KeyDown(int nKeyCode)
{
    if (nKeyCode != 119 || m_elencoRicerca)
        return;
    // The catalogue is reopened before "---", so the last code kept in the registry is set and
    // opened against a fresh catalogue. The list is reread afterwards so it shows the catalogue as
    // it is now.
    mDittaInLinea::ChiudiArchivio(false, true);
    shell::servizi().ChiudiCatalogo();
    shell::servizi().ApriCatalogo();
    mDittaInLinea::ImpostaDittaInLinea(QStringLiteral("---"));
    mDittaInLinea::ApriArchivio(false, true, false);
    qoExplorerBar1->RileggeDatabase();
}

void frmApri::keyPressEvent(QKeyEvent* evento)
{
    // F8 is caught here, before the base class sees it, and mapped to key code 119, so
    // Form_KeyDown is the single path that handles it.
    if (evento->key() == Qt::Key_F8) {
        Form_KeyDown(119);
        return;
    }
    QWidget::keyPressEvent(evento);
}
