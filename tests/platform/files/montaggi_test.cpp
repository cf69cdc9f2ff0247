#include "platform/files/montaggi.h"

#include <gtest/gtest.h>

namespace {

// A host's usual mounts: the root, a local data disk, /proc, a folder mounted over an NFS mount.
const char* const kBase =
    "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
    "23 22 0:21 / /proc rw,nosuid shared:12 - proc proc rw\n"
    "24 22 8:17 / /srv/dati rw,relatime shared:2 - xfs /dev/sdb1 rw\n";

TEST(MountTable, NamesTheServerOfANetworkPathAndNothingForALocalOne)
{
    struct Caso {
        const char* riga;     // added to the base table
        const char* percorso;
        const char* server;
    };
    const Caso casi[] = {
        // Local paths: root, a local disk, a folder whose name only begins like a mount point.
        {"", "/home/ufficio/ARCHIVI.QO/Pelvora/", ""},
        {"", "/srv/dati/ARCHIVI.QO/Pelvora/", ""},
        {"40 22 0:50 / /mnt/nas rw - cifs //nas/dati rw\n", "/mnt/nasino/ARCHIVI.QO/", ""},
        // SMB shares, with and without the optional fields, the mount point itself.
        {"40 22 0:50 / /mnt/nas rw,relatime shared:20 - cifs //nas/dati rw,vers=3.1.1\n",
            "/mnt/nas/ARCHIVI.QO/Pelvora/", "nas"},
        {"40 22 0:50 / /mnt/nas rw - smb3 //192.168.1.10/dati rw\n", "/mnt/nas", "192.168.1.10"},
        // NFS by name, by IPv6 address; SSHFS with a user.
        {"41 22 0:51 / /media/archivio rw - nfs4 server.ufficio.lan:/export/archivio rw\n",
            "/media/archivio/ARCHIVI.QO/", "server.ufficio.lan"},
        {"41 22 0:51 / /media/archivio rw - nfs [fd00::5]:/export rw\n", "/media/archivio/x", "fd00::5"},
        {"42 22 0:52 / /home/ufficio/remoto rw,nosuid master:3 - fuse.sshfs mario@sede:/dati rw\n",
            "/home/ufficio/remoto/ARCHIVI.QO/", "sede"},
        // A blank in the mount point is written as an octal escape.
        {"43 22 0:53 / /mnt/dati\\040comuni rw - cifs //fileserver/comuni rw\n", "/mnt/dati comuni/ARCHIVI.QO/",
            "fileserver"},
        // A local disk mounted inside a share hides it; a share mounted over a local disk wins.
        {"40 22 0:50 / /mnt/nas rw - cifs //nas/dati rw\n"
         "44 40 8:33 / /mnt/nas/locale rw - ext4 /dev/sdc1 rw\n",
            "/mnt/nas/locale/ARCHIVI.QO/", ""},
        {"45 24 0:54 / /srv/dati rw - nfs nas2:/dati rw\n", "/srv/dati/ARCHIVI.QO/", "nas2"},
        // Paths are matched as written, once cleaned; a relative path has no server.
        {"40 22 0:50 / /mnt/nas rw - cifs //nas/dati rw\n", "/mnt/altro/../nas//ARCHIVI.QO/", "nas"},
        {"40 22 0:50 / /mnt/nas rw - cifs //nas/dati rw\n", "mnt/nas/ARCHIVI.QO/", ""},
        // Lines the table cannot hold are skipped.
        {"monco\n46 22 0:55 / /mnt/nas rw cifs //nas/dati rw\n", "/mnt/nas/ARCHIVI.QO/", ""},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(std::string(caso.riga) + caso.percorso);
        const QString tabella = QString::fromUtf8(kBase) + QString::fromUtf8(caso.riga);
        EXPECT_EQ(QOFileSystem::ServerDiRete(QString::fromUtf8(caso.percorso), tabella), caso.server);
    }
}

} // namespace
