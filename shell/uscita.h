#pragma once

// The program's one way out: every exit (the command "Esci", the main window's close box, the end
// of the session, a refused login, the updater started) runs ChiudiProgramma.
namespace MainModulo {

// Implemented by a window that may have to stop a user's exit (a copy under way, a support
// session open): it tells the user why and answers false. Forced exits do not ask.
class ConsensoUscita
{
public:
    virtual ~ConsensoUscita() = default;
    virtual bool ConsentiUscita() = 0;
};

// Ends the program. Sets lChiusura, then, for a user's exit (`lForzata` false), asks every
// window implementing ConsensoUscita and runs the complete-copy reminder: a refusal or an accepted
// reminder stops here with nothing closed or recorded, lChiusura cleared and the main window
// enabled. Then the main window's close steps (ChiusuraFinestraPrincipale), the windows closed
// (the main window first, then the task-panel windows in load order, then every other top-level
// window), "ChiusuraRegolare" recorded and the event loop left. Forced exits skip the reminder
// and the questions. A call while an exit runs does nothing.
void ChiudiProgramma(bool lForzata = false);

// True while ChiudiProgramma closes the windows (the main window then accepts its close).
bool UscitaInCorso();

// The main window's close steps: the complete-copy reminder unless `lForzata` (true from it:
// false returned, nothing done), the user's session saved, the user logged out, the
// recently-used list written under the program key. True when the window may go.
bool ChiusuraFinestraPrincipale(bool lForzata);

} // namespace MainModulo
