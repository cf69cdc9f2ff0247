#pragma once

namespace shell {

// Registers the archive's configuration windows by name with MainModulo::RegistraFinestra:
// "frmConfigurazione" (description, notes, number prefix and suffix, logo), "frmGestionePassword"
// (passwords and their memorandum) and "frmVerificaSequenza" (the check of the register numbers).
void RegistraFinestreConfigurazione();

} // namespace shell
