#pragma once

#include <QVariantMap>
#include <QWidget>

#include <array>

class QPushButton;

// The internal-card button strip: "&Aggiungi", "&Modifica" and "&Elimina" in a row, raising
// Click with the number of the button pressed (0 add, 1 modify, 2 delete). The task-panel
// control adds one to its host as "cmdGridButton" and places it under the grid of the card shown.
// Sizes are twips. Visible switches lay the row out again; enabled switches only enable.
class QOInternalButton : public QWidget
{
    Q_OBJECT
public:
    explicit QOInternalButton(QWidget* parent = nullptr);

    bool qoAggiungiVisible() const { return m_visibile[0]; }
    bool qoModificaVisible() const { return m_visibile[1]; }
    bool qoEliminaVisible() const { return m_visibile[2]; }
    void setQoAggiungiVisible(bool valore) { ImpostaVisibile(0, valore); }
    void setQoModificaVisible(bool valore) { ImpostaVisibile(1, valore); }
    void setQoEliminaVisible(bool valore) { ImpostaVisibile(2, valore); }

    // The stored switches, not the buttons' actual state.
    bool qoAggiungiEnabled() const { return m_abilitato[0]; }
    bool qoModificaEnabled() const { return m_abilitato[1]; }
    bool qoEliminaEnabled() const { return m_abilitato[2]; }
    void setQoAggiungiEnabled(bool valore) { ImpostaAbilitato(0, valore); }
    void setQoModificaEnabled(bool valore) { ImpostaAbilitato(1, valore); }
    void setQoEliminaEnabled(bool valore) { ImpostaAbilitato(2, valore); }

    // Enabled: reading tells whether the add button is enabled; setting enables or disables all
    // three buttons and leaves the stored switches alone. (Visible, Left, Top, Width, Height,
    // TabStop and Container are the widget's own placement: isVisible, geometry, focusPolicy,
    // parentWidget.)
    bool Enabled() const;
    void setEnabled(bool abilitato);

    QPushButton* cmdButton(int indice) const { return m_pulsanti[std::size_t(indice)]; }

    // The saved-property store of a designed strip: "qoAggiungiVisible", "qoModificaVisible",
    // "qoEliminaVisible", "qoAggiungiEnabled", "qoModificaEnabled", "qoEliminaEnabled",
    // "ButtonHeight", "ButtonWidth", "ButtonDistance". Loading applies the visible switches and the
    // button width; the enabled switches are stored only. Saving writes the visible switches and
    // the sizes that differ from their defaults (never the enabled switches).
    void LeggiProprieta(const QVariantMap& proprieta);
    QVariantMap ScriviProprieta() const;

    // Row layout in twips: each visible button's left, or -1 for a hidden one, and the strip's
    // width (none with no visible button: the strip keeps its width).
    struct Riga
    {
        std::array<int, 3> sinistra{};
        int larghezza = -1;
    };
    static Riga CalcolaRiga(const std::array<bool, 3>& visibili, int larghezzaPulsante, int distanza);

signals:
    void Click(int nButton);

protected:
    void resizeEvent(QResizeEvent* evento) override;

private:
    void ImpostaVisibile(int indice, bool valore);
    void ImpostaAbilitato(int indice, bool valore);
    void DisponiRiga();

    std::array<QPushButton*, 3> m_pulsanti{};
    std::array<bool, 3> m_visibile{true, true, true};
    std::array<bool, 3> m_abilitato{true, true, true};
    int m_altezzaPulsante = 260;
    int m_larghezzaPulsante = 900;
    int m_distanza = 80;
    bool m_inDisposizione = false;
};
