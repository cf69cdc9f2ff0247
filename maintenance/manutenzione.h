#pragma once

#include <QDateTime>

#include <functional>

// The maintenance folder: update check, backup and restore, complete copy, support service.
namespace manutenzione {

// Registers the folder's windows and fills its slots of MainModulo::Agganci(); the executable
// calls it once at start.
void Registra();

// The folder's clock (due dates, yesterday's date of a forced check). `ImpostaOrologio` puts
// another in its place (tests); an empty function goes back to the system clock.
QDateTime Adesso();
void ImpostaOrologio(std::function<QDateTime()> orologio);

} // namespace manutenzione
