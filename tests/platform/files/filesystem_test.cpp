#include "platform/files/filesystem.h"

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
