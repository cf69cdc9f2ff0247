// pacchettoaggiornamento <folder> <version> <private key PEM> <out>: builds the update package
// and its signature (see pacchetto.h) and prints the public key for `ChiaveAggiornamenti`.
#include "tools/pacchettoaggiornamento/pacchetto.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication applicazione(argc, argv);
    const QStringList argomenti = QCoreApplication::arguments();
    if (argomenti.size() != 5) {
        std::fprintf(stderr, "uso: pacchettoaggiornamento <cartella> <versione> <chiave privata PEM> <pacchetto>\n");
        return 2;
    }
    const QString errore = pacchetto::CreaPacchetto(argomenti[1], argomenti[2], argomenti[3], argomenti[4]);
    if (!errore.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(errore));
        return 1;
    }
    std::printf("ChiaveAggiornamenti=%s\n", qPrintable(pacchetto::ChiavePubblica(argomenti[3])));
    return 0;
}
