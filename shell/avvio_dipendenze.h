#pragma once

#include <QString>

#include <cstdint>

class QOHelpViewer;

// Routines of the shell that the start-up and the program's shell services call, declared under
// their own names. Each one that is not built yet has a minimal stand-in in avvio_dipendenze.cpp;
// when the real routine lands, its stand-in goes and its header is included in place of this one.
namespace MainModulo {

// The data folder from "ArchiviPath" into the folder table; the location dialog when it is missing.
void LeggiPercorsoArchivi(const QString& cNuovoPercorso = {});

// The user-account component's set-up, the login (false: refused, the program must end) and the
// status bar's user panel.
void ConfiguraAccount();
bool AccessoUtente();
void MostraUtente(bool bMostra);

// The program's one exit; `lForzata` skips the questions (updater started, refused login, end of
// the session).
void ChiudiProgramma(bool lForzata = false);

// The command dispatcher and the rights code of a command key.
void EseguiOpzione(const QString& cOpzione, std::uint8_t valore = 0);
long CodiceComando(const QString& cOpzione);

// The program's one help viewer.
QOHelpViewer& Guida();

} // namespace MainModulo

namespace mDittaInLinea {
// Shows the archive in line (or none) in the status bar.
void AggiornaBarraStato();
} // namespace mDittaInLinea

namespace shell {
// The registration functions of the shell's window groups.
void RegistraFinestreArchivi();
void RegistraPercorsoArchivi();
void RegistraFinestreConfigurazione();
} // namespace shell
