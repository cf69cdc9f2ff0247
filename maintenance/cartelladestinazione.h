#pragma once

class QLineEdit;
class QPushButton;

namespace manutenzione {

// The folder picker of the backup and copy windows ("Selezionare la cartella destinazione"),
// owned by the window of `destinazione` and starting from its folder. The chosen folder, ending
// in "/", goes into `destinazione`; a cancelled picker leaves it as it was. Either way the focus
// then goes to `prosegui`, the button that goes on, so that the next Enter goes on instead of
// opening the picker again. True when a folder was chosen.
bool SfogliaDestinazione(QLineEdit& destinazione, QPushButton& prosegui);

} // namespace manutenzione
