// The rows of an internal card (the strip under a card's grid) and the print of a print card.
#include "framework/qoexplorerbar.h"

#include "framework/controlli.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

void qoExplorerBar::cmdGrid_Click(std::int32_t nButton)
{
    if (nButton < 0 || nButton > 2 || std::size_t(m_SchedaInput) >= aPulsantiScheda.size())
        return;
    if (aPulsantiScheda[m_SchedaInput].interna) {
        bool Annulla = false;
        if (nButton == 2) {
            m_eventi.SchedaInternaElimina(m_aDati, m_SchedaInput, Annulla);
            if (!Annulla && nOperazioneInterna != 0)
                ImpostaSchedaInterna(3);
            return;
        }
        const std::int32_t operazione = nButton == 0 ? 1 : 2;
        std::int32_t nOperazione = operazione;
        m_eventi.SchedaInternaVisualizza(m_aDati, m_SchedaInput, nOperazione, Annulla);
        ImpostaSchedaInterna(operazione);
        if (nButton == 0 && Annulla)
            cmdButton_Click(1);
        return;
    }
    // A grid edited in place takes the key itself.
    QWidget* griglia = GrigliaInput(m_SchedaInput);
    if (!griglia)
        return;
    griglia->setFocus();
    static constexpr Qt::Key kTasti[] = {Qt::Key_Insert, Qt::Key_Return, Qt::Key_Delete};
    QKeyEvent tasto(QEvent::KeyPress, kTasti[nButton], Qt::NoModifier);
    QCoreApplication::sendEvent(griglia, &tasto);
}

QWidget* qoExplorerBar::GrigliaInput(std::uint8_t nScheda) const
{
    if (!m_objForm)
        return nullptr;
    if (QWidget* elemento = controlli::Elemento(m_objForm, QStringLiteral("grdInput"), nScheda))
        return elemento;
    return m_objForm->findChild<QWidget*>(QStringLiteral("grdInput%1").arg(nScheda));
}

void qoExplorerBar::ModificaSchedaInterna()
{
    cmdGrid_Click(1);
}

void qoExplorerBar::StampaScheda()
{
    const bool ok = m_cmdButton[0]->isEnabled();
    const bool chiudi = m_cmdButton[1]->isEnabled();
    BloccaPulsanti(true);
    QPointer<qoExplorerBar> controllo(this);
    m_eventi.Stampa(m_SchedaStampa);
    if (!controllo)
        return;
    BloccaPulsanti(false);
    m_cmdButton[0]->setEnabled(ok);
    m_cmdButton[1]->setEnabled(chiudi);
    m_imgChiudi->setEnabled(chiudi);
    m_imgMinimizza->setEnabled(chiudi);
    ImpostaImmagini(chiudi);
}
