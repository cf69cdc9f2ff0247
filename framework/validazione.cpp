// The card fields: one by index, all of them, their validation and their code look-ups.
#include "framework/controlli.h"
#include "framework/decodifica.h"
#include "framework/qoexplorerbar.h"

#include <QApplication>
#include <QPushButton>

#include <stdexcept>

DatoScheda* qoExplorerBar::aDati(std::uint8_t nDato)
{
    if (nDato >= nTotaleDati)
        throw std::out_of_range("card field index out of range");
    if (m_aDati.size() < nTotaleDati)
        m_aDati.resize(nTotaleDati);
    auto& campo = m_aDati[nDato];
    if (!campo)
        campo = std::make_unique<DatoScheda>();
    return campo.get();
}

std::uint8_t qoExplorerBar::EseguiDecodifica(QVariantList& parametri, std::uint8_t nDato)
{
    const decodifica::Contesto contesto{m_objForm ? m_objForm->windowTitle() : QString(),
                                        [this](std::int32_t nID) { ModificaScheda(nID, 1, false, 0); }};
    return decodifica::Esegui(parametri, *aDati(nDato), contesto);
}

QString qoExplorerBar::RisolviParentesi(const QString& testo)
{
    return decodifica::RisolviParentesi(testo);
}

int qoExplorerBar::SchedaDelControllo(const QWidget* controllo) const
{
    const QWidget* cornice = controlli::CorniceDi(controllo);
    if (!cornice || cornice->objectName() == QLatin1String("corStampa"))
        return -1;
    const int indice = cornice->property("index").toInt();
    return cornice->objectName() == QLatin1String("corInput") ? controlli::SchedaDellaCornice(indice) : indice;
}

void qoExplorerBar::DatiValidate(bool& Cancel, std::uint8_t nControllo, bool lAncheSeDisabilitato)
{
    if (nTotaleDati > 0) {
        if (nControllo != 255 && nControllo >= nTotaleDati)
            throw std::out_of_range("card field index out of range");
        // Only the fields of the kind of card shown are examined.
        const QString contenitori = m_Visualizza == 2   ? QStringLiteral("corInput corScheda")
                                    : m_Visualizza == 4 ? QStringLiteral("corStampa")
                                                        : QString();
        const int primo = nControllo == 255 ? 0 : nControllo;
        const int ultimo = nControllo == 255 ? nTotaleDati - 1 : nControllo;
        int fallito = -1;
        for (int i = primo; i <= ultimo && fallito < 0; ++i) {
            DatoScheda* campo = aDati(std::uint8_t(i));
            const QWidget* controllo = campo->Controllo();
            const QWidget* contenitore = controllo ? controllo->parentWidget() : nullptr;
            // The control's own settings count, not those of a card that is not shown.
            if (!contenitore || controllo->isHidden() ||
                (!lAncheSeDisabilitato && controllo->testAttribute(Qt::WA_ForceDisabled)) ||
                contenitore->objectName().isEmpty() || !contenitori.contains(contenitore->objectName()))
                continue;
            // The row frame of an internal card counts only while a row is being entered there.
            if (contenitore->objectName() == QLatin1String("corScheda") && contenitore->isHidden())
                continue;
            int nParametro1 = 0, nParametro2 = 0;
            if (!campo->Verifica(nParametro1, nParametro2)) {
                Cancel = true;
                fallito = i;
                break;
            }
            QVariantList parametri = campo->ParametriDecodifica();
            if (parametri.isEmpty())
                continue;
            const std::uint8_t esito = EseguiDecodifica(parametri, std::uint8_t(i));
            Cancel = esito != decodifica::kPassa;
            if (esito == decodifica::kGestito)
                return;
            if (esito == decodifica::kFallito)
                fallito = i;
        }
        if (fallito >= 0) {
            QWidget* controllo = aDati(std::uint8_t(fallito))->Controllo();
            if (m_Visualizza == 2) {
                const int scheda = SchedaDelControllo(controllo);
                if (scheda >= 0 && scheda != m_SchedaInput)
                    MostraScheda(std::uint8_t(scheda));
            }
            if (controllo)
                controllo->setFocus();
            return;
        }
    }
    if (m_Visualizza == 2)
        m_eventi.SchedaValidate(m_aDati, Cancel, nControllo);
    else if (m_Visualizza == 4)
        m_eventi.StampaValidate(m_aDati, Cancel, nControllo);
}

// --- A field's own Validate ---------------------------------------------------------------------

void qoExplorerBar::ImpostaValidate(std::uint8_t nDato, GestoreValidate gestore)
{
    aDati(nDato); // the index is checked
    if (m_gestoriValidate.size() < nTotaleDati)
        m_gestoriValidate.resize(nTotaleDati);
    if (!gestore)
        gestore = [this, nDato](bool& Cancel) { ValidaCampo(Cancel, nDato); };
    m_gestoriValidate[nDato] = std::move(gestore);
    if (!m_validazioneCollegata) {
        connect(qApp, &QApplication::focusChanged, this, &qoExplorerBar::FuocoCambiato);
        m_validazioneCollegata = true;
    }
}

void qoExplorerBar::ValidaCampo(bool& Cancel, std::uint8_t nDato)
{
    DatiValidate(Cancel, nDato, false);
    aDati(nDato)->Valido = !Cancel;
}

bool qoExplorerBar::CausaValidazione(const QWidget* preso) const
{
    // Entering the task panel, Chiudi or Guida lets a field be left unchecked (the user may be
    // abandoning the card); OK and the host's own controls check it.
    return preso->window() == m_objForm->window() && !m_picHelp->isAncestorOf(preso) && preso != m_cmdButton[1] &&
           preso != m_cmdButton[2];
}

void qoExplorerBar::FuocoCambiato(QWidget* lasciato, QWidget* preso)
{
    if (m_validazioneInCorso || !lasciato || !preso || !m_objForm || !lasciato->isVisible() ||
        !CausaValidazione(preso))
        return;
    for (std::size_t i = 0; i < m_gestoriValidate.size() && i < m_aDati.size(); ++i) {
        if (!m_gestoriValidate[i] || !m_aDati[i] || m_aDati[i]->Controllo() != lasciato)
            continue;
        // Focus moves made by the handler (its message box, a failing field taking the focus)
        // and the return of the focus are no departures of their own.
        QPointer<qoExplorerBar> vivo(this);
        QPointer<QWidget> campo(lasciato);
        m_validazioneInCorso = true;
        bool Cancel = false;
        const GestoreValidate gestore = m_gestoriValidate[i]; // the handler may set another one
        gestore(Cancel);
        if (!vivo)
            return;
        if (Cancel && campo)
            campo->setFocus(Qt::OtherFocusReason);
        m_validazioneInCorso = false;
        return;
    }
}
