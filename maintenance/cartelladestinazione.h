#pragma once

#include <QString>

class QWidget;

namespace manutenzione {

// The folder picker of the backup and copy windows ("Selezionare la cartella destinazione"),
// starting from `attuale`: the chosen folder ending in "/", or the empty text when cancelled.
QString ScegliCartellaDestinazione(QWidget* proprietario, const QString& attuale);

} // namespace manutenzione
