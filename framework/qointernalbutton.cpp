/*
 * Builds a strip of three push buttons laid side by side, with every size kept in twips and
 * converted to pixels through twips::PerPixel when placed. Changing a visible switch, resizing the
 * strip or loading properties all go through DisponiRiga, which takes the positions from the
 * static CalcolaRiga and then moves the buttons and sizes the strip. The enabled switches are only
 * stored and copied onto one button at a time. A press is forwarded as the Click signal with the
 * button's index.
 */
#include "framework/qointernalbutton.h"

#include "framework/twips.h"

#include <QPushButton>

namespace {

// Defaults in twips, the same as the header's member defaults; ScriviProprieta leaves out any size
// equal to these.
constexpr int kAltezza = 260, kLarghezza = 900, kDistanza = 80;
const char* const kVisibili[] = {"qoAggiungiVisible", "qoModificaVisible", "qoEliminaVisible"};
const char* const kAbilitati[] = {"qoAggiungiEnabled", "qoModificaEnabled", "qoEliminaEnabled"};

} // namespace

QOInternalButton::QOInternalButton(QWidget* parent)
    : QWidget(parent)
{
    const char* const titoli[] = {"&Aggiungi", "&Modifica", "&Elimina"};
    const int perPixel = twips::PerPixel();
    // Each button gets object name "cmdButton" and its index as "index", and its click is
    // re-raised as Click(i). All three start at 0,0 until DisponiRiga places them.
    for (int i = 0; i < 3; ++i) {
        auto* pulsante = new QPushButton(QString::fromUtf8(titoli[i]), this);
        pulsante->setObjectName(QStringLiteral("cmdButton"));
        pulsante->setProperty("index", i);
        pulsante->setGeometry(0, 0, twips::InPixel(kLarghezza, perPixel), twips::InPixel(kAltezza, perPixel));
        connect(pulsante, &QPushButton::clicked, this, [this, i] { emit Click(i); });
        m_pulsanti[std::size_t(i)] = pulsante;
    }
}

bool QOInternalButton::Enabled() const
{
    // Only the add button is read, so this reports that button alone.
    return m_pulsanti[0]->isEnabled();
}

void QOInternalButton::setEnabled(bool abilitato)
{
    for (QPushButton* pulsante : m_pulsanti)
        pulsante->setEnabled(abilitato);
}

void QOInternalButton::ImpostaVisibile(int indice, bool valore)
{
    // The switch is stored before the row is laid out, because DisponiRiga reads m_visibile rather
    // than the buttons.
    m_visibile[std::size_t(indice)] = valore;
    m_pulsanti[std::size_t(indice)]->setVisible(valore);
    DisponiRiga();
}

void QOInternalButton::ImpostaAbilitato(int indice, bool valore)
{
    m_abilitato[std::size_t(indice)] = valore;
    m_pulsanti[std::size_t(indice)]->setEnabled(valore);
}

// Visible buttons are packed from the left and hidden ones leave no gap. With {true, false, true},
// width 900 and distance 80, the lefts are 0, -1 and 980, and the width is 1960 - 80 = 1880. With
// none visible, x stays 0 and the width stays -1.
QOInternalButton::Riga QOInternalButton::CalcolaRiga(const std::array<bool, 3>& visibili, int larghezzaPulsante,
                                                     int distanza)
{
    Riga riga;
    int x = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        riga.sinistra[i] = visibili[i] ? x : -1;
        if (visibili[i])
            x += larghezzaPulsante + distanza;
    }
    if (x > 0)
        riga.larghezza = x - distanza;
    return riga;
}

void QOInternalButton::DisponiRiga()
{
    // resize below may raise resizeEvent, which calls back in here; the flag stops that recursion.
    if (m_inDisposizione)
        return;
    m_inDisposizione = true;
    const int perPixel = twips::PerPixel();
    const Riga riga = CalcolaRiga(m_visibile, m_larghezzaPulsante, m_distanza);
    for (std::size_t i = 0; i < 3; ++i)
        if (riga.sinistra[i] >= 0)
            m_pulsanti[i]->move(twips::InPixel(riga.sinistra[i], perPixel), 0);
    // With no visible button the strip keeps its current pixel width.
    const int larghezza = riga.larghezza >= 0 ? twips::InPixel(riga.larghezza, perPixel) : width();
    resize(larghezza, twips::InPixel(m_altezzaPulsante, perPixel));
    m_inDisposizione = false;
}

void QOInternalButton::resizeEvent(QResizeEvent* evento)
{
    QWidget::resizeEvent(evento);
    DisponiRiga();
}

void QOInternalButton::LeggiProprieta(const QVariantMap& proprieta)
{
    for (std::size_t i = 0; i < 3; ++i) {
        // A missing key counts as true, and a missing size as its default.
        m_visibile[i] = proprieta.value(QString::fromLatin1(kVisibili[i]), true).toBool();
        m_abilitato[i] = proprieta.value(QString::fromLatin1(kAbilitati[i]), true).toBool();
    }
    m_altezzaPulsante = proprieta.value(QStringLiteral("ButtonHeight"), kAltezza).toInt();
    m_larghezzaPulsante = proprieta.value(QStringLiteral("ButtonWidth"), kLarghezza).toInt();
    m_distanza = proprieta.value(QStringLiteral("ButtonDistance"), kDistanza).toInt();
    const int perPixel = twips::PerPixel();
    for (std::size_t i = 0; i < 3; ++i) {
        m_pulsanti[i]->setVisible(m_visibile[i]);
        // Only the width is applied to the buttons; their height stays, and the enabled switches
        // are stored but not applied.
        m_pulsanti[i]->resize(twips::InPixel(m_larghezzaPulsante, perPixel), m_pulsanti[i]->height());
    }
    DisponiRiga();
}

QVariantMap QOInternalButton::ScriviProprieta() const
{
    QVariantMap proprieta;
    // Only switches turned off are written, since absent keys read back as true.
    for (std::size_t i = 0; i < 3; ++i)
        if (!m_visibile[i])
            proprieta.insert(QString::fromLatin1(kVisibili[i]), false);
    if (m_altezzaPulsante != kAltezza)
        proprieta.insert(QStringLiteral("ButtonHeight"), m_altezzaPulsante);
    if (m_larghezzaPulsante != kLarghezza)
        proprieta.insert(QStringLiteral("ButtonWidth"), m_larghezzaPulsante);
    if (m_distanza != kDistanza)
        proprieta.insert(QStringLiteral("ButtonDistance"), m_distanza);
    return proprieta;
}
