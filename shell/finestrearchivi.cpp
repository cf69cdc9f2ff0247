/*
 * Registers the three archive windows and the archive pick-list under the names MainModulo creates
 * them by. The pick-list is frmApri built with true, so a selection there only hands back the row.
 */
#include "shell/finestrearchivi.h"

#include "shell/frmapri.h"
#include "shell/frmelimina.h"
#include "shell/frmnuovo.h"
#include "shell/mainmodulo.h"

namespace shell {

void RegistraFinestreArchivi()
{
    MainModulo::RegistraFinestra(QStringLiteral("frmApri"), [] { return new frmApri(); });
    MainModulo::RegistraFinestra(QStringLiteral("frmNuovo"), [] { return new frmNuovo(); });
    MainModulo::RegistraFinestra(QStringLiteral("frmElimina"), [] { return new frmElimina(); });
    MainModulo::RegistraFinestra(QStringLiteral("ElencoApriArchivio"), [] { return new frmApri(true); });
}

} // namespace shell
