#pragma once

// The look-up table windows: the address book, classifications, search keys, internal recipients
// and frequent subject texts; and the menu search.
namespace lookups {

// Registers the five windows by name ("frmIndirizzi", "frmClassificazioni", "frmChiaviDiRicerca",
// "frmDestinatariInterni", "frmDescrizioniFrequenti") with the main module; the main window's
// pick-list launchers make their pick-lists from the same factories; and the menu search
// "frmRicerca", which the main window's search box runs. Called once at start.
void Registra();

} // namespace lookups
