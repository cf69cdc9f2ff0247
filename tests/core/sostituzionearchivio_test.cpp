#include "core/percorsi.h"
#include "core/sostituzionearchivio.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <ostream>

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

// Folders of archive A as "name=content", a "+" for the mark of a rebuilt folder; each folder
// holds its content in the file "versione".
class SostituzioneArchivio : public ::testing::Test
{
protected:
    void SetUp() override { qoSistema::Percorso(4, m_archivi.path() + u'/'); }
    void TearDown() override
    {
        sostituzioneArchivio::ImpostaScambio(nullptr);
        qoSistema::AzzeraPercorsi();
    }

    void Prepara(const QStringList& voci) const
    {
        for (const QString& voce : voci) {
            const QString nome = voce.section(u'=', 0, 0);
            QString contenuto = voce.section(u'=', 1);
            const QString cartella = m_archivi.filePath(nome);
            ASSERT_TRUE(QDir().mkpath(cartella));
            if (contenuto.endsWith(u'+')) {
                contenuto.chop(1);
                QFile(cartella + QStringLiteral("/.ripristino")).open(QIODevice::WriteOnly);
            }
            QFile file(cartella + QStringLiteral("/versione"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(contenuto.toUtf8());
        }
    }

    QStringList Stato() const
    {
        QStringList voci;
        const QDir archivi(m_archivi.path());
        for (const QString& nome : archivi.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
            QFile file(archivi.filePath(nome + QStringLiteral("/versione")));
            const QString contenuto = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
            const bool segnata = QFile::exists(archivi.filePath(nome + QStringLiteral("/.ripristino")));
            voci << nome + u'=' + contenuto + (segnata ? QStringLiteral("+") : QString());
        }
        return Ordinate(voci);
    }

    QTemporaryDir m_archivi;
};

// A file system without the exchange (a network share).
bool SenzaScambio(const QByteArray&, const QByteArray&)
{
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
    };
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.caso);
        QDir(m_archivi.path()).removeRecursively();
        Prepara(caso.prima);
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
    } casi[] = {
        {"archive and older copy", {"A=x", "A.BAK=w", "__A=y"}, {"A=y", "A.BAK=x"}},
        {"archive only", {"A=x", "__A=y"}, {"A=y", "A.BAK=x"}},
        {"no archive", {"__A=y"}, {"A=y"}},
        {"no archive, an old copy stays", {"A.BAK=w", "__A=y"}, {"A=y", "A.BAK=w"}},
        {"a swap left half done goes first", {"A=x", ".A.VECCHIO=w", ".A.NUOVO=y+", "__A=z"},
         {"A=z", "A.BAK=y"}},
    };
    for (const sostituzioneArchivio::Scambio scambio : {sostituzioneArchivio::Scambio{}, &SenzaScambio}) {
        sostituzioneArchivio::ImpostaScambio(scambio);
        for (const auto& caso : casi) {
            SCOPED_TRACE(::testing::Message() << caso.caso << (scambio ? ", without exchange" : ""));
            QDir(m_archivi.path()).removeRecursively();
            Prepara(caso.prima);
            EXPECT_TRUE(sostituzioneArchivio::Sostituisci(QStringLiteral("A")));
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
    EXPECT_FALSE(sostituzioneArchivio::Sostituisci(QStringLiteral("A")));
    EXPECT_EQ(Stato(), Ordinate({"A.BAK=w", "__A=y+"}));
    EXPECT_TRUE(QFileInfo(m_archivi.filePath(QStringLiteral("A"))).isFile());

    // Another process swapping holds the lock.
    QFile::remove(m_archivi.filePath(QStringLiteral("A")));
    Prepara({"A=x", ".A.NUOVO=z+"});
    QFile blocco(m_archivi.filePath(QStringLiteral(".ripristino.uso")));
    ASSERT_TRUE(blocco.open(QIODevice::ReadWrite));
    struct flock esclusivo {};
    esclusivo.l_type = F_WRLCK;
    ASSERT_EQ(::fcntl(blocco.handle(), F_OFD_SETLK, &esclusivo), 0);
    EXPECT_FALSE(sostituzioneArchivio::Completa(QStringLiteral("A")));
    EXPECT_FALSE(sostituzioneArchivio::Sostituisci(QStringLiteral("A")));
    EXPECT_EQ(Stato(), Ordinate({".A.NUOVO=z+", "A=x", "A.BAK=w", "__A=y+"}));
}

} // namespace
