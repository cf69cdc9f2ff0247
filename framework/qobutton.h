#pragma once

#include <QVariantMap>
#include <QWidget>

#include <array>

class QPushButton;

// The button strip of the plain dialogs: OK (index 0), Annulla (1), Applica (2), Stampa (3) and
// Elimina (4), side by side from the left and packed to the right edge; a hidden button leaves no
// gap. A press of any of them raises one signal with the button's index.
class QOButton : public QWidget
{
    Q_OBJECT
public:
    enum Pulsante { kOK = 0, kAnnulla = 1, kApplica = 2, kStampa = 3, kElimina = 4 };

    explicit QOButton(QWidget* parent = nullptr);

    QPushButton* cmdButton(int Index) const { return m_pulsanti.at(std::size_t(Index)); }

    // Applies the strip's saved properties, as the dialog's design stores them: "qoapplicavisible",
    // "qostampavisible", "qoeliminavisible", "qoapplicaenabled", "qostampaenabled",
    // "qoeliminaenabled" (Booleans) and "qobackcolor" (a colour as 0x00BBGGRR). Keys are compared
    // without regard to case; a key missing from the bag keeps the strip's default (every button
    // shown and enabled, the window's own background).
    void LeggiProprieta(const QVariantMap& proprieta);

signals:
    void Click(int Index);

private:
    std::array<QPushButton*, 5> m_pulsanti{};
};
