// crea_ricercamenu <database> <menu page folder/>: writes the menu-search database of the main menu
// (development items included, so that they are found where they are shown).
#include "lookups/creaarchivioricerca.h"

#include <QFile>
#include <QString>

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "uso: crea_ricercamenu <database> <cartella delle pagine/>\n");
        return 2;
    }
    const QString archivio = QString::fromLocal8Bit(argv[1]);
    try {
        creaArchivioRicerca::Crea(archivio,
            creaArchivioRicerca::Voci(shell::VociMenuPrincipale(true), QString::fromLocal8Bit(argv[2])));
    } catch (const std::exception& errore) {
        std::fprintf(stderr, "crea_ricercamenu: %s\n", errore.what());
        QFile::remove(archivio);
        return 1;
    }
    return 0;
}
