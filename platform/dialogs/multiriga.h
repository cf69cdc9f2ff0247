#pragma once

class QObject;

namespace dialoghi {

// A new event filter, owned by `padre`, that makes Tab leave every multi-line box of the program as
// it leaves any field, once installed on the application (see regoletastiera.h): forwards and
// backwards (Shift), with Ctrl too; no box takes a tab character from the keyboard.
QObject* NuovoTabMultiriga(QObject* padre);

} // namespace dialoghi
