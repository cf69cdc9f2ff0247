#pragma once

// The look-up table windows: the address book, classifications, search keys, internal recipients
// and frequent subject texts.
namespace lookups {

// Registers the five windows by name ("frmIndirizzi", "frmClassificazioni", "frmChiaviDiRicerca",
// "frmDestinatariInterni", "frmDescrizioniFrequenti") with the main module; the main window's
// pick-list launchers make their pick-lists from the same factories. Called once at start.
void Registra();

} // namespace lookups
