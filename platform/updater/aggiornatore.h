#pragma once

#include <QString>
#include <QStringList>

// The updater program RIDEVOR.EXE: installs the update package that the version check found and
// restarts the program. It runs without windows, started by the program from the private
// temporary folder with the one argument "/UPDATE:<program name>;".
//
// It reads the program record (`ProgrammaPath`, `ProgrammaExe`, `ProgrammaVersione`,
// `ArchiviPath`) and `ChiaveAggiornamenti` of "Software\Tavolent\<name>"; the package is
// `ArchiviPath` + "Update/<name>.MSI" with its signature beside it. It waits (at most
// `attesaMs`) for the program's single-instance lock "QO-<name>.EXEC" of the private temporary
// folder and holds it until the restart; verifies a private copy of the package (signature, and a
// version newer than `ProgrammaVersione`); builds "<parent>/.<folder>.nuova", the program folder
// with the package written over it; swaps it with the program folder, keeping the old one as
// "<parent>/.<folder>.precedente"; and starts `ProgrammaExe`.
//
// A failure before the swap has ended leaves the program folder untouched, records the reason in
// `EsitoAggiornamento` and the package's signature in `AggiornamentoScartato` (so the version
// check never starts the same package again) and restarts the old program.
namespace aggiornamento {

inline constexpr int kAttesaChiusuraMs = 120000;

// The program's private temporary folder, as the program makes it: "<system temp>/<name in lower
// case>-<user id>/".
QString CartellaTempProgramma(const QString& cProgramma);

// The updater's whole run on its arguments (argv without argv[0]); the exit code: 0 installed and
// restarted, 1 anything else.
int EseguiAggiornatore(const QStringList& argomenti, int attesaMs = kAttesaChiusuraMs);

} // namespace aggiornamento
