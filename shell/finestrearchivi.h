#pragma once

namespace shell {

// Registers the archive windows by window name: "frmApri", "frmNuovo", "frmElimina", and
// "ElencoApriArchivio" (frmApri as the archive pick-list, for the main window's launcher).
void RegistraFinestreArchivi();

} // namespace shell
