// The card fields: one by index, all of them, their validation and their code look-ups.
#include "framework/decodifica.h"
#include "framework/qoexplorerbar.h"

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
    for (const QWidget* contenitore = controllo ? controllo->parentWidget() : nullptr; contenitore;
         contenitore = contenitore->parentWidget()) {
        const QString nome = contenitore->objectName();
        if (nome != QLatin1String("corInput") && nome != QLatin1String("corScheda"))
            continue;
        const int indice = contenitore->property("index").toInt();
        return nome == QLatin1String("corInput") && indice >= 10 ? indice / 10 - 1 : indice;
    }
    return -1;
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
