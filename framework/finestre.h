#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>

// Program-wide state of the task-panel windows.
namespace finestre {

// The program's loaded windows in load order: the main window first (the shell registers it at
// start), then each window as it loads. A destroyed window leaves the list by itself.
void Carica(QWidget* finestra);
void Scarica(QWidget* finestra);
QList<QWidget*> Caricate();
// The window loaded just before `finestra`, or nullptr.
QWidget* Precedente(QWidget* finestra);
// Forgets every window, the menu-command flag and the restore values (tests).
void Azzera();

// Set by a closing task-panel window just before it runs its pending main-menu command, so that
// the window that command opens does not count the closing one; read and cleared by the next
// layout of a task-panel window.
extern bool ApertoDaComandoMenu;

// What the restore of a minimized window leaves for the set-up of the window it reopens: the
// display mode (2 input card, 3 browse list, 4 print card; 0 nothing to restore), the card or
// the order option, and the record Id. Read and cleared by the set-up.
extern std::int32_t nRipristinoVisualizza;
extern std::uint8_t nRipristinoPosizione;
extern std::int32_t nRipristinoRecord;

// Whether the program's user accounts are in use: the user-account component fills this in at
// start; until then (and when it is empty) they are not.
using FonteAccount = std::function<bool()>;
void ImpostaAccountInUso(FonteAccount fonte);
bool AccountInUso();

} // namespace finestre
