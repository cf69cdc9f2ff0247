// The task-panel control: the browse list's query, order, search, filter, reread and positioning.
#include "framework/qoexplorerbar.h"

#include "core/datiglobali.h"
#include "framework/segnaposto.h"
#include "framework/sqlelenco.h"
#include "platform/db/error.h"
#include "platform/page/document.h"

#include <QApplication>
#include <QPushButton>
#include <QTableView>

void qoExplorerBar::LeggiSql(const paginaMenu::Chiavi& chiavi)
{
    QString select = segnaposto::RisolviDatiGlobali(chiavi.Testo(QStringLiteral("SqlSelect")), u'{', u'}');
    QString where = segnaposto::RisolviDatiGlobali(chiavi.Testo(QStringLiteral("SqlWhere")), u'[', u']');
    QString from = segnaposto::RisolviDatiGlobali(chiavi.Testo(QStringLiteral("SqlFrom")), u'[', u']');
    cSqlSelect = std::move(select);
    cSqlWhere = std::move(where);
    cSqlFrom = std::move(from);
}

QString qoExplorerBar::ComponiSql() const
{
    return sqlElenco::ComponiSql(cSqlSelect, cSqlFrom, cSqlWhere, cOrdine);
}

bool qoExplorerBar::Requery(const QString& sql, bool segnala)
{
    const QString precedente = m_datElenco.RecordSource();
    try {
        m_datElenco.setRecordSource(sql);
        m_datElenco.Refresh();
        return true;
    } catch (const db::Error& errore) {
        // The list goes back to what it showed.
        m_datElenco.setRecordSource(precedente);
        try {
            m_datElenco.Refresh();
        } catch (const db::Error&) {
        }
        if (segnala)
            SegnalaErrorePagina(QStringLiteral("L'elenco della pagina di menu %1 non si può leggere: %2")
                                    .arg(m_nomePagina, QString::fromStdString(errore.what())));
        return false;
    }
}

void qoExplorerBar::RileggeDatabase()
{
    if (!lElenco || !m_pagina)
        return;
    const QString select = cSqlSelect, from = cSqlFrom, where = cSqlWhere;
    try {
        LeggiSql(paginaMenu::Chiavi(*m_pagina, m_nomePagina));
    } catch (const std::exception& errore) { // a key or a session value missing since the set-up
        SegnalaErrorePagina(QStringLiteral("La pagina di menu %1 non è utilizzabile: %2.")
                                .arg(m_nomePagina, QString::fromStdString(errore.what())));
        return;
    }

    std::optional<int> id;
    if (!m_datElenco.FineElenco()) {
        try {
            const QVariant valore = m_datElenco.ValoreCorrente(QStringLiteral("Id"));
            if (!valore.isNull())
                id = valore.toInt();
        } catch (const db::Error&) {
        }
    }
    if (!Requery(ComponiSql(), true)) {
        cSqlSelect = select;
        cSqlFrom = from;
        cSqlWhere = where;
        return;
    }
    // The current row stays current; when the new list no longer holds it (a filter left it out,
    // it was deleted) the list starts again at its top, as a list read afresh does.
    if (id) {
        const int riga = m_datElenco.TrovaId(*id);
        if (riga >= 0)
            m_datElenco.setRigaCorrente(riga);
        else
            m_datElenco.MoveFirst();
    }
    FuocoAllElenco();
}

void qoExplorerBar::FuocoAllElenco()
{
    // While the user types in the page's search box the focus stays there: a key typed while the
    // grid held it would reach the grid, and the box would lose its selection.
    const QWidget* fuoco = QApplication::focusWidget();
    const bool inRicerca = fuoco && fuoco->objectName() == QLatin1String("txtRicerca") && isAncestorOf(fuoco);
    if (objGrid && objGrid->isVisible() && !inRicerca)
        objGrid->setFocus();
    QCoreApplication::processEvents();
}

bool qoExplorerBar::PosizionaRecord(std::int32_t nIDRecord)
{
    if (!lElenco)
        return false;
    try {
        m_datElenco.MoveFirst();
        const int riga = m_datElenco.TrovaId(nIDRecord);
        if (riga < 0) {
            m_datElenco.MoveEOF();
            return false;
        }
        m_datElenco.setRigaCorrente(riga);
        return true;
    } catch (const db::Error&) {
        return false;
    }
}

void qoExplorerBar::CambiaOrdine(std::uint8_t nOpzione)
{
    if (nOpzione == 0 || nOpzione > aChiaviRicerca.size()) {
        SegnalaErrorePagina(QStringLiteral("La pagina di menu %1 non ha l'ordine %2.").arg(m_nomePagina).arg(nOpzione));
        return;
    }
    const QString precedente = cOrdine;
    cOrdine = aChiaviRicerca.at(nOpzione - 1);
    if (!Requery(ComponiSql(), true)) {
        cOrdine = precedente;
        return;
    }
    CercaInElenco();
}

namespace {

// What the page's search area holds: the typed text, and whether the list is to be filtered by it.
// A page without the filter box filters whatever the text (the check of the box fails).
struct AreaRicerca
{
    platform::page::Element* casella = nullptr;
    QString testo;
    bool filtro = false;
};

AreaRicerca LeggiRicerca(const platform::page::Document& pagina)
{
    AreaRicerca ricerca;
    ricerca.casella = pagina.elementById(QStringLiteral("txtRicerca"));
    if (ricerca.casella)
        ricerca.testo = ricerca.casella->value();
    const platform::page::Element* filtro = pagina.elementById(QStringLiteral("chkFiltro"));
    ricerca.filtro = !filtro || (!ricerca.testo.isEmpty() && filtro->checked());
    return ricerca;
}

} // namespace

void qoExplorerBar::CercaInElenco()
{
    Cerca(true);
}

void qoExplorerBar::FiltraElenco()
{
    Cerca(false);
}

void qoExplorerBar::Cerca(bool lDallaCasella)
{
    if (!lElenco || !m_pagina)
        return;
    const AreaRicerca ricerca = LeggiRicerca(*m_pagina);
    if (ricerca.filtro) {
        // The filter requeries; the focus stays where it is.
        Requery(sqlElenco::SqlFiltro(cSqlSelect, cSqlFrom, cSqlWhere, cOrdine, sqlElenco::ChiaveRicerca(cOrdine),
                                     ricerca.testo),
                false);
        return;
    }
    // Without a filter the list is requeried only to drop one (an emptied search box, a cleared
    // filter box); typing in the search box only moves the current row.
    QPointer<qoExplorerBar> vivo(this);
    if (!lDallaCasella || ricerca.testo.isEmpty())
        Requery(ComponiSql(), false);
    PosizionaSuTesto(ricerca.testo);
    if (lDallaCasella && vivo && m_pagina)
        if (platform::page::Element* casella = m_pagina->elementById(QStringLiteral("txtRicerca")))
            casella->focus();
}

void qoExplorerBar::PosizionaSuTesto(const QString& cTesto)
{
    const QString campo = sqlElenco::CampoPosizione(sqlElenco::ChiaveRicerca(cOrdine));
    if (const db::FieldInfo* tipo = m_datElenco.Campo(campo)) {
        try {
            const int riga = m_datElenco.Trova(sqlElenco::CriterioPosizione(campo, *tipo, cTesto));
            if (riga >= 0)
                m_datElenco.setRigaCorrente(riga);
            else
                m_datElenco.MoveEOF();
        } catch (const db::Error&) {
            // A criterion that cannot be evaluated (a number key with no number typed) moves nothing.
        }
    }
    if (m_datElenco.FineElenco())
        m_datElenco.MoveLast();
    FuocoAllElenco();
}

void qoExplorerBar::CollegaGriglia()
{
    connect(objGrid, &QAbstractItemView::doubleClicked, this, &qoExplorerBar::PremiOKElenco);
}

void qoExplorerBar::PremiOKElenco()
{
    // The OK handler itself: without the modify right OK is disabled, yet a row still opens on a
    // read-only card (or is chosen, by the choice's own right). A busy control takes nothing.
    if (Enabled())
        cmdButton_Click(0);
}

bool qoExplorerBar::TastoGriglia(int nKeyCode)
{
    if (nKeyCode == Qt::Key_Home)
        m_datElenco.MoveFirst();
    else if (nKeyCode == Qt::Key_End)
        m_datElenco.MoveLast();
    else
        return false;
    return true;
}
