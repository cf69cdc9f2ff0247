// RIDEVOR.EXE, the updater program: see aggiornatore.h.
#include "platform/updater/aggiornatore.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication applicazione(argc, argv);
    return aggiornamento::EseguiAggiornatore(QCoreApplication::arguments().mid(1));
}
