// Another workstation saving entries without pause: opens the database named on the command line
// (key as the second argument) and writes one row after another, each under the exclusive lock
// for a while, so that nobody can even read the file meanwhile. Prints "pronto" after the first
// write; stops by itself after a minute.
#include "platform/db/connection.h"

#include <QElapsedTimer>
#include <QString>
#include <QThread>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    auto connection = db::Connection::open(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    QElapsedTimer running;
    running.start();
    for (int row = 0; running.elapsed() < 60000; ++row) {
        connection.execute(QStringLiteral("BEGIN EXCLUSIVE"));
        connection.execute(QStringLiteral("INSERT INTO Protocollo (Numero) VALUES (?)"), {row});
        QThread::msleep(40);
        connection.execute(QStringLiteral("COMMIT"));
        if (row == 0) {
            std::puts("pronto");
            std::fflush(stdout);
        }
        QThread::msleep(5);
    }
    return 0;
}
