#pragma once

#include "platform/ftp/qoftp.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <functional>

// An FTP server on 127.0.0.1 with a free port and a temporary root, run for the life of the object:
// the project's pyftpdlib server (one user, MLSD), or Debian's vsftpd with a private configuration
// (anonymous upload, LIST only). The process is always ended by the destructor.
class FtpTestServer
{
public:
    enum class Kind { Pyftpdlib, Vsftpd };

    struct Options
    {
        int throttleBytesPerSecond = 0; // pyftpdlib only
        bool tls = false;               // pyftpdlib only
        Kind kind = Kind::Pyftpdlib;
        bool listingRefused = false;    // vsftpd only: every listing is refused
        // pyftpdlib only: every listing sends these bytes in place of the folder's entries,
        // `listingRepeat` times (0: without end), one byte at a time after a pause of
        // `listingByteDelayMs` when that is not 0.
        QByteArray listing{};
        int listingRepeat = 1;
        int listingByteDelayMs = 0;
    };

    static constexpr const char* userName = "assistenza";
    static constexpr const char* password = "s3greta-di-prova";

    explicit FtpTestServer(Options options);
    FtpTestServer() : FtpTestServer(Options{}) {}
    ~FtpTestServer();

    bool started() const { return m_port != 0; }
    // The credentials a client logs in with.
    QString user() const;
    QString secret() const;
    QString address() const;
    // The served folder, ending in "/".
    QString root() const;
    // The self-signed certificate of a TLS server (PEM).
    QString certificate() const;

    // Stops and resumes the server process: while stopped, it accepts connections and answers nothing
    // (pyftpdlib only: vsftpd serves each session from a process of its own).
    void pause();
    void resume();

    // A client set up for this server with the right credentials and a short time-out.
    void configure(QOFtp& ftp) const;

private:
    void startPyftpdlib(const Options& options);
    void startVsftpd(bool listingRefused);

    Kind m_kind;
    QTemporaryDir m_root;
    QTemporaryDir m_keys;
    QProcess m_process;
    int m_port = 0;
    bool m_paused = false;
};

// Starts an operation and waits (bounded) for its completion event, which must come exactly once.
// Returns the status, `refused` when the call was refused, `noEvent` when nothing came in time.
constexpr int refused = -1;
constexpr int noEvent = -2;

template <typename Signal>
int complete(QOFtp& ftp, Signal completion, const std::function<bool()>& start, int timeoutMs = 20000)
{
    QSignalSpy spy(&ftp, completion);
    if (!start())
        return refused;
    if (spy.isEmpty() && !spy.wait(timeoutMs))
        return noEvent;
    QCoreApplication::processEvents();
    return spy.size() == 1 ? spy.at(0).at(0).toInt() : noEvent;
}
