/*
 * Drives libcurl's multi interface from Qt. curl names sockets through onSocket and a deadline
 * through onTimer, which become the QSocketNotifiers in m_watches and the single-shot m_timer.
 * Every notifier signal, timer expiry or heartbeat tick enters drive, which lets curl act, stores
 * a finished transfer's result in m_result and then calls afterActivity. start creates the multi
 * handle when needed and adds one easy handle, cancel removes it without a result, and
 * closeConnections, with nothing running, destroys the multi handle and every notifier.
 */
#include "platform/ftp/curl_transfer_loop.h"

#include <QSocketNotifier>

#include <climits>
#include <utility>

namespace platform {

namespace {

// Period of the heartbeat that runs every transfer while one is active; 50 ms gives up to 20 runs
// a second.
constexpr int heartbeatMs = 50;

} // namespace

CurlTransferLoop::CurlTransferLoop(std::function<void()> afterActivity)
    : m_afterActivity(std::move(afterActivity))
{
    // A function-local static makes curl_global_init run once per process, when the first loop is
    // built.
    static const CURLcode globalInit = curl_global_init(CURL_GLOBAL_DEFAULT);
    Q_UNUSED(globalInit);
    m_timer.setSingleShot(true);
    // CURL_SOCKET_TIMEOUT with no events tells curl that its time-out expired.
    connect(&m_timer, &QTimer::timeout, this, [this] { drive(CURL_SOCKET_TIMEOUT, 0); });
    // libcurl 7.88 can end a step of an FTP transfer waiting for a data connection whose socket
    // it has not made yet, and then names no socket to watch until its connect time-out. Running
    // every transfer now and then lets it go on.
    m_heartbeat.setInterval(heartbeatMs);
    connect(&m_heartbeat, &QTimer::timeout, this, [this] { drive(std::nullopt, 0); });
}

CurlTransferLoop::~CurlTransferLoop()
{
    cancel();
    closeConnections();
}

bool CurlTransferLoop::start(CURL* easy)
{
    // m_running holds the single easy handle curl is running; it must end or be cancelled before
    // the next start.
    Q_ASSERT(!m_running);
    // The multi handle is made on the first start and kept until closeConnections, so later
    // transfers reuse its connections.
    if (!m_multi) {
        m_multi = curl_multi_init();
        if (!m_multi)
            return false;
        curl_multi_setopt(m_multi, CURLMOPT_SOCKETFUNCTION, &CurlTransferLoop::onSocket);
        curl_multi_setopt(m_multi, CURLMOPT_SOCKETDATA, this);
        curl_multi_setopt(m_multi, CURLMOPT_TIMERFUNCTION, &CurlTransferLoop::onTimer);
        curl_multi_setopt(m_multi, CURLMOPT_TIMERDATA, this);
    }
    // A result never taken is dropped here, so takeResult later gives only this transfer's result.
    m_result.reset();
    if (curl_multi_add_handle(m_multi, easy) != CURLM_OK)
        return false;
    m_running = easy;
    // The heartbeat runs only while a transfer is active; drive and cancel stop it.
    m_heartbeat.start();
    return true;
}

void CurlTransferLoop::cancel()
{
    // Removing the handle in mid-transfer drops its connection; clearing m_result keeps anything
    // from it out of takeResult.
    if (m_running) {
        curl_multi_remove_handle(m_multi, m_running);
        m_running = nullptr;
    }
    m_heartbeat.stop();
    m_result.reset();
}

void CurlTransferLoop::closeConnections()
{
    // The destructor calls cancel before this for the same reason.
    Q_ASSERT(!m_running);
    if (m_multi) {
        curl_multi_cleanup(m_multi);
        m_multi = nullptr;
    }
    m_timer.stop();
    // Each remaining notifier is disabled and released through updateNotifier with wanted false,
    // then the map is emptied.
    for (auto& [socket, sockets] : m_watches) {
        updateNotifier(sockets.read, socket, false, false);
        updateNotifier(sockets.write, socket, false, true);
    }
    m_watches.clear();
}

std::optional<CURLcode> CurlTransferLoop::takeResult()
{
    // The result is handed over once: a second call gives nullopt until another transfer ends.
    return std::exchange(m_result, std::nullopt);
}

int CurlTransferLoop::onSocket(CURL*, curl_socket_t socket, int what, void* loop, void*)
{
    // `loop` is the this pointer set as CURLMOPT_SOCKETDATA; returning 0 tells curl the request
    // was taken.
    static_cast<CurlTransferLoop*>(loop)->watch(socket, what);
    return 0;
}

int CurlTransferLoop::onTimer(CURLM*, long milliseconds, void* loop)
{
    auto& timer = static_cast<CurlTransferLoop*>(loop)->m_timer;
    // curl must not be called back from inside itself: even a zero time-out goes through the loop.
    if (milliseconds < 0)
        timer.stop();
    else
        timer.start(static_cast<int>(std::min<long>(milliseconds, INT_MAX)));
    return 0;
}

void CurlTransferLoop::watch(curl_socket_t socket, int what)
{
    Watch& sockets = m_watches[socket];
    // Each direction has its own notifier: CURL_POLL_INOUT keeps both, CURL_POLL_IN keeps read and
    // drops write, CURL_POLL_REMOVE drops both before the entry goes.
    updateNotifier(sockets.read, socket, what == CURL_POLL_IN || what == CURL_POLL_INOUT, false);
    updateNotifier(sockets.write, socket, what == CURL_POLL_OUT || what == CURL_POLL_INOUT, true);
    if (what == CURL_POLL_REMOVE)
        m_watches.erase(socket);
}

void CurlTransferLoop::updateNotifier(QSocketNotifier*& notifier, curl_socket_t socket, bool wanted,
                                      bool forWriting)
{
    if (wanted && !notifier) {
        // The loop parents the notifier, so any left over is deleted with the loop.
        notifier = new QSocketNotifier(socket, forWriting ? QSocketNotifier::Write : QSocketNotifier::Read, this);
        const int event = forWriting ? CURL_CSELECT_OUT : CURL_CSELECT_IN;
        // The socket and its curl event flag are captured, so drive tells curl which direction is
        // ready.
        connect(notifier, &QSocketNotifier::activated, this, [this, socket, event] { drive(socket, event); });
    } else if (!wanted && notifier) {
        // The notifier may be the one whose signal is being delivered right now.
        notifier->setEnabled(false);
        // deleteLater leaves the deletion to the event loop; clearing the pointer lets a later
        // request make a new notifier.
        notifier->deleteLater();
        notifier = nullptr;
    }
}

void CurlTransferLoop::drive(std::optional<curl_socket_t> socket, int events)
{
    // After closeConnections, a late timer or notifier signal finds no multi handle and does
    // nothing, not even the callback.
    if (!m_multi)
        return;
    int running = 0;
    if (socket)
        curl_multi_socket_action(m_multi, *socket, events, &running);
    else
        CURL_IGNORE_DEPRECATION(curl_multi_socket_all(m_multi, &running);)
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(m_multi, &queued)) {
        // Only the completion of the handle started here is taken; it is removed and the heartbeat
        // stopped before the callback, which may then start the next transfer.
        if (message->msg == CURLMSG_DONE && message->easy_handle == m_running) {
            m_result = message->data.result;
            curl_multi_remove_handle(m_multi, m_running);
            m_running = nullptr;
            m_heartbeat.stop();
        }
    }
    // Runs even when nothing finished, so the caller sees every round of activity.
    m_afterActivity();
}

} // namespace platform
