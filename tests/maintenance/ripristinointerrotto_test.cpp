// Restores cut off at any point: a process that swaps restored versions of an archive into place,
// again and again, is killed at random moments. After every kill the archive is whole under its
// name or as its kept copy, and the next open or restore finishes the swap.
#include "tests/maintenance/prova_backup.h"

#include "core/sostituzionearchivio.h"
#include "maintenance/backuprestore.h"
#include "platform/backup/qobackup.h"
#include "platform/db/compaction.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QHash>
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
    std::atomic<int> fatte{0};
    std::atomic<int> fallite{0};
};

class RipristinoInterrotto : public ProvaBackup
{
protected:
    void SetUp() override
    {
        ProvaBackup::SetUp();
        // Archive A in three versions, each with its attachments: X and Y to swap in, Z in a package.
        CreaArchivio(QStringLiteral("A"), QStringLiteral("Alfa"), {});
        for (int n = 0; n < kAllegati; ++n)
            Scrivi(Archivio() + QStringLiteral("/Allegati/%1.txt").arg(n), QByteArray(2048, 'a'));
        QDir().mkpath(Modello({}));
        for (const QString& versione : {QStringLiteral("X"), QStringLiteral("Y")}) {
            Scrivi(Archivio() + QStringLiteral("/Allegati/versione"), versione.toUtf8());
            fs::copy(Percorso(Archivio()), Percorso(Modello(versione)), fs::copy_options::recursive);
        }
        Scrivi(Archivio() + QStringLiteral("/Allegati/versione"), "Z");
        QDir().mkpath(Destinazione());
        ASSERT_TRUE(mBackupRestore::EseguiCopiaSicurezza(QStringLiteral("Backup Archivio Protocollo"), Destinazione(),
                                                          {}, {{QStringLiteral("A"), QStringLiteral("Alfa")}}, nullptr));
        Scrivi(Archivio() + QStringLiteral("/Allegati/versione"), "X");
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

    QString Archivio() const { return archivi() + QStringLiteral("A"); }
    QString Copia() const { return archivi() + QStringLiteral("A.BAK"); }
    QString Modello(const QString& versione) const { return m_radice.filePath(QStringLiteral("modelli/")) + versione; }
    QString Destinazione() const { return m_radice.filePath(QStringLiteral("copie")); }

    // The version a folder holds when it is whole: its database passes the check and every
    // attachment is there. Empty when it is not whole.
    QString VersioneIntera(const QString& cartella)
    {
        if (!DatabaseIntero(cartella + QStringLiteral("/Protocollo.mdb")))
            return {};
        if (QDir(cartella + QStringLiteral("/Allegati")).entryList(QDir::Files).size() != kAllegati + 1)
            return {};
        return QString::fromUtf8(Leggi(cartella + QStringLiteral("/Allegati/versione")));
    }

    // Whether the database passes the check. The outcome is kept by the file's content: the check
    // opens the file with its key, slow under load, while the few states of the database come back
    // round after round.
    bool DatabaseIntero(const QString& database)
    {
        QFile file(database);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QByteArray impronta = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
        file.close();
        if (const auto noto = m_databaseInteri.constFind(impronta); noto != m_databaseInteri.cend())
            return *noto;
        bool intero = false;
        try {
            intero = db::integrityCheck(database, qoGestioneTabelle::PasswordDatabase());
        } catch (const std::exception&) {
        }
        m_databaseInteri.insert(impronta, intero);
        return intero;
    }

    // Another process rebuilding "__A" from X and Y in turn and swapping it in, every third time
    // setting the archive aside as not valid (round `primo` first), killed `attesaMs` after its
    // first swap is made: however slow the machine, the kill falls at any point of a later one.
    void SostituzioniInterrotte(int attesaMs, unsigned primo)
    {
        const int fatte = m_contatori->fatte.load();
        const pid_t figlio = ::fork();
        ASSERT_GE(figlio, 0);
        if (figlio == 0) {
            const fs::path ricostruzione = Percorso(archivi() + QStringLiteral("__A"));
            for (unsigned n = primo;; ++n) {
                sostituzioneArchivio::Possesso possesso;
                const bool preso = possesso.Prendi(QStringLiteral("A")).isEmpty();
                std::error_code ignorato;
                fs::remove_all(ricostruzione, ignorato);
                fs::copy(Percorso(Modello(n % 2 ? QStringLiteral("X") : QStringLiteral("Y"))), ricostruzione,
                         fs::copy_options::recursive, ignorato);
                const auto sostituito = n % 3 == 2 ? sostituzioneArchivio::Sostituito::Scartato
                                                   : sostituzioneArchivio::Sostituito::Conservato;
                ++(preso && possesso.Sostituisci(sostituito).isEmpty() ? m_contatori->fatte : m_contatori->fallite);
            }
        }
        for (QDeadlineTimer scadenza(240000); m_contatori->fatte.load() == fatte && !scadenza.hasExpired();)
            QThread::msleep(2);
        QThread::msleep(static_cast<unsigned long>(attesaMs));
        ASSERT_EQ(::kill(figlio, SIGKILL), 0);
        int stato = 0;
        ASSERT_EQ(::waitpid(figlio, &stato, 0), figlio);
        ASSERT_TRUE(WIFSIGNALED(stato));
    }

    QString NonValido() const { return archivi() + QStringLiteral("A.NONVALIDO"); }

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

    Contatori* m_contatori = nullptr;
    QHash<QByteArray, bool> m_databaseInteri;
};

TEST_F(RipristinoInterrotto, AfterKillsAtRandomPointsTheArchiveIsWholeAndTheNextOpenOrRestoreFinishesTheSwap)
{
    const unsigned seme = std::random_device()();
    SCOPED_TRACE(::testing::Message() << "seed " << seme);
    std::mt19937 casuale(seme);
    std::uniform_int_distribution<int> attesa(5, 250);
    // Each way of swapping (with the exchange, without) followed by each way of finishing, twice: a
    // count of rounds that fits a loaded machine, where about half the kills fall inside a swap.
    for (int giro = 0; giro < 8; ++giro) {
        SCOPED_TRACE(::testing::Message() << "kill " << giro);
        sostituzioneArchivio::ImpostaScambio(giro % 4 >= 2 ? &SenzaScambio : nullptr);
        SostituzioniInterrotte(attesa(casuale), static_cast<unsigned>(giro));

        // Whatever is under the archive's name or its copy's is whole; one of them is there.
        const bool conArchivio = QFileInfo(Archivio()).isDir();
        const bool conCopia = QFileInfo::exists(Copia());
        const QString archivio = conArchivio ? VersioneIntera(Archivio()) : QString();
        const QString copia = conCopia ? VersioneIntera(Copia()) : QString();
        EXPECT_TRUE(conArchivio || conCopia);
        EXPECT_TRUE(!conArchivio || !archivio.isEmpty()) << "a broken archive";
        EXPECT_TRUE(!conCopia || !copia.isEmpty()) << "a broken kept copy";
        const QString corrente = conArchivio ? archivio : copia;
        EXPECT_TRUE(!QFileInfo::exists(NonValido()) || !VersioneIntera(NonValido()).isEmpty()) << "a broken archive set aside";

        if (giro % 2 == 0) {
            // The next open finishes the swap; the archive of the kill is still there.
            mDittaInLinea::ImpostaDittaInLinea(QStringLiteral("A"));
            EXPECT_TRUE(mDittaInLinea::VerificaArchivio(false)) << "the archive is missing";
            mDittaInLinea::ImpostaDittaInLinea({});
            EXPECT_FALSE(QFileInfo::exists(Archivio() + QStringLiteral("/.ripristino")));
        } else {
            // The next restore finishes it and puts the package's version in place of its result.
            QOBackup::ImpostaScelta(std::make_shared<SceltaPacchetto>(Destinazione() + QStringLiteral("/Pelvora.QOB")));
            qoSistema::RisposteMessaggio risposte;
            mBackupRestore::EseguiRipristino();
            EXPECT_TRUE(risposte.mostrati().isEmpty());
        }
        QStringList attese{QStringLiteral("A"), QStringLiteral("A.BAK")};
        if (QFileInfo::exists(NonValido()))
            attese << QStringLiteral("A.NONVALIDO");
        EXPECT_EQ(CartelleDiA(), attese);
        const QString dopo = VersioneIntera(Archivio());
        const QString copiaDopo = VersioneIntera(Copia());
        EXPECT_FALSE(copiaDopo.isEmpty());
        if (giro % 2 == 0)
            EXPECT_TRUE(dopo == corrente || copiaDopo == corrente || VersioneIntera(NonValido()) == corrente)
                << "the archive of the kill is lost";
        else
            EXPECT_EQ(dopo, QStringLiteral("Z"));
    }
    EXPECT_GT(m_contatori->fatte.load(), 0);
    EXPECT_EQ(m_contatori->fallite.load(), 0);
}

} // namespace
