/*
 * Registers the three configuration windows with MainModulo under their class names. Each factory
 * builds a new window with no parent at every call.
 */
#include "shell/finestreconfigurazione.h"

#include "shell/frmconfigurazione.h"
#include "shell/frmgestionepassword.h"
#include "shell/frmverificasequenza.h"
#include "shell/mainmodulo.h"

namespace shell {

void RegistraFinestreConfigurazione()
{
    MainModulo::RegistraFinestra(QStringLiteral("frmConfigurazione"), [] { return new frmConfigurazione; });
    MainModulo::RegistraFinestra(QStringLiteral("frmGestionePassword"), [] { return new frmGestionePassword; });
    MainModulo::RegistraFinestra(QStringLiteral("frmVerificaSequenza"), [] { return new frmVerificaSequenza; });
}

} // namespace shell
