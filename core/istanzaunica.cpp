#include "core/istanzaunica.h"

#include "core/sistema.h"

#include <QApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QWidget>

#include <memory>

namespace qoSistema {
namespace {

constexpr int kAttesaMs = 2000;

QString nomeServer()
{
    return qoVersioni::CartellaTemp() + QStringLiteral("QO-Pelvora.sock");
}

void portaInPrimoPiano(const QString& titolo)
{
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
        while (QLocalSocket* copia = server->nextPendingConnection()) {
            QObject::connect(copia, &QLocalSocket::disconnected, copia, &QObject::deleteLater);
            QObject::connect(copia, &QLocalSocket::readyRead, copia, [copia] {
                if (!copia->canReadLine())
                    return;
                portaInPrimoPiano(QString::fromUtf8(copia->readLine()).chopped(1));
                copia->disconnectFromServer();
            });
        }
    });
}

void chiediPrimoPiano(const QString& titolo)
{
    QLocalSocket socket;
    socket.connectToServer(nomeServer());
    if (!socket.waitForConnected(kAttesaMs))
        return;
    socket.write(titolo.toUtf8() + '\n');
    socket.waitForBytesWritten(kAttesaMs);
    socket.waitForDisconnected(kAttesaMs);
}

} // namespace

bool IstanzaUnica(const QString& cTitoloPrincipale)
{
    static std::unique_ptr<QLockFile> blocco;
    if (blocco)
        return true;
    auto file = std::make_unique<QLockFile>(qoVersioni::CartellaTemp() + QStringLiteral("QO-Pelvora.EXEC"));
    // Held for the whole run; a copy that ended without releasing it is recognised by its process id.
    file->setStaleLockTime(0);
    if (!file->tryLock()) {
        if (file->error() == QLockFile::LockFailedError)
            chiediPrimoPiano(cTitoloPrincipale);
        return false;
    }
    blocco = std::move(file);

    QLocalServer::removeServer(nomeServer());
    auto* server = new QLocalServer(QCoreApplication::instance());
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (server->listen(nomeServer()))
        ascolta(server);
    return true;
}

} // namespace qoSistema
