/*
 * Builds the five-button strip and applies a dialog's saved property bag to it. The constructor
 * adds the buttons in index order after a stretch, so they pack to the right edge, and routes
 * every click to the one Click signal with that button's index. LeggiProprieta then shows, hides,
 * enables or disables the three optional buttons and sets the background.
 */
#include "framework/qobutton.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace {

const char* const kTitoli[] = {"OK", "Annulla", "Applica", "Stampa", "Elimina"};

// The property-bag names of the buttons that can be hidden or disabled.
struct ProprietaPulsante
{
    int indice;
    const char* visibile;
    const char* abilitato;
};
// OK and Annulla have no entry here, so the property bag can never hide or disable them.
const ProprietaPulsante kProprieta[] = {{QOButton::kApplica, "qoapplicavisible", "qoapplicaenabled"},
    {QOButton::kStampa, "qostampavisible", "qostampaenabled"},
    {QOButton::kElimina, "qoeliminavisible", "qoeliminaenabled"}};

} // namespace

QOButton::QOButton(QWidget* parent)
    : QWidget(parent)
{
    auto* riga = new QHBoxLayout(this);
    riga->setContentsMargins(0, 0, 0, 0);
    riga->addStretch();
    for (std::size_t i = 0; i < m_pulsanti.size(); ++i) {
        auto* pulsante = new QPushButton(QString::fromLatin1(kTitoli[i]), this);
        pulsante->setObjectName(QStringLiteral("cmdButton"));
        pulsante->setProperty("index", int(i));
        riga->addWidget(pulsante);
        connect(pulsante, &QPushButton::clicked, this, [this, i] { emit Click(int(i)); });
        m_pulsanti[i] = pulsante;
    }
}

void QOButton::LeggiProprieta(const QVariantMap& proprieta)
{
    QVariantMap chiavi;
    // Keys are lower-cased once, so every lookup below can use the lowercase names.
    for (auto voce = proprieta.cbegin(); voce != proprieta.cend(); ++voce)
        chiavi.insert(voce.key().toLower(), voce.value());
    for (const ProprietaPulsante& p : kProprieta) {
        QPushButton* pulsante = m_pulsanti[std::size_t(p.indice)];
        if (const auto visibile = chiavi.constFind(QString::fromLatin1(p.visibile)); visibile != chiavi.cend())
            pulsante->setVisible(visibile->toBool());
        if (const auto abilitato = chiavi.constFind(QString::fromLatin1(p.abilitato)); abilitato != chiavi.cend())
            pulsante->setEnabled(abilitato->toBool());
    }
    if (const auto colore = chiavi.constFind(QStringLiteral("qobackcolor")); colore != chiavi.cend()) {
        // The value is read as 0x00BBGGRR: 0x00FF8000 gives red 0x00, green 0x80 and blue 0xFF.
        const auto bgr = colore->toUInt();
        QPalette tavolozza = palette();
        tavolozza.setColor(QPalette::Window, QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF)));
        setPalette(tavolozza);
        setAutoFillBackground(true);
    }
}
