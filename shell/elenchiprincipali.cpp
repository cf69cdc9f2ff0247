/*
 * Holds the table of the main window's seven pick-list launchers and builds each launcher. A
 * launcher looks up its window by name in MainModulo's registry when it is called, not when it is
 * built.
 */
#include "shell/elenchiprincipali.h"

#include "core/messaggio.h"
#include "framework/elencoricerca.h"
#include "shell/mainmodulo.h"

namespace shell {

const std::array<ElencoPrincipale, kElenchiPrincipali>& ElenchiPrincipali()
{
    // The table is built once, on the first call, and each later call returns the same array.
    static const std::array<ElencoPrincipale, kElenchiPrincipali> elenchi{{
        {QStringLiteral("ElencoIndirizzi"), QStringLiteral("frmIndirizzi")},
        {QStringLiteral("ElencoClassificazioni"), QStringLiteral("frmClassificazioni")},
        {QStringLiteral("ElencoChiavi"), QStringLiteral("frmChiaviDiRicerca")},
        {QStringLiteral("ElencoDestinatari"), QStringLiteral("frmDestinatariInterni")},
        {QStringLiteral("ElencoDescrizioniFrequenti"), QStringLiteral("frmDescrizioniFrequenti")},
        {QStringLiteral("ElencoProtocolliF4"), QStringLiteral("frmProtocolloF4")},
        {QStringLiteral("ElencoApriArchivio"), QStringLiteral("frmApri")},
    }};
    return elenchi;
}

LanciatoreElenco LanciatorePrincipale(const ElencoPrincipale& elenco)
{
    // The factory is looked up at each call: the folders register their windows after the main
    // window has been made.
    const auto nome = [elenco] {
        // The launcher's own name wins over the window's: "ElencoApriArchivio" is registered as
        // frmApri in pick-list mode, so that entry opens it instead of the plain "frmApri".
        return MainModulo::FinestraRegistrata(elenco.cLanciatore) ? elenco.cLanciatore : elenco.cFinestra;
    };
    LanciatoreElenco lanciatore = elencoRicerca::Lanciatore([nome] { return MainModulo::CreaFinestra(nome()); });
    return [elenco, nome, lanciatore](QWidget* objCodice, QWidget* objDescrizione) {
        // The registry is checked again at the call, so a name that neither folder registered
        // gives the message instead of reaching the factory.
        if (!MainModulo::FinestraRegistrata(nome())) {
            qoSistema::Messaggio(QStringLiteral("Opzione non disponibile in questa versione!"), 0, elenco.cLanciatore);
            return;
        }
        lanciatore(objCodice, objDescrizione);
    };
}

} // namespace shell
