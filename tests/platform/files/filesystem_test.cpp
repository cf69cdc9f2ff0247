#include "platform/files/filesystem.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(FileSystem, CreatesAFolderWithItsParentsAndTellsFoldersFromFiles)
{
    QTemporaryDir cartella;
    const QString profonda = cartella.filePath(QStringLiteral("ARCHIVI.QO/Pelvora/DIT/DEMO/"));
    EXPECT_FALSE(QOFileSystem::EsisteCartella(profonda));
    EXPECT_TRUE(QOFileSystem::CreaCartella(profonda));
    EXPECT_TRUE(QOFileSystem::EsisteCartella(profonda));
    EXPECT_TRUE(QOFileSystem::CreaCartella(profonda));

    const QString file = cartella.filePath(QStringLiteral("file"));
    QFile(file).open(QIODevice::WriteOnly);
    EXPECT_FALSE(QOFileSystem::EsisteCartella(file));
    EXPECT_FALSE(QOFileSystem::CreaCartella(file + QStringLiteral("/sotto")));
    EXPECT_FALSE(QOFileSystem::CreaCartella(QString()));
    EXPECT_EQ(QOFileSystem::TipoUnita(profonda), QOFileSystem::kDiscoFisso);
}

TEST(FileSystem, ResolvesAFileNameWithoutRegardToCase)
{
    QTemporaryDir cartella;
    for (const char* nome : {"Protocollo.mdb", "CATALOGO.MDB", "ARCHIVIO.MDB", "archivio.mdb"})
        QFile(cartella.filePath(QString::fromUtf8(nome))).open(QIODevice::WriteOnly);
    QDir(cartella.path()).mkdir(QStringLiteral("Allegati"));
    struct Caso {
        const char* cercato;
        const char* trovato;
    };
    const Caso casi[] = {
        {"Protocollo.mdb", "Protocollo.mdb"}, // the exact name
        {"PROTOCOLLO.MDB", "Protocollo.mdb"}, // another case
        {"Catalogo.mdb", "CATALOGO.MDB"},
        {"archivio.mdb", "archivio.mdb"},     // two candidates: the exact one
        {"Archivio.mdb", "ARCHIVIO.MDB"},     // two candidates, none exact: the first in name order
        {"Supporto.mdb", ""},                 // missing
        {"allegati", ""},                     // a folder is no file
        {"../Protocollo.mdb", ""},
    };
    for (const auto& caso : casi)
        EXPECT_EQ(QOFileSystem::RisolviFile(cartella.path(), QString::fromUtf8(caso.cercato)),
                  QString::fromUtf8(caso.trovato))
            << caso.cercato;
}

// The index answers as RisolviFile among the files there now: a name under another case only when
// its file was there at the reading, an exact name always; a file gone since is not found.
TEST(FileSystem, AnIndexOfNamesResolvesWithoutReadingTheFolderAgain)
{
    QTemporaryDir cartella;
    const auto crea = [&](const char* nome) { QFile(cartella.filePath(QString::fromUtf8(nome))).open(QIODevice::WriteOnly); };
    for (const char* nome : {"ARCHIVIO.MDB", "Archivio.mdb", "12a-1", "7"})
        crea(nome);
    QOFileSystem::IndiceNomi letto(cartella.path(), QOFileSystem::NomiFile(cartella.path()));
    QOFileSystem::IndiceNomi allaPrimaRicerca(cartella.path());
    crea("Dopo.txt");
    QFile::remove(cartella.filePath(QStringLiteral("ARCHIVIO.MDB")));
    struct Caso {
        const char* cercato;
        const char* trovato;
    };
    const Caso casi[] = {
        {"12A-1", "12a-1"},
        {"archivio.mdb", "Archivio.mdb"}, // the first in name order is gone
        {"7", "7"},
        {"Dopo.txt", "Dopo.txt"},
        {"DOPO.TXT", ""}, // not there at the reading
        {"8", ""},
    };
    for (const auto& caso : casi)
        EXPECT_EQ(letto.Risolvi(QString::fromUtf8(caso.cercato)), QString::fromUtf8(caso.trovato)) << caso.cercato;
    // An index without names reads the folder at the first look-up that needs it.
    EXPECT_EQ(allaPrimaRicerca.Risolvi(QStringLiteral("DOPO.TXT")), QStringLiteral("Dopo.txt"));
}
