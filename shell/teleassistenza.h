#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// The program's one remote-assistance routine (the data-folder dialog and the remote-assistance
// window start it). The program is an outside one named by settings of Software/Tavolent/Pelvora:
// "ProgrammaTeleAssistenza", its absolute path, and "ProcessoTeleAssistenza", the name of a running
// program that must end first (empty: none). Nothing starts until they are set.
namespace MainModulo {

// The setting "ProcessoTeleAssistenza".
QString ProcessoTeleAssistenza();

// With `lTerminaProcesso` a running "ProcessoTeleAssistenza" of this user is ended and pending
// events run once; then "ProgrammaTeleAssistenza" is started detached, with an argument list and
// no shell. A program not configured, missing or not started is reported ("Programma di
// TeleAssistenza non disponibile: " + its path, style 48, the owner's caption as title).
void AvviaTeleAssistenza(QWidget* proprietario, bool lTerminaProcesso);

// Starts a program detached; false when it did not start. The program's own uses QProcess; tests
// record the call instead. An empty function puts the program's own back.
using AvviatoreProgramma = std::function<bool(const QString& cProgramma, const QStringList& argomenti)>;
void ImpostaAvviatoreTeleAssistenza(AvviatoreProgramma avviatore);

} // namespace MainModulo
