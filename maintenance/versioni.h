#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Version check and self-update. The check records the program in the registry, runs the online
// update component (QOUpdater), copies the updater RIDEVOR.EXE from the program folder into the
// private temporary folder and, when the update package "<program>.MSI" of the update folder
// states a newer version in its trailer and passes every check below, starts the updater and
// tells the caller to end the program.
//
// The updater is started only when the package is newer, its signature verifies against the
// setting `ChiaveAggiornamenti`, it is not the package the updater last refused (setting
// `AggiornamentoScartato`), the executable lies in the program folder, that folder and its parent
// are writable (a system installation updates through the package manager instead), and the user
// has neither cancelled the online component's window nor saved the package for a manual update.
//
// With the argument "/LOG" (any case; argv[0] does not count) every step is traced into
// "Pelvora.LOG" of CartellaWindows() in the Windows ANSI code page. Nothing here throws.
namespace qoVersioni {

// The trace switch, the trace text of the run and the trace folder (empty until the first trace).
extern bool lLog;
extern QString cTestoLog;
extern QString cCartellaLog;

// The whole check. `cPercorso` is the data root; empty stands for folder-table entry 2 and takes
// its value. True: the updater has been started and the caller must end the program at once.
// Start-up and every check after it show the outcome of a failed install once (the setting
// `EsitoAggiornamento`, written by the updater).
bool VerificaAggiornamento(const QString& cProgramma, QString& cPercorso, const QString& cSuffisso, bool bBeta);

// Reads the trailer of the package at `cFile` and writes it, followed by CR LF, to "UPDATE.INF"
// in the temporary folder; `cFile` then names that file. False when the package is missing or has
// no trailer within its last 20001 bytes (UPDATE.INF is then left as it was).
bool EstraiInfoAggiornamento(QString& cFile);

// Appends a line (and, with `bSeparatore`, a line of 26 hyphens) to the trace and rewrites the
// trace file; failures of the file are ignored.
void ScriviLog(const QString& cTesto, bool bSeparatore);

// Runs QOUpdater for the product "<program><cSuffisso>" over the update folder. True when the user
// cancelled its window or saved the package for a manual update: the check that ran it then starts
// no updater.
bool AvviaControlloOnLine(const QString& cSuffisso, bool bBeta);

// The default keys of UPDATE.INI in the update folder, and `UltimaVerifica` = yesterday, which
// makes the next check contact the update source.
void ScriviImpostazioniAggiornamento();
void ForzaVerifica();

bool ControlloOnLineAttivo();

// The warning about the maker's outdated class library "QO/RERevid.dll" of the common-files
// folder (dated before 19/09/2014), after an archive has been opened.
void VerificaLibreriaObsoleta();

// True once a check of this run has started the updater.
bool AggiornatoreAvviato();

// Seams. The command line: `argv` as started (argv[0] first) and the executable's path (by default
// the application's arguments and file path).
void ImpostaRigaComando(const QStringList& argv, const QString& eseguibile);
// Starts the updater without waiting; by default QProcess::startDetached.
using Avviatore = std::function<bool(const QString& programma, const QStringList& argomenti)>;
void ImpostaAvviatore(Avviatore avviatore);
// Whether a folder can be written to (by default access(2)); tests run as root.
void ImpostaCartellaScrivibile(std::function<bool(const QString& cartella)> scrivibile);
// Empties the trace, clears the flags and puts the default seams back (tests).
void Azzera();

} // namespace qoVersioni
