#pragma once

#include <QString>

#include <functional>

// The program's start-up.
namespace MainModulo {

// Installs the table-creation fallback and the program's shell services, then runs the start-up:
// single-instance guard, help, main window shown disabled, data folder, update check, status bar,
// update news ("frmUpgrade" modal), accounts and login, splash ("frmAbout"), catalogue, support
// database, user panel, main window enabled, support replies. A window that is not registered is
// left out. False when the program ended during start-up (another copy runs, the updater was
// started, the login was refused, an exit was asked for): the caller then ends without an event
// loop. Throws std::runtime_error when the private temporary folder cannot be made safe.
bool Main();

} // namespace MainModulo

namespace shell {

// The shell folder's registration: its windows and its slots of MainModulo::Agganci(). The
// executable calls it once at start, before the other folders' registrations.
void Registra();

// Italian for the program: Qt's own texts ("qtbase_it" of Qt's translations folder) and the
// default locale. Call once, after the application object exists.
void ImpostaLingua();

// The routines of other shell modules that the start-up calls, in one table so that tests can
// put recording stand-ins in their place. `PassiAvvio()` starts with the program's own;
// `AzzeraPassiAvvio()` puts them back.
struct TabellaPassiAvvio {
    std::function<void(const QString& cNuovoPercorso)> LeggiPercorsoArchivi;
    std::function<void()> AggiornaBarraStato;
    std::function<void()> ConfiguraAccount;
    std::function<bool()> AccessoUtente;
    std::function<void(bool bMostra)> MostraUtente;
    std::function<void(bool lForzata)> ChiudiProgramma;
};
TabellaPassiAvvio& PassiAvvio();
void AzzeraPassiAvvio();

} // namespace shell
