#include "shell/dittainlinea.h"

namespace mDittaInLinea {

QString Codice;
QString Descrizione;

} // namespace mDittaInLinea
