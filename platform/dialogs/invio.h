#pragma once

class QObject;

namespace dialoghi {

// A new event filter, owned by `padre`, that makes Enter press the push button that has the focus,
// in every window of the program, once installed on the application (see regoletastiera.h). Qt
// gives Enter to a button only where it may become a dialog's default; a button held down by the
// keyboard's repeat is pressed once.
QObject* NuovoInvioPulsanti(QObject* padre);

} // namespace dialoghi
