/*
 * Checks replacing an archive folder with a rebuilt one. It covers finishing a swap left half
 * done, making a new swap with or without the exchange, refusing while the archive is locked
 * elsewhere, and holding the archive against other users and backups. The fixture points folder 4
 * at a temporary directory, builds folders from "name=content" strings and reads them back the
 * same way, so each test compares the whole directory. Each new swap goes through a Possesso that
 * first takes the archive, then swaps.
 */
#include "core/percorsi.h"
#include "core/sostituzionearchivio.h"
#include "platform/files/bloccouso.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <iterator>
#include <ostream>
#include <utility>

// Lets Google Test print QString values in failure messages as quoted text.
inline void PrintTo(const QString& testo, std::ostream* uscita)
{
    *uscita << '"' << testo.toStdString() << '"';
}

namespace {

QStringList Ordinate(QStringList voci)
{
    voci.sort();
    return voci;
}

// Folders of archive A as "name=content", a "+" for the mark of a rebuilt folder and a "!" for the
// mark of one that sets the archive aside as not valid; each folder holds its content in the file
// "versione".
class SostituzioneArchivio : public ::testing::Test
{
protected:
    // In the order of their letters from the end of a content.
    static inline const std::pair<QChar, QString> kSegni[] = {{u'!', QStringLiteral("/.nonvalido")},
                                                              {u'+', QStringLiteral("/.ripristino")}};

    void SetUp() override { qoSistema::Percorso(4, m_archivi.path() + u'/'); }
    void TearDown() override
    {
        // Restores the default exchange and clears the folders, so later tests start from
        // defaults.
        sostituzioneArchivio::ImpostaScambio(nullptr);
        qoSistema::AzzeraPercorsi();
    }

    // Marks come off the end in kSegni order, so "y+!" loses "!" first, then "+", leaving content
    // y with both mark files created.
    void Prepara(const QStringList& voci) const
    {
        for (const QString& voce : voci) {
            const QString nome = voce.section(u'=', 0, 0);
            QString contenuto = voce.section(u'=', 1);
            const QString cartella = m_archivi.filePath(nome);
            ASSERT_TRUE(QDir().mkpath(cartella));
            for (const auto& [segno, file] : kSegni)
                if (contenuto.endsWith(segno)) {
                    contenuto.chop(1);
                    QFile(cartella + file).open(QIODevice::WriteOnly);
                }
            QFile file(cartella + QStringLiteral("/versione"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(contenuto.toUtf8());
        }
    }

    // Lists hidden folders too, since the half-done swap folders start with a dot. Marks are read
    // back in reverse order, so the same folder gives "y+!" again, and a folder without a readable
    // versione file shows empty content.
    QStringList Stato() const
    {
        QStringList voci;
        const QDir archivi(m_archivi.path());
        for (const QString& nome : archivi.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
            QFile file(archivi.filePath(nome + QStringLiteral("/versione")));
            const QString contenuto = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
            QString segni;
            for (auto segno = std::crbegin(kSegni); segno != std::crend(kSegni); ++segno)
                if (QFile::exists(archivi.filePath(nome + segno->second)))
                    segni += segno->first;
            voci << nome + u'=' + contenuto + segni;
        }
        return Ordinate(voci);
    }

    // The swap as a restore makes it, with the restore's hold on A.
    static bool Sostituisci(sostituzioneArchivio::Sostituito sostituito = sostituzioneArchivio::Sostituito::Conservato)
    {
        sostituzioneArchivio::Possesso possesso;
        // Sostituisci runs only if Prendi returned no error; an empty string means success for
        // both calls.
        return possesso.Prendi(QStringLiteral("A")).isEmpty() && possesso.Sostituisci(sostituito).isEmpty();
    }

    QTemporaryDir m_archivi;
};

// A file system without the exchange (a network share).
bool SenzaScambio(const QByteArray&, const QByteArray&)
{
    // Returns false with errno EINVAL for every pair of paths, so no exchange ever succeeds.
    errno = EINVAL;
    return false;
}

TEST_F(SostituzioneArchivio, AHalfDoneSwapIsFinishedFromWhereverItStopped)
{
    const QStringList finito = {"A=y", "A.BAK=x"};
    const struct
    {
        const char* caso;
        QStringList prima;
        QStringList dopo;
        bool esito;
    } casi[] = {
        {"rebuilt folder ready", {"A=x", "A.BAK=w", ".A.NUOVO=y+"}, finito, true},
        {"older copy set aside", {"A=x", ".A.VECCHIO=w", ".A.NUOVO=y+"}, finito, true},
        {"exchanged", {"A=y+", ".A.NUOVO=x", ".A.VECCHIO=w"}, finito, true},
        {"archive moved to its copy (no exchange)", {"A.BAK=x", ".A.VECCHIO=w", ".A.NUOVO=y+"}, finito, true},
        {"replaced archive kept", {"A=y+", "A.BAK=x", ".A.VECCHIO=w"}, finito, true},
        {"older copy deleted halfway", {"A=y+", "A.BAK=x", ".A.ELIMINA="}, finito, true},
        {"older copy whose deletion failed", {"A=y", "A.BAK=x", ".A.VECCHIO=w"}, finito, true},
        {"new archive beside an old copy", {"A.BAK=w", ".A.NUOVO=y+"}, {"A=y", "A.BAK=w"}, true},
        {"rebuild under way belongs to the restore", {"A=x", "A.BAK=w", "__A=y"}, {"A=x", "A.BAK=w", "__A=y"}, true},
        {"names no swap leaves are not touched", {"A=y+", "A.BAK=z", ".A.NUOVO=x"}, {".A.NUOVO=x", "A=y+", "A.BAK=z"},
         false},
        {"nor are two copies beside a rebuilt folder", {"A=x", "A.BAK=w", ".A.VECCHIO=v", ".A.NUOVO=y+"},
         {"A=x", "A.BAK=w", ".A.VECCHIO=v", ".A.NUOVO=y+"}, false},
        // The archive set aside as not valid, the copy kept: no state leaves A missing.
        {"rebuilt folder ready to replace an archive not valid", {"A=x", "A.BAK=w", ".A.NUOVO=y+!"},
         {"A=y", "A.BAK=w", "A.NONVALIDO=x"}, true},
        {"an older archive not valid goes", {"A=x", "A.BAK=w", "A.NONVALIDO=v", ".A.NUOVO=y+!"},
         {"A=y", "A.BAK=w", "A.NONVALIDO=x"}, true},
        {"older archive not valid deleted halfway", {"A=x", "A.BAK=w", ".A.ELIMINA=v", ".A.NUOVO=y+!"},
         {"A=y", "A.BAK=w", "A.NONVALIDO=x"}, true},
        {"archive not valid set aside", {"A.NONVALIDO=x", "A.BAK=w", ".A.NUOVO=y+!"},
         {"A=y", "A.BAK=w", "A.NONVALIDO=x"}, true},
        {"rebuilt archive in place, marks left", {"A=y+!", "A.BAK=w", "A.NONVALIDO=x"},
         {"A=y", "A.BAK=w", "A.NONVALIDO=x"}, true},
    };
    // Each case starts from an empty directory, so cases never see each other's folders.
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.caso);
        QDir(m_archivi.path()).removeRecursively();
        Prepara(caso.prima);
        // Completa returns false only for layouts no swap leaves, and then changes nothing. The
        // rebuild folder __A belongs to a restore still running and is left alone.
        EXPECT_EQ(sostituzioneArchivio::Completa(QStringLiteral("A")), caso.esito);
        EXPECT_EQ(Stato(), Ordinate(caso.dopo));
        // A second archive's names are its own.
        EXPECT_TRUE(sostituzioneArchivio::Completa(QStringLiteral("AB")));
        EXPECT_EQ(Stato(), Ordinate(caso.dopo));
    }
}

TEST_F(SostituzioneArchivio, TheRebuiltFolderTakesThePlaceAndTheArchiveBecomesTheKeptCopyWithOrWithoutExchange)
{
    const struct
    {
        const char* caso;
        QStringList prima;
        QStringList dopo;
        sostituzioneArchivio::Sostituito sostituito = sostituzioneArchivio::Sostituito::Conservato;
    } casi[] = {
        {"archive and older copy", {"A=x", "A.BAK=w", "__A=y"}, {"A=y", "A.BAK=x"}},
        {"archive only", {"A=x", "__A=y"}, {"A=y", "A.BAK=x"}},
        {"no archive", {"__A=y"}, {"A=y"}},
        {"no archive, an old copy stays", {"A.BAK=w", "__A=y"}, {"A=y", "A.BAK=w"}},
        {"a swap left half done goes first", {"A=x", ".A.VECCHIO=w", ".A.NUOVO=y+", "__A=z"},
         {"A=z", "A.BAK=y"}},
        {"archive set aside as not valid", {"A=x", "A.BAK=w", "A.NONVALIDO=v", "__A=y"},
         {"A=y", "A.BAK=w", "A.NONVALIDO=x"}, sostituzioneArchivio::Sostituito::Scartato},
        {"a mark of an earlier swap that set the archive aside is not followed", {"A=x", "__A=y!"},
         {"A=y", "A.BAK=x"}},
    };
    // An empty Scambio runs the default exchange and SenzaScambio makes every exchange fail, so
    // each case must end the same both ways.
    for (const sostituzioneArchivio::Scambio scambio : {sostituzioneArchivio::Scambio{}, &SenzaScambio}) {
        sostituzioneArchivio::ImpostaScambio(scambio);
        for (const auto& caso : casi) {
            SCOPED_TRACE(::testing::Message() << caso.caso << (scambio ? ", without exchange" : ""));
            QDir(m_archivi.path()).removeRecursively();
            Prepara(caso.prima);
            // Every swap ends with the rebuilt folder's marks removed. Scartato sends the old
            // archive to A.NONVALIDO, replacing any earlier one, while Conservato makes it A.BAK.
            EXPECT_TRUE(Sostituisci(caso.sostituito));
            EXPECT_EQ(Stato(), Ordinate(caso.dopo));
        }
    }
}

TEST_F(SostituzioneArchivio, ASwapThatCannotBeMadeLeavesEveryFolderAsItWas)
{
    // A plain file where the archive folder belongs: nothing can take its place.
    Prepara({"A.BAK=w", "__A=y"});
    QFile file(m_archivi.filePath(QStringLiteral("A")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_FALSE(Sostituisci());
    // The failed swap still marks __A as rebuilt, and A stays a plain file.
    EXPECT_EQ(Stato(), Ordinate({"A.BAK=w", "__A=y+"}));
    EXPECT_TRUE(QFileInfo(m_archivi.filePath(QStringLiteral("A"))).isFile());

    // Another process swapping holds the lock.
    QFile::remove(m_archivi.filePath(QStringLiteral("A")));
    // Prepara adds to the folders left by the first part, so A.BAK and the marked __A are still
    // there.
    Prepara({"A=x", ".A.NUOVO=z+"});
    struct
    {
        const char* caso;
        QString cartella;
        QString file;
        short tipo;
        QString causa;
    } const altri[] = {
        {"swapping", m_archivi.path(), QStringLiteral(".ripristino.uso"), F_WRLCK,
         QStringLiteral("la sostituzione dell'archivio lasciata a metà da un ripristino precedente non può essere "
                        "completata")},
        {"with A in line", m_archivi.filePath(QStringLiteral("A")), QStringLiteral("Protocollo.uso"), F_RDLCK,
         QStringLiteral("la sostituzione dell'archivio lasciata a metà da un ripristino precedente non può essere "
                        "completata")},
        {"restoring A", m_archivi.path(), QStringLiteral(".A.ripristino.uso"), F_WRLCK,
         QStringLiteral("ripristino o copia di sicurezza dell'archivio in corso su un'altra postazione")},
        {"backing A up", m_archivi.path(), QStringLiteral(".A.ripristino.uso"), F_RDLCK,
         QStringLiteral("ripristino o copia di sicurezza dell'archivio in corso su un'altra postazione")},
    };
    for (const auto& altro : altri) {
        SCOPED_TRACE(altro.caso);
        QFile blocco(altro.cartella + u'/' + altro.file);
        ASSERT_TRUE(blocco.open(QIODevice::ReadWrite));
        // An all-zero flock covers the whole file, and l_pid must be 0 for an
        // open-file-description lock. Such locks belong to the open file, not the process, so they
        // conflict with locks the code under test takes in this same process.
        struct flock preso {};
        preso.l_type = altro.tipo;
        ASSERT_EQ(::fcntl(blocco.handle(), F_OFD_SETLK, &preso), 0);
        // Completa is tried only against the two locks that guard the swap itself; the restore
        // lock is checked through Prendi alone.
        if (altro.file != u".A.ripristino.uso") {
            EXPECT_FALSE(sostituzioneArchivio::Completa(QStringLiteral("A")));
        }
        sostituzioneArchivio::Possesso possesso;
        EXPECT_EQ(possesso.Prendi(QStringLiteral("A")), altro.causa);
        EXPECT_NE(possesso.Sostituisci(), QString());
        // Every folder is as it was; the lock goes when blocco closes at the end of the iteration.
        EXPECT_EQ(Stato(), Ordinate({".A.NUOVO=z+", "A=x", "A.BAK=w", "__A=y+"}));
    }
}

// Once the rebuilt folder waits with A in line elsewhere, the swap is left for later.
TEST_F(SostituzioneArchivio, ARestoreHoldingTheArchiveKeepsOthersFromItUntilItLetsGo)
{
    Prepara({"A=x", "__A=y"});
    sostituzioneArchivio::Possesso possesso;
    ASSERT_EQ(possesso.Prendi(QStringLiteral("A")), QString());
    BloccoUso inLinea;
    // While the restore holds A, a shared use lock on A's folder is refused and a backup gets the
    // restore message.
    EXPECT_FALSE(inLinea.Prendi(m_archivi.filePath(QStringLiteral("A/")), BloccoUso::Modo::Condiviso));
    BloccoUso copia;
    EXPECT_EQ(sostituzioneArchivio::PrendiPerCopia(copia, QStringLiteral("A")),
              QStringLiteral("ripristino dell'archivio in corso su un'altra postazione"));
    EXPECT_EQ(possesso.Sostituisci(), QString());
    // The use of the archive now in place is free; the hold still keeps backups away.
    EXPECT_TRUE(inLinea.Prendi(m_archivi.filePath(QStringLiteral("A/")), BloccoUso::Modo::Condiviso));
    inLinea.Rilascia();
    // Only releasing the hold lets the backup take its lock.
    EXPECT_FALSE(sostituzioneArchivio::PrendiPerCopia(copia, QStringLiteral("A")).isEmpty());
    possesso.Rilascia();
    EXPECT_EQ(sostituzioneArchivio::PrendiPerCopia(copia, QStringLiteral("A")), QString());
    EXPECT_EQ(Stato(), Ordinate({"A=y", "A.BAK=x"}));
}

} // namespace
