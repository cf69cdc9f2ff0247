/*
 * Registers each look-up window with the main module under its name, each with a factory that
 * builds a fresh window on every call. Ten go through the template helper, which pairs a name with
 * `new` of its type; frmRicerca alone is registered around its own Crea.
 */
#include "lookups/registra.h"

#include "lookups/filtri.h"
#include "lookups/frmchiavidiricerca.h"
#include "lookups/frmricerca.h"
#include "lookups/frmprotocollof4.h"
#include "lookups/frmtabelle.h"
#include "shell/mainmodulo.h"

namespace lookups {
namespace {

// Turns the Latin-1 name into the key and captures nothing, so each call of the stored factory
// makes a new, parentless window of type Finestra.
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
    // frmRicerca is built by its Crea function rather than by a plain `new`, so it cannot go
    // through the template.
    MainModulo::RegistraFinestra(QStringLiteral("frmRicerca"), [] { return frmRicerca::Crea(); });
    RegistraFinestra<frmIndirizziF4>("frmIndirizziF4");
    RegistraFinestra<frmClassificazioniF4>("frmClassificazioniF4");
    RegistraFinestra<frmChiaviRicercaF4>("frmChiaviRicercaF4");
    RegistraFinestra<frmOggettoFiltro>("frmOggettoFiltro");
    RegistraFinestra<frmProtocolloF4>("frmProtocolloF4");
}

} // namespace lookups
