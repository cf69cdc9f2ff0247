#include "maintenance/cartelladestinazione.h"

#include "platform/dialogs/filedialogs.h"

namespace manutenzione {

QString ScegliCartellaDestinazione(QWidget* proprietario, const QString& attuale)
{
    QString cartella = QOFolderBrowser{proprietario, attuale, QStringLiteral("Selezionare la cartella destinazione")}.Sfoglia();
    if (!cartella.isEmpty() && !cartella.endsWith(u'/'))
        cartella += u'/';
    return cartella;
}

} // namespace manutenzione
