/*
 * Keeps one running copy of the program for each user and private temporary folder. The first copy
 * takes the lock file and keeps it in a static pointer for the rest of the run, then listens on an
 * abstract local socket whose name comes from NomeCanale. A later copy that finds the lock held
 * connects to that socket, sends its main window caption as one line and ends. Both ends check the
 * peer's user id, so copies of other users are neither answered nor asked.
 */
#include "core/istanzaunica.h"

#include "core/sistema.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QWidget>

#include <memory>

#include <sys/socket.h>
#include <unistd.h>

namespace qoSistema {
namespace {

// Bounds each of the three waits in chiediPrimoPiano, so a later copy facing a first copy that
// never answers spends at most about six seconds before ending.
constexpr int kAttesaMs = 2000;

// Anyone may connect to a name in the abstract namespace: only a copy run by the same user counts.
bool stessoUtente(const QLocalSocket& socket)
{
    // SO_PEERCRED gives the user id of the process at the other end; if getsockopt fails the peer
    // is treated as another user.
    ucred credenziali{};
    socklen_t lunghezza = sizeof credenziali;
    return ::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credenziali, &lunghezza) == 0
        && credenziali.uid == ::getuid();
}

void portaInPrimoPiano(const QString& titolo)
{
    // Only the first visible top-level window with exactly this caption is brought forward; when
    // none matches, nothing happens.
    for (QWidget* finestra : QApplication::topLevelWidgets()) {
        if (finestra->isVisible() && finestra->windowTitle() == titolo) {
            finestra->showMaximized();
            finestra->raise();
            finestra->activateWindow();
            return;
        }
    }
}

// The first copy answers each later copy: the caption it asks for arrives as one UTF-8 line.
void ascolta(QLocalServer* server)
{
    QObject::connect(server, &QLocalServer::newConnection, server, [server] {
        // One newConnection signal can stand for several pending connections, so all of them are
        // taken here.
        while (QLocalSocket* copia = server->nextPendingConnection()) {
            if (!stessoUtente(*copia)) {
                copia->abort();
                copia->deleteLater();
                continue;
            }
            QObject::connect(copia, &QLocalSocket::disconnected, copia, &QObject::deleteLater);
            QObject::connect(copia, &QLocalSocket::readyRead, copia, [copia] {
                // readyRead can arrive before the newline; the caption is read only once a whole
                // line is there, and chopped(1) drops that newline.
                if (!copia->canReadLine())
                    return;
                portaInPrimoPiano(QString::fromUtf8(copia->readLine()).chopped(1));
                // Disconnecting lets the later copy's waitForDisconnected return; the disconnected
                // signal then deletes this socket.
                copia->disconnectFromServer();
            });
        }
    });
}

void chiediPrimoPiano(const QString& titolo)
{
    QLocalSocket socket;
    socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
    socket.connectToServer(NomeCanale(qoVersioni::CartellaTemp()));
    // The later copy checks the listener's user too, so it sends its caption only to a copy of the
    // same user.
    if (!socket.waitForConnected(kAttesaMs) || !stessoUtente(socket))
        return;
    socket.write(titolo.toUtf8() + '\n');
    socket.waitForBytesWritten(kAttesaMs);
    socket.waitForDisconnected(kAttesaMs);
}

} // namespace

QString NomeCanale(const QString& cartellaTemp)
{
    const QByteArray impronta = QCryptographicHash::hash(QFile::encodeName(cartellaTemp), QCryptographicHash::Sha256);
    // For example, user id 1000 gives "QO-Pelvora.1000." followed by the first 16 hex digits of
    // the SHA-256 of the folder's path.
    return QStringLiteral("QO-Pelvora.%1.%2").arg(::getuid()).arg(QString::fromLatin1(impronta.toHex().left(16)));
}

bool IstanzaUnica(const QString& cTitoloPrincipale)
{
    static std::unique_ptr<QLockFile> blocco;
    // A second call in the same run finds the lock already held and succeeds at once.
    if (blocco)
        return true;
    auto file = std::make_unique<QLockFile>(qoVersioni::CartellaTemp() + QStringLiteral("QO-Pelvora.EXEC"));
    // Held for the whole run; a copy that ended without releasing it is recognised by its process id.
    file->setStaleLockTime(0);
    if (!file->tryLock()) {
        // Only a lock held by another process asks that copy to come forward; any other lock error
        // ends this copy without a word.
        if (file->error() == QLockFile::LockFailedError)
            chiediPrimoPiano(cTitoloPrincipale);
        return false;
    }
    blocco = std::move(file);

    auto* server = new QLocalServer(QCoreApplication::instance());
    server->setSocketOptions(QLocalServer::AbstractNamespaceOption);
    const QString canale = NomeCanale(qoVersioni::CartellaTemp());
    if (server->listen(canale))
        ascolta(server);
    else
        qWarning("Pelvora: nessun ascolto sul canale locale %s (%s): una copia avviata dopo non porterà questa in "
                 "primo piano",
                 qUtf8Printable(canale), qUtf8Printable(server->errorString()));
    return true;
}

} // namespace qoSistema
