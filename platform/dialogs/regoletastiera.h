#pragma once

class QCoreApplication;

namespace dialoghi {

// The keyboard rules that hold in every window of the program, set on the application by the
// program at start (the tests' main and the window walk do the same): the keyboard goes back where
// the user was after every window that closes (fuoco.h), Tab leaves multi-line boxes (multiriga.h)
// and lists and grids (griglie.h), Enter presses the button that has the focus (invio.h). Setting
// them again does nothing.
void ImpostaRegoleTastiera(QCoreApplication& applicazione);

} // namespace dialoghi
