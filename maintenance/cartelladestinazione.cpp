/*
 * Opens the folder browser from the field's current text and writes any chosen folder back with a
 * final "/".
 */
#include "maintenance/cartelladestinazione.h"

#include "platform/dialogs/filedialogs.h"

#include <QLineEdit>
#include <QPushButton>

namespace manutenzione {

bool SfogliaDestinazione(QLineEdit& destinazione, QPushButton& prosegui)
{
    QString cartella =
        QOFolderBrowser{destinazione.window(), destinazione.text(), QStringLiteral("Selezionare la cartella destinazione")}
            .Sfoglia();
    // An empty answer from Sfoglia() counts as cancelled, and the same test gives the return
    // value.
    if (!cartella.isEmpty()) {
        if (!cartella.endsWith(u'/'))
            cartella += u'/';
        destinazione.setText(cartella);
    }
    prosegui.setFocus(Qt::OtherFocusReason);
    return !cartella.isEmpty();
}

} // namespace manutenzione
