// Another workstation saving entries one after another: opens the database named on the command
// line (key as the second argument) and writes one row at a time under the exclusive lock, so
// that nobody can even read the file meanwhile. Prints "bloccato" each time it has taken the lock
// and keeps it for a while; between two rows it leaves the file free for as long again, longer
// than the pauses between two tries of a waiting connection. Stops by itself after a minute.
#include "platform/db/connection.h"

#include <QElapsedTimer>
#include <QString>
#include <QThread>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    constexpr unsigned long holdMs = 200;
    auto connection = db::Connection::open(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    QElapsedTimer running;
    running.start();
    for (int row = 0; running.elapsed() < 60000; ++row) {
        connection.execute(QStringLiteral("BEGIN EXCLUSIVE"));
        connection.execute(QStringLiteral("INSERT INTO Protocollo (Numero) VALUES (?)"), {row});
        std::puts("bloccato");
        std::fflush(stdout);
        QThread::msleep(holdMs);
        connection.execute(QStringLiteral("COMMIT"));
        QThread::msleep(holdMs);
    }
    return 0;
}
