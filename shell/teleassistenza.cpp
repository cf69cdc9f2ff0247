/*
 * Starts the outside remote-assistance program named in the registry, optionally ending a named
 * running process first, and shows a message when it cannot start. The launcher is a replaceable
 * function held in a local static, so tests can record the start instead of running it.
 */
#include "shell/teleassistenza.h"

#include "core/messaggio.h"
#include "core/processi.h"
#include "platform/settings/registry.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QWidget>

namespace {

const QString kChiaveProgramma = QStringLiteral("Software\\Tavolent\\Pelvora");

MainModulo::AvviatoreProgramma& avviatore()
{
    // Created on first use, with qoSistema::AvviaStaccato as the default launcher.
    static MainModulo::AvviatoreProgramma a = qoSistema::AvviaStaccato;
    return a;
}

} // namespace

namespace MainModulo {

QString ProcessoTeleAssistenza()
{
    return QORegistry(kChiaveProgramma).Valore(QStringLiteral("ProcessoTeleAssistenza"));
}

void AvviaTeleAssistenza(QWidget* proprietario, bool lTerminaProcesso)
{
    if (lTerminaProcesso) {
        const QString processo = ProcessoTeleAssistenza();
        // Nothing is ended when the setting is empty or no process of that name is running.
        if (!processo.isEmpty() && qoSistema::ProcessoAttivo(processo)) {
            qoSistema::TerminaProcesso(processo);
            // Lets pending events run once after the process ends and before the program starts.
            QCoreApplication::processEvents();
        }
    }
    const QString programma = QORegistry(kChiaveProgramma).Valore(QStringLiteral("ProgrammaTeleAssistenza"));
    const QFileInfo file(programma);
    QString mancante;
    // The checks run in order, and the first that applies fills the message. A relative path
    // counts as missing even when the file exists, and the launcher is called only when the path
    // passes both checks.
    if (programma.isEmpty())
        mancante = QStringLiteral("nessun programma è impostato.");
    else if (!file.isAbsolute() || !file.isFile())
        mancante = QStringLiteral("il file ") + programma + QStringLiteral(" non esiste.");
    else if (!avviatore()(programma, {}))
        mancante = QStringLiteral("impossibile avviare ") + programma + u'.';
    // The title is the owner's caption, or empty when no owner is given.
    if (!mancante.isEmpty())
        qoSistema::Messaggio(QStringLiteral("Programma di TeleAssistenza non disponibile: ") + mancante, 48,
            proprietario ? proprietario->windowTitle() : QString());
}

void ImpostaAvviatoreTeleAssistenza(AvviatoreProgramma nuovo)
{
    // An empty function restores the default, so the static never holds an empty launcher.
    avviatore() = nuovo ? std::move(nuovo) : AvviatoreProgramma(qoSistema::AvviaStaccato);
}

} // namespace MainModulo
