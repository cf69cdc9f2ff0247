#pragma once

#include <QString>

namespace qoSistema {

// The single-instance guard, the first step at start. The first copy of the program holds the lock
// file "QO-Pelvora.EXEC" in the private temporary folder for the whole run and listens for later
// copies of the same user on a local socket (NomeCanale); a later copy asks it to bring forward,
// maximised, its top-level window whose caption is exactly `cTitoloPrincipale` (nothing happens
// when it shows another caption, such as the splash), and is told to end. A socket that cannot
// listen is told on the standard error; the guard holds all the same. False: this copy must end at
// once, without showing anything.
bool IstanzaUnica(const QString& cTitoloPrincipale);

// The name of the local socket of the copies whose private temporary folder is `cartellaTemp`:
// a name in Linux's abstract namespace, so that no length of the folder's path keeps it from
// listening, one for each user and folder.
QString NomeCanale(const QString& cartellaTemp);

} // namespace qoSistema
