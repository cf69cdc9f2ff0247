#pragma once

#include <QString>
#include <QStringList>

#include <chrono>

// Starting programs and finding running ones. Programs are started with an argument list, never
// through a shell.
namespace qoSistema {

enum class EsitoEsecuzione { Terminato, AvvioFallito, TempoScaduto };

// Starts the program and waits until it ends, letting window events run meanwhile (without
// polling). The wait gives up after `limite`, leaving the program running. A program that cannot
// be started is reported in the message box ("Error starting task ...", code 48, title "Error").
EsitoEsecuzione EseguiEAttendi(const QString& cProgramma, const QStringList& argomenti = {},
    std::chrono::milliseconds limite = std::chrono::hours(2));

// Starts the program on its own (it outlives this one) in the user's home folder, or in the current
// folder when the home folder does not exist. True when it has started, even if it ended at once.
bool AvviaStaccato(const QString& cProgramma, const QStringList& argomenti = {});

// True when a process of this user runs the program of exactly that name (the file name of its
// executable, or of the first word of its command line; compared with regard to case).
bool ProcessoAttivo(const QString& cNomeProcesso);

// Asks every process of this user that runs the program of that name to end (SIGTERM); this
// process itself is spared.
void TerminaProcesso(const QString& cNomeProcesso);

} // namespace qoSistema
