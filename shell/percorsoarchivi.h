#pragma once

#include <QString>

#include <functional>

// The data folder: where it lies ("ArchiviPath" of Software/Tavolent/Pelvora), the folder-table
// entries that follow from it, and its first set-up with the demonstration archive.
namespace MainModulo {

// Stores `cPercorso` as "ArchiviPath" when it is not empty, reads the value back (D) and fills the
// folder table: 0 and 1 the program folder; 2 and 11 D, 3 D + "Update/", 4 D + "DIT/", 9 the support
// folder (D cut before its last "Pelvora", or the parent of D when it holds none, + "Supporto/").
// Creates the support folder when D exists and, with a path given, D, "Update/" and "DIT/". With no
// path given, a missing value or a D without "CatalogoProtocolli.mdb" (in any letter case) runs the
// location dialog as at start-up (through the hook Agganci().LocalizzaArchivi when it is filled).
void LeggiPercorsoArchivi(const QString& cPercorso = {});

// The location dialog and what follows a confirmed place: `lAvvio` at start-up (a cancel ends the
// program), false from the menu command "ConfigurazioneRete" (the update check, the catalogue, the
// support database and the login are repeated at the new place). Every confirmed place closes the
// archive in line. A place without a catalogue gets a new structure with the demonstration
// archive; "ArchiviPath" is written as its last step, so an interrupted set-up leaves the stored
// place as it was and the same place can be confirmed again to complete it.
void LocalizzaArchivi(bool lAvvio);

// Unpacks "PelvoraDatiDemo.ovl" of the program folder below `cPercorso` (ending in "/"), entries at
// their stored relative paths, each checked to stay inside. False when the package is missing or an
// entry was refused.
bool ScompattaDatiDemo(const QString& cPercorso);

} // namespace MainModulo

namespace shell {

// Fills the hook MainModulo::Agganci().LocalizzaArchivi with MainModulo::LocalizzaArchivi.
void RegistraPercorsoArchivi();

// What the data-folder set-up asks of the rest of the shell: the archive in line, the exit and the
// user login. The program's own are in place by default (an empty one is skipped); tests put
// recorders in their place.
struct ServiziPercorso
{
    std::function<void(bool bAzzera, bool bMenu)> ChiudiArchivio;
    std::function<void()> AggiornaBarraStato;
    std::function<void()> ChiudiProgramma;
    std::function<void()> ConfiguraAccount;
    std::function<bool()> AccessoUtente;
    std::function<void(bool bMostra)> MostraUtente;
};
ServiziPercorso& ServiziDatiPercorso();
// Puts the program's own services back.
void AzzeraServiziPercorso();

// Called after each step of a new structure with the step's number (1 folders, 2 demonstration
// archive, 3 catalogue in the staging folder, 4 subkeys deleted, 5 catalogue in place, 6 staging
// folder removed); a test
// throws from it to interrupt the set-up. Empty: nothing.
void ImpostaPassoStruttura(std::function<void(int nPasso)> passo);

} // namespace shell
