// The single-instance guard between real copies of a small program, their temporary folder deeper
// than a socket's path may be long.
#include "core/istanzaunica.h"
#include "tests/support/attesa_processo.h"

#include <QDir>
#include <QLocalServer>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstddef>
#include <csignal>
#include <cstring>

#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr const char* kSenzaAscolto = "nessun ascolto sul canale locale";

// The address of a socket named `nome` in the abstract namespace.
class Indirizzo
{
public:
    explicit Indirizzo(const QString& nome)
    {
        const QByteArray byte = nome.toUtf8();
        m_indirizzo.sun_family = AF_UNIX;
        std::memcpy(m_indirizzo.sun_path + 1, byte.constData(), std::size_t(byte.size()));
        m_lunghezza = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + std::size_t(byte.size()));
    }

    const sockaddr* dove() const { return reinterpret_cast<const sockaddr*>(&m_indirizzo); }
    socklen_t lunghezza() const { return m_lunghezza; }

private:
    sockaddr_un m_indirizzo{};
    socklen_t m_lunghezza = 0;
};

// Runs `azione` in a child process as the user nobody, which ends with the test at the latest; the
// child makes only system calls. Returns the child's id.
template <typename Azione>
pid_t DaAltroUtente(const Azione& azione)
{
    const pid_t figlio = ::fork();
    if (figlio == 0) {
        const bool altroUtente = ::setgid(65534) == 0 && ::setuid(65534) == 0;
        ::prctl(PR_SET_PDEATHSIG, SIGKILL); // after the change of user, which clears it
        ::_exit(altroUtente && azione() ? 0 : 1);
    }
    return figlio;
}

// The child ended and `azione` held.
bool Riuscito(pid_t figlio)
{
    int stato = 0;
    return figlio > 0 && ::waitpid(figlio, &stato, 0) == figlio && WIFEXITED(stato) && WEXITSTATUS(stato) == 0;
}

class IstanzaUnica : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_radice.isValid());
        m_temporanea = m_radice.path() + QStringLiteral("/profonda").repeated(12);
        ASSERT_GT(m_temporanea.size(), int(sizeof(sockaddr_un::sun_path)));
        ASSERT_TRUE(QDir().mkpath(m_temporanea));
    }

    void TearDown() override
    {
        for (QProcess* copia : m_copie) {
            if (copia->state() != QProcess::NotRunning) {
                copia->kill();
                copia->waitForFinished(-1);
            }
            delete copia;
        }
    }

    QProcess& Avvia()
    {
        auto* copia = new QProcess;
        m_copie << copia;
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(QStringLiteral("TMPDIR"), m_temporanea);
        copia->setProcessEnvironment(ambiente);
        copia->start(QStringLiteral(ISTANZA_PROVA), {});
        EXPECT_TRUE(copia->waitForStarted(-1));
        return *copia;
    }

    // The socket of the copies started here.
    QString Canale() const
    {
        return qoSistema::NomeCanale(m_temporanea + QStringLiteral("/pelvora-%1/").arg(::getuid()));
    }

    QTemporaryDir m_radice;
    QString m_temporanea;
    QList<QProcess*> m_copie;
};

TEST_F(IstanzaUnica, ASecondStartBringsTheFirstForwardAndEnds)
{
    QProcess& prima = Avvia();
    ASSERT_TRUE(AttendiRiga(prima, "pronto"));

    QProcess& seconda = Avvia();
    ASSERT_TRUE(seconda.waitForFinished(-1));
    EXPECT_EQ(seconda.exitCode(), 3);
    EXPECT_TRUE(seconda.readAllStandardOutput().isEmpty());
    EXPECT_TRUE(AttendiRiga(prima, "massimizzata"));
    EXPECT_FALSE(prima.readAllStandardError().contains(kSenzaAscolto));
}

TEST_F(IstanzaUnica, AFirstCopyThatCannotListenSaysSoAndRunsOn)
{
    QLocalServer occupante;
    occupante.setSocketOptions(QLocalServer::AbstractNamespaceOption);
    ASSERT_TRUE(occupante.listen(Canale()));

    QProcess& prima = Avvia();
    ASSERT_TRUE(AttendiRiga(prima, "pronto"));
    EXPECT_TRUE(prima.readAllStandardError().contains(kSenzaAscolto));
    EXPECT_EQ(prima.state(), QProcess::Running);
}

TEST_F(IstanzaUnica, ACopyOfAnotherUserCannotBringTheFirstForward)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "only root can act as another user";
    QProcess& prima = Avvia();
    ASSERT_TRUE(AttendiRiga(prima, "pronto"));

    // Another user asks for the window as a copy does, and reads until the first copy hangs up (the
    // request may already find the line closed).
    const Indirizzo indirizzo(Canale());
    const QByteArray richiesta = "Pelvora - Archiviazione Documenti\n";
    const pid_t altro = DaAltroUtente([&] {
        const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (socket < 0 || ::connect(socket, indirizzo.dove(), indirizzo.lunghezza()) != 0)
            return false;
        ::send(socket, richiesta.constData(), std::size_t(richiesta.size()), MSG_NOSIGNAL);
        char resto = 0;
        return ::read(socket, &resto, 1) <= 0;
    });
    ASSERT_TRUE(Riuscito(altro));
    // The first copy answers a request before it hangs up: whatever it printed for it comes before
    // its echo.
    prima.write("?");
    ASSERT_EQ(ProssimaRiga(prima).value_or("").toStdString(), "eco");

    // The same request from the same user is answered.
    QProcess& seconda = Avvia();
    ASSERT_TRUE(seconda.waitForFinished(-1));
    EXPECT_TRUE(AttendiRiga(prima, "massimizzata"));
}

TEST_F(IstanzaUnica, AnotherUserHoldingTheSocketHearsNothingFromALaterCopy)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "only root can act as another user";
    int pronto[2];
    ASSERT_EQ(::pipe(pronto), 0);
    const Indirizzo indirizzo(Canale());
    const pid_t altro = DaAltroUtente([&] {
        const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (socket < 0 || ::bind(socket, indirizzo.dove(), indirizzo.lunghezza()) != 0 || ::listen(socket, 1) != 0
            || ::write(pronto[1], "!", 1) != 1)
            return false;
        const int copia = ::accept(socket, nullptr, nullptr);
        char parola = 0;
        return copia >= 0 && ::read(copia, &parola, 1) == 0;
    });
    ::close(pronto[1]);
    char segnale = 0;
    ASSERT_EQ(::read(pronto[0], &segnale, 1), 1);
    ::close(pronto[0]);

    QProcess& prima = Avvia();
    ASSERT_TRUE(AttendiRiga(prima, "pronto"));
    EXPECT_TRUE(prima.readAllStandardError().contains(kSenzaAscolto));
    QProcess& seconda = Avvia();
    ASSERT_TRUE(seconda.waitForFinished(-1));
    EXPECT_EQ(seconda.exitCode(), 3);
    EXPECT_TRUE(Riuscito(altro));
}

} // namespace
