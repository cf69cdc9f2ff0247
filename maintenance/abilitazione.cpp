#include "maintenance/abilitazione.h"

#include "core/diritti.h"
#include "shell/account.h"

#include <stdexcept>

namespace manutenzione {

bool Consentito(long nVoce)
{
    try {
        if (qoGestioneAccessoMenu::AccessoVoceMenu(nVoce))
            return true;
    } catch (const std::invalid_argument&) {
        // A rights string too short for the item grants nothing.
    }
    MainModulo::AvvisoNonAbilitato();
    return false;
}

} // namespace manutenzione
