#pragma once

#include "core/servizishell.h"

namespace shell {

// The program's own shell services, over the main window, the dispatcher and the catalogue: what
// the start-up installs for core and the task panel.
class ServiziProgramma : public ServiziShell
{
public:
    void EseguiOpzione(const QString& chiave, std::uint8_t valore = 0) override;
    long CodiceVoceMenu(const QString& chiave) const override;
    void ApriCatalogo() override;
    void ChiudiCatalogo() override;
    void LeggiPercorsoArchivi(const QString& nuovoPercorso = {}) override;
    QWidget* FinestraPrincipale() const override;
    // The status bar's "ACCESSO" panel.
    void PannelloAccesso(const QString& testo, bool visibile) override;
    int AltezzaBarraStato() const override;
    QOHelpViewer& Guida() override;
};

} // namespace shell
