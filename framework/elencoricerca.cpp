/*
 * Builds a pick-list launcher whose window slot, a shared QPointer, is common to every call of the
 * returned closure.
 */
#include "framework/elencoricerca.h"

#include "framework/qoexplorerbar.h"

#include <QPointer>

#include <memory>

namespace elencoRicerca {

shell::LanciatoreElenco Lanciatore(Fabbrica crea)
{
    auto posto = std::make_shared<QPointer<QWidget>>();
    return [posto, crea = std::move(crea)](QWidget* objCodice, QWidget* objDescrizione) {
        if (*posto)
            return;
        QWidget* finestra = crea();
        if (!finestra)
            return; // the factory made nothing
        *posto = finestra;
        if (auto* barra = finestra->findChild<qoExplorerBar*>(QStringLiteral("qoExplorerBar1")))
            barra->Ricerca(1, objCodice, objDescrizione);
        else
            delete finestra;
        posto->clear();
    };
}

} // namespace elencoRicerca
