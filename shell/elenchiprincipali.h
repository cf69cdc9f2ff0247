#pragma once

#include "core/servizishell.h"

#include <QString>

#include <array>

// The main window's pick-list launchers: which look-up window each opens.
namespace shell {

struct ElencoPrincipale {
    QString cLanciatore; // "ElencoIndirizzi", ...
    QString cFinestra;   // "frmIndirizzi", ...
};

inline constexpr std::size_t kElenchiPrincipali = 7;
const std::array<ElencoPrincipale, kElenchiPrincipali>& ElenchiPrincipali();

// The launcher of `elenco` (its own slot, see elencoRicerca::Lanciatore). Its window comes, when
// it is called, from the factory registered under the launcher's name, else under the window's;
// when neither is registered it shows "Opzione non disponibile in questa versione!" and opens
// nothing.
LanciatoreElenco LanciatorePrincipale(const ElencoPrincipale& elenco);

} // namespace shell
