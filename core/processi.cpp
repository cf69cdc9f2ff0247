/*
 * Starts programs through QProcess and finds running ones by scanning /proc. The private scan
 * keeps the numeric entries owned by this user. It matches a name against both the executable link
 * and the first command-line word. ProcessoAttivo and TerminaProcesso are thin wrappers over that
 * scan.
 */
#include "core/processi.h"

#include "core/messaggio.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QTimer>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace qoSistema {
namespace {

// The processes of this user whose program has that name, read from /proc.
QList<pid_t> processi(const QString& nome)
{
    QList<pid_t> trovati;
    // An empty name finds nothing. An unreadable exe link or command line yields an empty file
    // name, which would otherwise match it.
    if (nome.isEmpty())
        return trovati;
    const QStringList voci = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& voce : voci) {
        bool numero = false;
        const pid_t pid = voce.toInt(&numero);
        if (!numero)
            continue;
        const QString cartella = QStringLiteral("/proc/") + voce;
        struct stat info {};
        // The /proc/<pid> folder belongs to the process's user, so this check keeps the scan to
        // this user's processes.
        if (::stat(QFile::encodeName(cartella).constData(), &info) != 0 || info.st_uid != ::getuid())
            continue;
        // The short name in "comm" is cut at 15 characters: use the executable or argv[0].
        const QString eseguibile = QFileInfo(QFile::symLinkTarget(cartella + QStringLiteral("/exe"))).fileName();
        QFile riga(cartella + QStringLiteral("/cmdline"));
        QString primo;
        if (riga.open(QIODevice::ReadOnly))
            primo = QFileInfo(QString::fromLocal8Bit(riga.readAll().split('\0').value(0))).fileName();
        if (eseguibile == nome || primo == nome)
            trovati.append(pid);
    }
    return trovati;
}

} // namespace

EsitoEsecuzione EseguiEAttendi(const QString& cProgramma, const QStringList& argomenti, std::chrono::milliseconds limite)
{
    // Owned by the application, so that a program still running when the wait gives up is left
    // alone instead of being killed with its QProcess.
    auto* processo = new QProcess(QCoreApplication::instance());
    QObject::connect(processo, &QProcess::finished, processo, &QObject::deleteLater);
    // Forwarded channels send the child's output to this program's own output, so nothing piles up
    // in buffers that no one reads.
    processo->setProcessChannelMode(QProcess::ForwardedChannels);
    processo->start(cProgramma, argomenti);
    if (!processo->waitForStarted()) {
        const QString errore = processo->errorString();
        // The process never started, so finished will not fire and its deleteLater would never
        // run; it is deleted here instead.
        delete processo;
        Messaggio(QStringLiteral("Error starting task ") + cProgramma + QStringLiteral("\r\n") + errore, 48,
            QStringLiteral("Error"));
        return EsitoEsecuzione::AvvioFallito;
    }

    // The deleteLater connected to finished may destroy the process before the wait returns. The
    // QPointer then reads null, which counts as ended.
    const QPointer<QProcess> inCorso(processo);
    QEventLoop attesa;
    QObject::connect(processo, &QProcess::finished, &attesa, &QEventLoop::quit);
    // The timer belongs to the local loop, so it goes with it and cannot end a later wait.
    QTimer::singleShot(limite, &attesa, &QEventLoop::quit);
    // A program that has already ended skips the loop instead of waiting out the whole limit.
    if (processo->state() != QProcess::NotRunning)
        attesa.exec();
    return !inCorso || inCorso->state() == QProcess::NotRunning ? EsitoEsecuzione::Terminato
                                                                : EsitoEsecuzione::TempoScaduto;
}

bool AvviaStaccato(const QString& cProgramma, const QStringList& argomenti)
{
    const QDir casa = QDir::home();
    return QProcess::startDetached(cProgramma, argomenti, casa.exists() ? casa.path() : QString());
}

bool ProcessoAttivo(const QString& cNomeProcesso)
{
    return !processi(cNomeProcesso).isEmpty();
}

void TerminaProcesso(const QString& cNomeProcesso)
{
    for (const pid_t pid : processi(cNomeProcesso)) {
        if (pid != ::getpid())
            ::kill(pid, SIGTERM);
    }
}

} // namespace qoSistema
