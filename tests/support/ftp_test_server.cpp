/*
 * Runs a local FTP server process for a test. It is either the project's pyftpdlib script, which
 * prints its port on its first output line, or vsftpd with a configuration written here for a port
 * probed beforehand. A non-zero m_port is the only sign of a start, and started() reads it. pause
 * and resume stop and continue the process with signals, and the destructor resumes a paused
 * server before ending it. configure hands a client the address and the credentials that match the
 * kind.
 */
#include "tests/support/ftp_test_server.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// Bound in milliseconds on each wait for the server to come up.
constexpr int kStartMs = 30000;

// A port no one listens on at the moment.
int freePort()
{
    QTcpServer probe;
    // Listening on port 0 lets the system pick a port; 0 comes back when listening fails, and
    // startVsftpd then gives up.
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

bool accepts(int port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
    // True once a connection succeeds within 500 ms: the sign that vsftpd is listening, since it
    // prints no port.
    return socket.waitForConnected(500);
}

} // namespace

FtpTestServer::FtpTestServer(Options options) : m_kind(options.kind)
{
    // The server's errors go to the test's output, while standard output stays readable for the
    // port line.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (m_kind == Kind::Vsftpd)
        startVsftpd(options.listingRefused);
    else
        startPyftpdlib(options);
    // A non-fatal failure: the object still exists with started() false, and the test decides what
    // to do.
    if (!started())
        ADD_FAILURE() << "the test FTP server did not start";
}

void FtpTestServer::startPyftpdlib(const Options& options)
{
    QStringList arguments{QStringLiteral(PELVORA_FTP_SERVER_SCRIPT),
                          QStringLiteral("--root"), m_root.path(),
                          QStringLiteral("--user"), QString::fromLatin1(userName),
                          QStringLiteral("--password"), QString::fromLatin1(password)};
    if (options.throttleBytesPerSecond > 0)
        arguments << QStringLiteral("--throttle") << QString::number(options.throttleBytesPerSecond);
    if (options.tls)
        arguments << QStringLiteral("--tls") << certificate() << m_keys.filePath(QStringLiteral("key.pem"));
    if (!options.listing.isEmpty()) {
        const QString listing = m_keys.filePath(QStringLiteral("listing"));
        QFile file(listing);
        // If the listing file cannot be fully written, nothing is started and m_port stays 0.
        if (!file.open(QIODevice::WriteOnly) || file.write(options.listing) != options.listing.size())
            return;
        arguments << QStringLiteral("--listing") << listing << QStringLiteral("--repeat")
                  << QString::number(options.listingRepeat) << QStringLiteral("--byte-delay")
                  << QString::number(options.listingByteDelayMs / 1000.0);
    }
    // The Debian interpreter, where python3-pyftpdlib is installed; another one may come first in PATH.
    m_process.start(QStringLiteral("/usr/bin/python3"), arguments);

    const QDeadlineTimer deadline(kStartMs);
    // Waits for a whole line, the process's end or the deadline, at most 1 s at a time so all
    // three are checked again.
    while (!m_process.canReadLine() && m_process.state() != QProcess::NotRunning && !deadline.hasExpired())
        m_process.waitForReadyRead(static_cast<int>(std::min<qint64>(deadline.remainingTime(), 1000)));
    const QByteArray line = m_process.readLine().trimmed();
    // A first line "PORT 2121" gives 2121; any other line leaves the server unstarted.
    if (line.startsWith("PORT "))
        m_port = line.mid(5).toInt();
}

void FtpTestServer::startVsftpd(bool listingRefused)
{
    // The server runs as the user of the test, without a chroot, and serves the temporary root
    // to anonymous clients, who may upload, rename and delete there.
    const QString empty = m_keys.filePath(QStringLiteral("empty"));
    // The empty folder serves only as vsftpd's secure_chroot_dir.
    QDir().mkpath(empty);
    const int port = freePort();
    const QString configuration = m_keys.filePath(QStringLiteral("vsftpd.conf"));
    QFile file(configuration);
    if (port == 0 || !file.open(QIODevice::WriteOnly))
        return;
    file.write(QStringLiteral("listen=YES\nlisten_address=127.0.0.1\nlisten_port=%1\nbackground=NO\n"
                              "run_as_launching_user=YES\nseccomp_sandbox=NO\nsecure_chroot_dir=%2\n"
                              "anonymous_enable=YES\nno_anon_password=YES\nlocal_enable=NO\nanon_root=%3\n"
                              "write_enable=YES\nanon_upload_enable=YES\nanon_mkdir_write_enable=YES\n"
                              "anon_other_write_enable=YES\nanon_world_readable_only=NO\n"
                              "pasv_enable=YES\npasv_address=127.0.0.1\nxferlog_enable=NO\n"
                              "vsftpd_log_file=/dev/null\ndirlist_enable=%4\n")
                   .arg(port)
                   .arg(empty, m_root.path(), listingRefused ? QStringLiteral("NO") : QStringLiteral("YES"))
                   .toUtf8());
    // Closing flushes the configuration before vsftpd reads it.
    file.close();
    m_process.start(QStringLiteral("/usr/sbin/vsftpd"), {configuration});
    if (!m_process.waitForStarted(kStartMs))
        return;
    const QDeadlineTimer deadline(kStartMs);
    // Polls every 50 ms until the port accepts, the process ends or the deadline passes; only an
    // accepted connection sets m_port.
    while (m_process.state() == QProcess::Running && !deadline.hasExpired()) {
        if (accepts(port)) {
            m_port = port;
            return;
        }
        QThread::msleep(50);
    }
}

FtpTestServer::~FtpTestServer()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // A stopped process is continued first, so it can act on the termination or the closed input.
    resume();
    // Only vsftpd gets SIGTERM; for both kinds the input is then closed.
    if (m_kind == Kind::Vsftpd)
        m_process.terminate();
    m_process.closeWriteChannel();
    // Five seconds to exit on its own, then a kill and a further wait.
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QString FtpTestServer::address() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_port);
}

QString FtpTestServer::root() const
{
    return m_root.path() + u'/';
}

QString FtpTestServer::certificate() const
{
    return m_keys.filePath(QStringLiteral("certificate.pem"));
}

QString FtpTestServer::user() const
{
    return m_kind == Kind::Vsftpd ? QStringLiteral("anonymous") : QString::fromLatin1(userName);
}

QString FtpTestServer::secret() const
{
    return m_kind == Kind::Vsftpd ? QStringLiteral("prova@example.invalid") : QString::fromLatin1(password);
}

void FtpTestServer::pause()
{
    // m_paused is set only when the signal was sent, so resume sends SIGCONT only after a
    // successful stop.
    if (::kill(static_cast<pid_t>(m_process.processId()), SIGSTOP) == 0)
        m_paused = true;
}

void FtpTestServer::resume()
{
    if (m_paused && ::kill(static_cast<pid_t>(m_process.processId()), SIGCONT) == 0)
        m_paused = false;
}

void FtpTestServer::configure(QOFtp& ftp) const
{
    ftp.SetServerAddress(address());
    ftp.SetUserName(user());
    ftp.SetPassword(secret());
    ftp.SetTransferType(QOFtp::Binary);
    ftp.SetPassive(true);
    ftp.SetTimeout(10);
}
