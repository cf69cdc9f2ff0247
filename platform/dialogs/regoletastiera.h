#pragma once

class QCoreApplication;

namespace dialoghi {

// The keyboard rules that hold in every window of the program, set on the application by the
// program at start (the tests' main and the window walk do the same): the keyboard goes back where
// the user was after every window that closes (fuoco.h), and Tab leaves multi-line boxes
// (multiriga.h). Setting them again does nothing.
void ImpostaRegoleTastiera(QCoreApplication& applicazione);

} // namespace dialoghi
