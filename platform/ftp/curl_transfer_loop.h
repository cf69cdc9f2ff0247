#pragma once

#include <QObject>
#include <QTimer>

#include <curl/curl.h>

#include <functional>
#include <optional>
#include <unordered_map>

class QSocketNotifier;

namespace platform {

// Runs one libcurl transfer at a time from the Qt event loop of the thread that owns it, through
// the multi interface with socket notifiers and a timer: nothing blocks and no thread is started.
// The multi handle keeps the server connections between transfers, so a session stays logged in.
//
// After curl has done some work, `afterActivity` runs as the very last step; it may start or
// cancel a transfer and close the connections. A transfer that has ended is removed from the
// multi handle before that, and its result waits in takeResult().
class CurlTransferLoop : public QObject
{
public:
    explicit CurlTransferLoop(std::function<void()> afterActivity);
    ~CurlTransferLoop() override;

    CurlTransferLoop(const CurlTransferLoop&) = delete;
    CurlTransferLoop& operator=(const CurlTransferLoop&) = delete;

    // Starts `easy`; false when curl refuses it. Only one transfer runs at a time.
    bool start(CURL* easy);
    // Breaks off the running transfer (its connection is dropped); no result follows.
    void cancel();
    // Ends every kept connection (an idle FTP connection says QUIT first).
    void closeConnections();

    std::optional<CURLcode> takeResult();

private:
    struct Watch
    {
        QSocketNotifier* read = nullptr;
        QSocketNotifier* write = nullptr;
    };

    static int onSocket(CURL* easy, curl_socket_t socket, int what, void* loop, void* socketData);
    static int onTimer(CURLM* multi, long milliseconds, void* loop);

    void watch(curl_socket_t socket, int what);
    void updateNotifier(QSocketNotifier*& notifier, curl_socket_t socket, bool wanted, bool forWriting);
    // Lets curl act on `socket`, or run every transfer when there is none.
    void drive(std::optional<curl_socket_t> socket, int events);

    std::function<void()> m_afterActivity;
    CURLM* m_multi = nullptr;
    CURL* m_running = nullptr;
    std::optional<CURLcode> m_result;
    QTimer m_timer;
    QTimer m_heartbeat;
    std::unordered_map<curl_socket_t, Watch> m_watches;
};

} // namespace platform
