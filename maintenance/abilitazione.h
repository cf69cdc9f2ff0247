#pragma once

// The user's right on a command, checked where the action runs.
namespace manutenzione {

// True when the user may use the menu item `nVoce` (its 8-digit code); otherwise says
// "Utente non abilitato ad eseguire questa operazione. Contattare l'amministratore !" and gives false.
bool Consentito(long nVoce);

} // namespace manutenzione
