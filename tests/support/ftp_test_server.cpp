#include "tests/support/ftp_test_server.h"

#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <csignal>

FtpTestServer::FtpTestServer(Options options)
{
    QStringList arguments{QStringLiteral(PELVORA_FTP_SERVER_SCRIPT),
                          QStringLiteral("--root"), m_root.path(),
                          QStringLiteral("--user"), QString::fromLatin1(userName),
                          QStringLiteral("--password"), QString::fromLatin1(password)};
    if (options.throttleBytesPerSecond > 0)
        arguments << QStringLiteral("--throttle") << QString::number(options.throttleBytesPerSecond);
    if (options.tls)
        arguments << QStringLiteral("--tls") << certificate() << m_keys.filePath(QStringLiteral("key.pem"));
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The Debian interpreter, where python3-pyftpdlib is installed; another one may come first in PATH.
    m_process.start(QStringLiteral("/usr/bin/python3"), arguments);

    const QDeadlineTimer deadline(30000);
    while (!m_process.canReadLine() && m_process.state() != QProcess::NotRunning && !deadline.hasExpired())
        m_process.waitForReadyRead(static_cast<int>(std::min<qint64>(deadline.remainingTime(), 1000)));
    const QByteArray line = m_process.readLine().trimmed();
    if (line.startsWith("PORT "))
        m_port = line.mid(5).toInt();
    if (!started())
        ADD_FAILURE() << "the test FTP server did not start";
}

FtpTestServer::~FtpTestServer()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    resume();
    m_process.closeWriteChannel();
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

void FtpTestServer::pause()
{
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
    ftp.SetUserName(QString::fromLatin1(userName));
    ftp.SetPassword(QString::fromLatin1(password));
    ftp.SetTransferType(QOFtp::Binary);
    ftp.SetPassive(true);
    ftp.SetTimeout(10);
}
