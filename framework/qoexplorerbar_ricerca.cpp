// The task-panel control as a modal pick-list, and the choice of a row of its browse list.
#include "framework/qoexplorerbar.h"

#include "framework/controlli.h"
#include "framework/decodifica.h"
#include "platform/db/error.h"
#include "platform/dialogs/fuoco.h"

#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

#include <optional>

std::int32_t qoExplorerBar::Ricerca(std::int32_t ORDINE, QWidget* Chiave, QWidget* DESCRIZIONE, bool SetFocus,
                                    std::int16_t nValoreRitorno, const QString& cValoreDaCercare, bool lSendkey)
{
    QPointer<qoExplorerBar> vivo(this);
    QPointer<QWidget> chiave(Chiave);
    QPointer<QWidget> descrizione(DESCRIZIONE);
    QPointer<QWidget> host(m_objForm);
    if (!host || !chiave)
        return 0;

    lRicerca = true;
    nOrdineRicerca = ORDINE;
    cValoreRicerca = cValoreDaCercare.isEmpty() ? controlli::Testo(chiave).value_or(QString()) : cValoreDaCercare;
    m_IDRecord = 0;

    // Modal until the window is hidden (every request to close it only hides it) or destroyed.
    QEventLoop ciclo;
    connect(host, &QObject::destroyed, &ciclo, &QEventLoop::quit);
    host->setWindowModality(Qt::ApplicationModal);
    host->show();
    m_cicloRicerca = &ciclo;
    if (host->isVisible())
        ciclo.exec();
    if (!vivo)
        return 0;
    m_cicloRicerca = nullptr;

    const std::int32_t id = m_IDRecord;
    bool lAvanti = false;
    auto* etichetta = qobject_cast<QLabel*>(descrizione.data());
    if (id != 0) {
        // The chosen row's cell in a column, made the grid's current one; nothing when the list
        // has no such column.
        const auto cella = [&](int colonna) -> std::optional<QString> {
            QAbstractItemModel* modello = objGrid ? objGrid->model() : nullptr;
            const int riga = m_datElenco.RigaCorrente();
            if (!modello || riga < 0 || colonna < 0 || colonna >= modello->columnCount())
                return std::nullopt;
            const QModelIndex indice = modello->index(riga, colonna);
            objGrid->setCurrentIndex(indice);
            return indice.data().toString();
        };
        const std::optional<QString> codice = cella(nValoreRitorno - 1);
        const std::optional<QString> testo = cella(nValoreRitorno == 1 ? 1 : 0);
        if (!codice || (!testo && (etichetta || nValoreRitorno != 1)) || (nValoreRitorno != 1 && !descrizione)) {
            SegnalaErrorePagina(QStringLiteral("L'elenco della pagina di menu %1 non ha le colonne da restituire.")
                                    .arg(m_nomePagina));
        } else {
            QString cReturn = codice->trimmed();
            bool lTabKey = true;
            m_eventi.F2Conferma(cReturn, lTabKey);
            if (!vivo)
                return id;
            if (chiave)
                controlli::ImpostaTesto(chiave, cReturn);
            if (nValoreRitorno == 1 && etichetta) {
                decodifica::MostraDescrizione(etichetta, *testo);
            } else if (nValoreRitorno != 1 && descrizione) {
                controlli::ImpostaTesto(descrizione, *testo);
            }
            lAvanti = lSendkey && lTabKey;
        }
    } else if (etichetta && nValoreRitorno == 1) {
        etichetta->hide();
    }

    lRicerca = false;
    if (m_objForm)
        m_objForm->close(); // may destroy this control with its host
    if (SetFocus && id == 0 && chiave)
        chiave->setFocus();
    // A chosen value moves on to the next field, as Tab would. Set here rather than by a posted
    // Tab: the window manager may give the window back only later, and the focus it then restores
    // is the window's own focus control.
    if (lAvanti && chiave)
        if (QWidget* seguente = dialoghi::ControlloSeguente(chiave))
            seguente->setFocus(Qt::TabFocusReason);
    return id;
}

bool qoExplorerBar::ConvalidaSelezione(std::int32_t Operazione)
{
    std::int32_t id = IdRigaCorrente();
    QPointer<qoExplorerBar> vivo(this);
    bool annulla = false;
    m_eventi.SelezioneValidate(id, annulla, Operazione);
    if (!vivo)
        return false;
    if (annulla) {
        InviaComandoMenu(QStringLiteral("EditModeOFF"));
        return false;
    }
    return true;
}

void qoExplorerBar::ChiudiFinestra()
{
    if (m_objForm)
        m_objForm->close();
}
