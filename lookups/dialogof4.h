#pragma once

#include "framework/qoexplorerbar.h"

#include <QDialog>

namespace lookups {

// A dialog of the register run by the task-panel control: the correspondent, classification and
// search-key filters and the register-entry pick-list. The window owns itself (the task panel's
// ownership rule); whoever opens it may keep it in a QPointer, run it with exec() and delete it
// afterwards. Every way of leaving it (Esc included) goes through its close, so that the task
// panel unloads it.
class DialogoF4 : public QDialog, public qoExplorerBarEventi
{
public:
    qoExplorerBar* qoExplorerBar1 = nullptr;

    void reject() override;

protected:
    // A fixed dialog of that name, caption and size (twips); `elenco` gives it the browse grid.
    DialogoF4(const char* nome, const char* titolo, int larghezza, int altezza, bool elenco);
    // Creates the task-panel control: the derived dialog calls it once its controls exist.
    void Avvia();

    void closeEvent(QCloseEvent* evento) override;

    // The list dialogs' set-up: the list over the archive in line, no fields.
    static void ArchivioInLinea(QString& cDatabase, std::uint8_t& nInput);

private:
    bool m_inChiusura = false;
};

} // namespace lookups
