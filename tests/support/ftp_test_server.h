#pragma once

#include "platform/ftp/qoftp.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <functional>

// A pyftpdlib server on 127.0.0.1 with a free port and a temporary root, run by the system
// interpreter for the life of the object. The process is always ended by the destructor.
class FtpTestServer
{
public:
    struct Options
    {
        int throttleBytesPerSecond = 0;
        bool tls = false;
    };

    static constexpr const char* userName = "assistenza";
    static constexpr const char* password = "s3greta-di-prova";

    explicit FtpTestServer(Options options);
    FtpTestServer() : FtpTestServer(Options{}) {}
    ~FtpTestServer();

    bool started() const { return m_port != 0; }
    QString address() const;
    // The served folder, ending in "/".
    QString root() const;
    // The self-signed certificate of a TLS server (PEM).
    QString certificate() const;

    // Stops and resumes the server process: while stopped, it accepts connections and answers nothing.
    void pause();
    void resume();

    // A client set up for this server with the right credentials and a short time-out.
    void configure(QOFtp& ftp) const;

private:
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
