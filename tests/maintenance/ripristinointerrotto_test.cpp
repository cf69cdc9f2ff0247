// Restores cut off at any point: a process that swaps restored versions of an archive into place,
// again and again, is killed at random moments. After every kill the archive is whole under its
// name or as its kept copy, and the next open or restore finishes the swap.
#include "tests/maintenance/prova_backup.h"

#include "core/sostituzionearchivio.h"
#include "maintenance/backuprestore.h"
#include "platform/backup/qobackup.h"
#include "platform/db/compaction.h"

#include <QDeadlineTimer>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <random>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int kAllegati = 200;

fs::path Percorso(const QString& testo)
{
    return fs::path(QFile::encodeName(testo).toStdString());
}

// A file system without the exchange (a network share).
bool SenzaScambio(const QByteArray&, const QByteArray&)
{
    errno = EINVAL;
    return false;
}

// What the killed process managed, seen by both processes.
struct Contatori
{
    std::atomic<int> avviate{0};
    std::atomic<int> fatte{0};
    std::atomic<int> fallite{0};
};

class RipristinoInterrotto : public ProvaBackup
{
protected:
    void SetUp() override
    {
        ProvaBackup::SetUp();
        // Archive A in two versions, each with its attachments, to swap in: X in place, Y kept.
        CreaArchivio(QStringLiteral("A"), QStringLiteral("Alfa"), {});
        for (int n = 0; n < kAllegati; ++n)
            Scrivi(Archivio() + QStringLiteral("/Allegati/%1.txt").arg(n), QByteArray(2048, 'a'));
        QDir().mkpath(Modello({}));
        for (const QString& versione : {QStringLiteral("Y"), QStringLiteral("X")}) {
            Scrivi(Archivio() + QStringLiteral("/Allegati/versione"), versione.toUtf8());
            fs::copy(Percorso(Archivio()), Percorso(Modello(versione)), fs::copy_options::recursive);
        }
        fs::copy(Percorso(Modello(QStringLiteral("Y"))), Percorso(Copia()), fs::copy_options::recursive);

        void* condivisa = ::mmap(nullptr, sizeof(Contatori), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(condivisa, MAP_FAILED);
        m_contatori = new (condivisa) Contatori;
    }

    void TearDown() override
    {
        ::munmap(m_contatori, sizeof(Contatori));
        sostituzioneArchivio::ImpostaScambio(nullptr);
        QOBackup::ImpostaScelta(nullptr);
        mDittaInLinea::ImpostaDittaInLinea({});
        ProvaBackup::TearDown();
    }

    // A package of archive A in a third version, Z.
    void PacchettoZ()
    {
        Scrivi(Archivio() + QStringLiteral("/Allegati/versione"), "Z");
        QDir().mkpath(Destinazione());
        ASSERT_TRUE(mBackupRestore::EseguiCopiaSicurezza(QStringLiteral("Backup Archivio Protocollo"), Destinazione(),
                                                          {}, {{QStringLiteral("A"), QStringLiteral("Alfa")}}, nullptr));
        Scrivi(Archivio() + QStringLiteral("/Allegati/versione"), "X");
    }

    QString Archivio() const { return archivi() + QStringLiteral("A"); }
    QString Copia() const { return archivi() + QStringLiteral("A.BAK"); }
    QString Modello(const QString& versione) const { return m_radice.filePath(QStringLiteral("modelli/")) + versione; }
    QString Destinazione() const { return m_radice.filePath(QStringLiteral("copie")); }

    // The version a folder holds when it is whole: its database passes the check and every
    // attachment is there. Empty when it is not whole.
    static QString VersioneIntera(const QString& cartella)
    {
        const QString database = cartella + QStringLiteral("/Protocollo.mdb");
        try {
            if (!QFile::exists(database) || !db::integrityCheck(database, qoGestioneTabelle::PasswordDatabase()))
                return {};
        } catch (const std::exception&) {
            return {};
        }
        if (QDir(cartella + QStringLiteral("/Allegati")).entryList(QDir::Files).size() != kAllegati + 1)
            return {};
        return QString::fromUtf8(Leggi(cartella + QStringLiteral("/Allegati/versione")));
    }

    // Another process rebuilding "__A" from X and Y in turn and swapping it in, killed `attesaMs`
    // after it has started its swap number `swap` (counting from 1; the process may be slow to
    // start on a busy machine).
    void SostituzioniInterrotte(int swap, int attesaMs)
    {
        const int avviate = m_contatori->avviate.load();
        const pid_t figlio = ::fork();
        ASSERT_GE(figlio, 0);
        if (figlio == 0) {
            const fs::path ricostruzione = Percorso(archivi() + QStringLiteral("__A"));
            for (unsigned n = 0;; ++n) {
                std::error_code ignorato;
                fs::remove_all(ricostruzione, ignorato);
                fs::copy(Percorso(Modello(n % 2 ? QStringLiteral("X") : QStringLiteral("Y"))), ricostruzione,
                         fs::copy_options::recursive, ignorato);
                ++m_contatori->avviate;
                ++(sostituzioneArchivio::Sostituisci(QStringLiteral("A")) ? m_contatori->fatte : m_contatori->fallite);
            }
        }
        for (QDeadlineTimer limite(120000); m_contatori->avviate.load() - avviate < swap && !limite.hasExpired();)
            QThread::msleep(1);
        QThread::msleep(static_cast<unsigned long>(attesaMs));
        ASSERT_EQ(::kill(figlio, SIGKILL), 0);
        int stato = 0;
        ASSERT_EQ(::waitpid(figlio, &stato, 0), figlio);
        ASSERT_TRUE(WIFSIGNALED(stato));
    }

    // The folders of the archives folder that belong to archive A, "__A" aside.
    QStringList CartelleDiA() const
    {
        QStringList cartelle;
        for (const QString& nome : QDir(archivi()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
            if (nome != u"__A")
                cartelle << nome;
        cartelle.sort();
        return cartelle;
    }

    // Kills at random points of swaps, made with the exchange and without in turn. After every kill
    // the archive is whole under its name or as its kept copy; then the next open, or the next
    // restore, finishes the swap.
    void Interruzioni(bool conRipristino)
    {
        const unsigned seme = std::random_device()();
        SCOPED_TRACE(::testing::Message() << "seed " << seme);
        std::mt19937 casuale(seme);
        std::uniform_int_distribution<int> swap(1, 3);
        std::uniform_int_distribution<int> attesa(0, 100);
        for (int giro = 0; giro < 6; ++giro) {
            SCOPED_TRACE(::testing::Message() << "kill " << giro);
            sostituzioneArchivio::ImpostaScambio(giro % 2 ? &SenzaScambio : nullptr);
            // The first kill comes after a finished swap at least.
            SostituzioniInterrotte(swap(casuale) + (giro == 0 ? 1 : 0), attesa(casuale));

            // Whatever is under the archive's name or its copy's is whole; one of them is there.
            const bool conArchivio = QFileInfo(Archivio()).isDir();
            const bool conCopia = QFileInfo::exists(Copia());
            const QString archivio = conArchivio ? VersioneIntera(Archivio()) : QString();
            const QString copia = conCopia ? VersioneIntera(Copia()) : QString();
            EXPECT_TRUE(conArchivio || conCopia);
            EXPECT_TRUE(!conArchivio || !archivio.isEmpty()) << "a broken archive";
            EXPECT_TRUE(!conCopia || !copia.isEmpty()) << "a broken kept copy";
            const QString corrente = conArchivio ? archivio : copia;

            if (conRipristino) {
                // The next restore finishes it and puts the package's version in place of its result.
                QOBackup::ImpostaScelta(std::make_shared<SceltaPacchetto>(Destinazione() + QStringLiteral("/Pelvora.QOB")));
                qoSistema::RisposteMessaggio risposte;
                mBackupRestore::EseguiRipristino();
                EXPECT_TRUE(risposte.mostrati().isEmpty());
            } else {
                // The next open finishes the swap; the archive of the kill is still there.
                mDittaInLinea::ImpostaDittaInLinea(QStringLiteral("A"));
                EXPECT_TRUE(mDittaInLinea::VerificaArchivio(false));
                mDittaInLinea::ImpostaDittaInLinea({});
                EXPECT_FALSE(QFileInfo::exists(Archivio() + QStringLiteral("/.ripristino")));
            }
            EXPECT_EQ(CartelleDiA(), (QStringList{QStringLiteral("A"), QStringLiteral("A.BAK")}));
            const QString dopo = VersioneIntera(Archivio());
            const QString copiaDopo = VersioneIntera(Copia());
            EXPECT_FALSE(copiaDopo.isEmpty());
            if (conRipristino)
                EXPECT_EQ(dopo, QStringLiteral("Z"));
            else
                EXPECT_TRUE(dopo == corrente || copiaDopo == corrente) << "the archive of the kill is lost";
        }
        EXPECT_GT(m_contatori->fatte.load(), 0);
        EXPECT_EQ(m_contatori->fallite.load(), 0);
    }

    Contatori* m_contatori = nullptr;
};

TEST_F(RipristinoInterrotto, AfterKillsAtRandomPointsTheArchiveIsWholeAndTheNextOpenFinishesTheSwap)
{
    Interruzioni(false);
}

TEST_F(RipristinoInterrotto, AfterKillsAtRandomPointsTheArchiveIsWholeAndTheNextRestoreFinishesTheSwap)
{
    PacchettoZ();
    Interruzioni(true);
}

} // namespace
