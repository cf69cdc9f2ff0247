/*
 * Registers three window names with MainModulo, each mapped to a lambda that builds the form on
 * request. Both protocol names create the same form and differ only in the flag they pass.
 */
#include "register/registra.h"

#include "register/frmprotocollo.h"
#include "register/frmstampaprotocollo.h"
#include "shell/mainmodulo.h"

namespace registro {

void Registra()
{
    MainModulo::RegistraFinestra(QStringLiteral("frmProtocollo"), [] { return frmProtocollo::Crea(false); });
    MainModulo::RegistraFinestra(QStringLiteral("frmProtocollo800"), [] { return frmProtocollo::Crea(true); });
    MainModulo::RegistraFinestra(QStringLiteral("frmStampaProtocollo"), [] { return frmStampaProtocollo::Crea(); });
}

} // namespace registro
