#include "lookups/registra.h"

#include "lookups/frmchiavidiricerca.h"
#include "lookups/frmricerca.h"
#include "lookups/frmtabelle.h"
#include "shell/mainmodulo.h"

namespace lookups {
namespace {

template <typename Finestra>
void RegistraFinestra(const char* nome)
{
    MainModulo::RegistraFinestra(QString::fromLatin1(nome), [] { return new Finestra; });
}

} // namespace

void Registra()
{
    RegistraFinestra<frmIndirizzi>("frmIndirizzi");
    RegistraFinestra<frmClassificazioni>("frmClassificazioni");
    RegistraFinestra<frmChiaviDiRicerca>("frmChiaviDiRicerca");
    RegistraFinestra<frmDestinatariInterni>("frmDestinatariInterni");
    RegistraFinestra<frmDescrizioniFrequenti>("frmDescrizioniFrequenti");
    MainModulo::RegistraFinestra(QStringLiteral("frmRicerca"), [] { return frmRicerca::Crea(); });
}

} // namespace lookups
