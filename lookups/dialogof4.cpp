/*
 * Builds the register's F4 dialogs as fixed windows that host the task-panel control. Every exit
 * is routed through close(), so the close event always runs.
 */
#include "lookups/dialogof4.h"

#include "core/percorsi.h"
#include "lookups/finestratabella.h"

#include <QCloseEvent>
#include <QTableView>

namespace lookups {

DialogoF4::DialogoF4(const char* nome, const char* titolo, int larghezza, int altezza, bool elenco)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    FinestraFissa(*this, nome, titolo, larghezza, altezza);
    if (elenco)
        (new QTableView(this))->setObjectName(QStringLiteral("dbgElenco"));
}

void DialogoF4::Avvia()
{
    qoExplorerBar1 = new qoExplorerBar(this, *this);
    qoExplorerBar1->setObjectName(QStringLiteral("qoExplorerBar1"));
}

void DialogoF4::reject()
{
    // Esc calls reject(), which calls close(). QDialog::closeEvent then calls reject() again, and
    // m_inChiusura makes that second call end the dialog instead of recursing.
    if (m_inChiusura)
        QDialog::reject();
    else
        close();
}

void DialogoF4::closeEvent(QCloseEvent* evento)
{
    m_inChiusura = true;
    QDialog::closeEvent(evento);
    m_inChiusura = false;
}

void DialogoF4::ArchivioInLinea(QString& cDatabase, std::uint8_t& nInput)
{
    cDatabase = qoSistema::Percorso(5) + QStringLiteral("Protocollo");
    nInput = 0;
}

} // namespace lookups
