// Another process in the middle of a write: opens the database named on the command line (key as
// the second argument) and takes its exclusive lock, so that nobody can even read the file. Prints
// "bloccato" once it holds the lock and keeps it until a line arrives on its input.
#include "platform/db/connection.h"

#include <QString>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    auto connection = db::Connection::open(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    connection.execute(QStringLiteral("BEGIN EXCLUSIVE"));
    std::puts("bloccato");
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line);
    connection.execute(QStringLiteral("ROLLBACK"));
    return 0;
}
