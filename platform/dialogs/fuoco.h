#pragma once

class QObject;
class QWidget;

namespace dialoghi {

// A new event filter, owned by `padre`, that keeps the keyboard where the user is in every window
// of the program at once, once installed on the application (see regoletastiera.h):
// - a window that closes while it has the keyboard (a dialog, a message, a progress or wait
//   window, a pick-list, a task-panel window) gives it back to the window that had it when the
//   closing one appeared, or to the window that one came from when it has gone meanwhile, whatever
//   window the window manager activates (a task-panel window is owned by the main window, so the
//   window manager falls back to the main window);
// - that window gets back the control that last had the focus in it, when it can still take it;
//   else the control Qt keeps for it; else its first control reached by Tab;
// - a window that becomes active, or enabled again while active, with no control that can take
//   the focus gets the control that last had it: disabling a window during a wait (a scan) takes
//   the focus from its control, and nothing gave it back.
QObject* NuovoRitornoFuoco(QObject* padre);

// The control that Tab reaches from `controllo` in its window: the next one in the Tab order that can
// take the focus; nullptr when none.
QWidget* ControlloSeguente(QWidget* controllo);

} // namespace dialoghi
