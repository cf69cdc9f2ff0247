#pragma once

#include "core/servizishell.h"

#include <functional>

class QWidget;

namespace elencoRicerca {

// Creates a new instance of a table's list-and-card window (its task-panel control named
// "qoExplorerBar1").
using Fabbrica = std::function<QWidget*()>;

// A pick-list launcher of the main window for one table, to register with shell::RegistraElenco:
// it owns one slot for the table's window. With the slot empty a call creates a new window, keeps
// it in the slot, runs it as a modal pick-list ordered by its first order option (Ricerca with the
// code box and the description control) and empties the slot when the pick-list returns; the
// window is destroyed once it has closed (its control's ownership rule). With the slot taken (a
// pick-list of that table is still open), or when the factory makes no window, a call does nothing.
shell::LanciatoreElenco Lanciatore(Fabbrica crea);

} // namespace elencoRicerca
