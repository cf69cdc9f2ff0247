/*
 * Installs the program's four keyboard event filters on the application once, all parented to one
 * named holder object that later calls look for.
 */
#include "platform/dialogs/regoletastiera.h"

#include "platform/dialogs/fuoco.h"
#include "platform/dialogs/griglie.h"
#include "platform/dialogs/invio.h"
#include "platform/dialogs/multiriga.h"

#include <QCoreApplication>

namespace dialoghi {

void ImpostaRegoleTastiera(QCoreApplication& applicazione)
{
    static const char* const kNome = "dialoghi::tastiera";
    // A direct child with this name shows the rules are already in place, so a second call returns
    // before adding the filters again.
    if (applicazione.findChild<QObject*>(QLatin1String(kNome), Qt::FindDirectChildrenOnly))
        return;
    // The holder is a child of the application and parents every filter, so they all live as long
    // as the application.
    auto* regole = new QObject(&applicazione);
    regole->setObjectName(QLatin1String(kNome));
    applicazione.installEventFilter(NuovoRitornoFuoco(regole));
    applicazione.installEventFilter(NuovoTabMultiriga(regole));
    applicazione.installEventFilter(NuovoTabGriglie(regole));
    applicazione.installEventFilter(NuovoInvioPulsanti(regole));
}

} // namespace dialoghi
