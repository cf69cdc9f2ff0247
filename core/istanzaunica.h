#pragma once

#include <QString>

namespace qoSistema {

// The single-instance guard, the first step at start. The first copy of the program holds the lock
// file "QO-Pelvora.EXEC" in the private temporary folder for the whole run and listens for later
// copies; a later copy asks it to bring forward, maximised, its top-level window whose caption is
// exactly `cTitoloPrincipale` (nothing happens when it shows another caption, such as the splash),
// and is told to end. False: this copy must end at once, without showing anything.
bool IstanzaUnica(const QString& cTitoloPrincipale);

} // namespace qoSistema
