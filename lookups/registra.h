#pragma once

// The look-up table windows (the address book, classifications, search keys, internal recipients
// and frequent subject texts), the register's filter dialogs and its entry pick-list, and the menu
// search.
namespace lookups {

// Registers the windows by name: the five tables ("frmIndirizzi", "frmClassificazioni", "frmChiaviDiRicerca",
// "frmDestinatariInterni", "frmDescrizioniFrequenti"), the four filter dialogs ("frmIndirizziF4",
// "frmClassificazioniF4", "frmChiaviRicercaF4", "frmOggettoFiltro", lookups/filtri.h), the
// entry pick-list ("frmProtocolloF4") and the menu search "frmRicerca", which the main window's
// search box runs, with the main module; the main window's pick-list launchers make their
// pick-lists from the same factories. Called once at start.
void Registra();

} // namespace lookups
