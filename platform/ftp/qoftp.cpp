/*
 * Runs an FTP session over libcurl, one easy handle per operation, with at most one Transfer alive
 * at a time in m_transfer. Each public operation calls begin() to build a Transfer with the shared
 * options, then sets its own URL, commands or file, and calls run(), which either hands the handle
 * to m_loop or queues finish() through endLater(). During the transfer, onDebug, onProgress,
 * onWrite and onRead record session states, byte counts, listing data and local failures.
 * afterActivity() passes those on as signals and turns the loop's result into a status. finish()
 * detaches the Transfer, updates the login, folder and listing, and emits the remaining states,
 * the final progress and one completion signal.
 */
#include "platform/ftp/qoftp.h"

#include "platform/ftp/mlsd_listing.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QSaveFile>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>

using platform::isPlainFileName;
using platform::parseListListing;
using platform::parseMlsdListing;

namespace {

// Lets the Transfer own its easy handle, so destroying the Transfer in finish() or in a refused
// begin() releases it.
struct EasyDeleter
{
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};

// libcurl reads the CURLOPT_QUOTE and CURLOPT_PREQUOTE lists while the transfer runs, so the
// Transfer owns them and frees them with the handle.
struct SlistDeleter
{
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// Progress is reported at most this often, and once more at the end of the transfer.
constexpr qint64 progressIntervalMs = 100;

// A support folder holds a handful of replies: a listing beyond these is a server gone wrong.
constexpr qsizetype maxListingBytes = 4 * 1024 * 1024;
// onWrite counts newline bytes as they arrive, so a last line without a line end is not counted;
// the 50,001st newline stops the listing.
constexpr qsizetype maxListingLines = 50000;

// The state a command sent on the control connection starts, or -1.
int stateForCommand(QByteArrayView verb)
{
    // The verb is the run of capital letters that onDebug cuts from each outgoing command; verbs
    // not listed here, such as PASS or FEAT, give -1, which noteState ignores.
    if (verb == "USER")
        return QOFtp::Authenticating;
    if (verb == "CWD")
        return QOFtp::ChangingDirectory;
    if (verb == "DELE")
        return QOFtp::DeletingFile;
    if (verb == "RNFR")
        return QOFtp::RenamingFile;
    if (verb == "PASV" || verb == "EPSV" || verb == "PORT" || verb == "EPRT")
        return QOFtp::OpeningDataConnection;
    if (verb == "MLSD" || verb == "LIST")
        return QOFtp::RetrievingDirectory;
    if (verb == "RETR")
        return QOFtp::Downloading;
    if (verb == "STOR" || verb == "APPE")
        return QOFtp::Uploading;
    return -1;
}

// The state a reply of the server reports, or -1.
int stateForReply(QByteArrayView code)
{
    // Only the first three bytes of a reply line arrive here, so "230 ..." gives LoggedIn, and a
    // code not listed, such as 331, gives -1 and is ignored.
    if (code == "220")
        return QOFtp::Connected;
    if (code == "230")
        return QOFtp::LoggedIn;
    if (code == "227" || code == "229")
        return QOFtp::DataConnectionOpen;
    if (code == "221")
        return QOFtp::ControlConnectionClosed;
    return -1;
}

// The folder `path` names, seen from `current`; none when ".." would climb above the login
// folder or the root. A leading "" segment marks an absolute folder.
std::optional<QStringList> resolveFolder(const QStringList& current, const QString& path)
{
    // Example: with current {"a"}, "/b/../c" starts from {""}, appends "b", drops it at "..", and
    // gives {"", "c"}; because of SkipEmptyParts, "a//b" gives the same result as "a/b".
    QStringList folder = path.startsWith(u'/') ? QStringList{QString()} : current;
    for (const QString& segment : path.split(u'/', Qt::SkipEmptyParts)) {
        if (segment == u".")
            continue;
        if (segment == u"..") {
            // An empty list is the login folder and a trailing "" is the root; ".." from either of
            // them is refused, so SetCurrentDirectory returns false and no event follows.
            if (folder.isEmpty() || folder.constLast().isEmpty())
                return std::nullopt;
            folder.removeLast();
            continue;
        }
        folder.append(segment);
    }
    return folder;
}

} // namespace

// Picks what finish() records from the result and which completion signal it emits.
enum class QOFtp::Operation { Connect, SetCurrentDirectory, EnumFiles, UploadFile, DownloadFile, RenameFile, DeleteFile, QuitSession };

// Lives from begin() to finish(). Its address, not the QOFtp's, is the client data of onWrite,
// onRead and onProgress, so those callbacks change only this record.
struct QOFtp::Transfer
{
    Operation operation;
    // Null when curl_easy_init fails; begin() then refuses the operation.
    std::unique_ptr<CURL, EasyDeleter> easy{curl_easy_init()};
    std::unique_ptr<curl_slist, SlistDeleter> commands;
    std::unique_ptr<QFile> source;
    std::unique_ptr<QSaveFile> target;
    // Filled by onWrite whenever the transfer has no target, and parsed by finish() after a
    // successful EnumFiles.
    QByteArray listing;
    qsizetype listingLines = 0;
    QDeadlineTimer listingDeadline{QDeadlineTimer::Forever}; // when the listing must have arrived whole
    bool listingTooLong = false;
    QStringList folder;              // the folder a folder change enters
    std::optional<Status> failure;   // known before the transfer starts
    bool offersMlsd = false;         // the server's FEAT reply lists MLST
    bool localFileFailed = false;
    bool ending = false;             // the completion is on its way
    // The last running total from onProgress: the upload count when a source is set, otherwise the
    // download count.
    qint64 bytes = 0;
    // The value last sent with OnDataTransferProgress; finish() sends a final count when bytes has
    // moved past it.
    qint64 reportedBytes = 0;
    QElapsedTimer sinceReport;
};

// afterActivity is handed to m_loop here, and it is where a result from the loop becomes a
// completion.
QOFtp::QOFtp(QObject* parent) : QObject(parent), m_loop([this] { afterActivity(); }) {}

QOFtp::~QOFtp()
{
    // Any completion queued by Abort() is bound to this object as context, so Qt drops it once the
    // object is gone.
    Disconnect();
}

void QOFtp::SetServerAddress(const QVariant& address)
{
    const QUrl given(QStringLiteral("ftp://") + address.toString().trimmed(), QUrl::StrictMode);
    m_serverUrl.clear();
    if (!given.isValid() || given.host().isEmpty() || !given.userInfo().isEmpty() || !given.path().isEmpty()
        || given.hasQuery() || given.hasFragment())
        return;
    QUrl server;
    server.setScheme(QStringLiteral("ftp"));
    server.setHost(given.host());
    server.setPort(given.port(21));
    server.setPath(QStringLiteral("/"));
    m_serverUrl = server.toString(QUrl::FullyEncoded);
}

void QOFtp::SetUserName(const QString& userName)
{
    m_userName = userName;
}

void QOFtp::SetPassword(const QString& password)
{
    m_password = password;
}

void QOFtp::SetTransferType(int transferType)
{
    m_transferType = transferType;
}

void QOFtp::SetPassive(bool passive)
{
    m_passive = passive;
}

void QOFtp::SetSecure(bool secure)
{
    m_secure = secure;
}

void QOFtp::SetCaCertificates(const QString& pemFile)
{
    m_caCertificates = pemFile;
}

void QOFtp::SetTimeout(int seconds)
{
    // Keeps every time-out that begin() passes to libcurl at one second or more, even when given
    // zero or a negative number.
    m_timeout = std::max(1, seconds);
}

bool QOFtp::Connect()
{
    if (m_serverUrl.isEmpty() || !begin(Operation::Connect))
        return false;
    // No data is fetched: libcurl logs in, runs FEAT, and onDebug watches the reply for an MLST
    // line.
    requestWithoutData(m_serverUrl);
    // The features tell how the server lists a folder; a server without FEAT lists with LIST.
    curl_slist* features = curl_slist_append(nullptr, "*FEAT");
    m_transfer->commands.reset(features);
    // When the list cannot be allocated, run() ends the operation with Failed instead of starting
    // it.
    if (!features)
        m_transfer->failure = Failed;
    curl_easy_setopt(m_transfer->easy.get(), CURLOPT_QUOTE, features);
    noteState(Connecting);
    run();
    // True even when run() has already queued the end, because the completion still arrives later
    // as the single event.
    return true;
}

bool QOFtp::SetCurrentDirectory(const QString& path)
{
    // The path is resolved before begin(), so a refused path returns false with no event; m_folder
    // changes only in finish(), and only on Success.
    std::optional<QStringList> folder = resolveFolder(m_folder, path);
    if (!folder || !begin(Operation::SetCurrentDirectory))
        return false;
    m_transfer->folder = *folder;
    requestWithoutData(folderUrl(*folder));
    run();
    return true;
}

bool QOFtp::EnumFiles()
{
    if (!begin(Operation::EnumFiles))
        return false;
    // The previous listing is dropped at the start, so Files() stays null during the listing and
    // after a failed one.
    m_files.reset();
    // The deadline counts from this call; onProgress enforces it only once listing bytes have
    // arrived.
    m_transfer->listingDeadline.setRemainingTime(std::chrono::seconds(m_timeout));
    requestWithData(folderUrl(m_folder));
    // MLSD is used only when the last Connect() saw MLST in the FEAT reply.
    curl_easy_setopt(m_transfer->easy.get(), CURLOPT_CUSTOMREQUEST, m_listsWithMlsd ? "MLSD" : "LIST");
    run();
    return true;
}

bool QOFtp::UploadFile(const QString& localPath, const QString& remoteName, bool append)
{
    if (localPath.isEmpty() || !isPlainFileName(remoteName) || !begin(Operation::UploadFile))
        return false;
    auto source = std::make_unique<QFile>(localPath);
    // A file that cannot be opened is not refused here: run() ends the operation with
    // LocalFileError, so the caller still gets its event.
    if (!source->open(QIODevice::ReadOnly))
        m_transfer->failure = LocalFileError;
    CURL* easy = m_transfer->easy.get();
    curl_easy_setopt(easy, CURLOPT_URL, (folderUrl(m_folder) + remoteName).toUtf8().constData());
    curl_easy_setopt(easy, CURLOPT_UPLOAD, 1L);
    // With append set, libcurl sends APPE instead of STOR; stateForCommand maps both to Uploading.
    curl_easy_setopt(easy, CURLOPT_APPEND, append ? 1L : 0L);
    curl_easy_setopt(easy, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(source->size()));
    curl_easy_setopt(easy, CURLOPT_READFUNCTION, &QOFtp::onRead);
    curl_easy_setopt(easy, CURLOPT_READDATA, m_transfer.get());
    // A set source marks the transfer as an upload for onProgress and emitProgress.
    m_transfer->source = std::move(source);
    run();
    return true;
}

bool QOFtp::DownloadFile(const QString& remoteName, const QString& localPath, bool overwrite)
{
    if (localPath.isEmpty() || !isPlainFileName(remoteName) || !begin(Operation::DownloadFile))
        return false;
    auto target = std::make_unique<QSaveFile>(localPath);
    // QSaveFile writes beside the target, and only commit() in finish() replaces it; an
    // uncommitted file is discarded with the Transfer, so a failed download leaves any existing
    // local file untouched.
    if ((!overwrite && QFile::exists(localPath)) || !target->open(QIODevice::WriteOnly))
        m_transfer->failure = LocalFileError;
    m_transfer->target = std::move(target);
    // With a target set, onWrite sends the received bytes to the file instead of the listing.
    requestWithData(folderUrl(m_folder) + remoteName);
    run();
    return true;
}

bool QOFtp::RenameFile(const QString& oldName, const QString& newName)
{
    // Both names are checked before begin(), so a name with a blank, a slash or a line end returns
    // false and never reaches the command line.
    return isPlainFileName(oldName) && isPlainFileName(newName)
           && runCommands(Operation::RenameFile, {QStringLiteral("RNFR ") + oldName, QStringLiteral("RNTO ") + newName});
}

bool QOFtp::DeleteFile(const QString& remoteName)
{
    return isPlainFileName(remoteName) && runCommands(Operation::DeleteFile, {QStringLiteral("DELE ") + remoteName});
}

bool QOFtp::QuitSession()
{
    if (!begin(Operation::QuitSession))
        return false;
    // A connection that may not be reused is closed at the end of the transfer, with QUIT.
    requestWithoutData(folderUrl(m_folder));
    curl_easy_setopt(m_transfer->easy.get(), CURLOPT_FORBID_REUSE, 1L);
    run();
    return true;
}

void QOFtp::Abort()
{
    // Does nothing when idle or once a completion is already queued, so an operation never gets
    // two completion events.
    if (!m_transfer || m_transfer->ending)
        return;
    m_loop.cancel();
    endLater(Aborted);
}

bool QOFtp::Busy() const
{
    return m_transfer != nullptr;
}

QOFtpFiles* QOFtp::Files() const
{
    return m_files.get();
}

// Clearing the login makes later operations end with NotConnected until Connect() succeeds again;
// clearing the folder makes the next session start in the login folder.
void QOFtp::Disconnect()
{
    Abort();
    m_loop.closeConnections();
    m_loggedIn = false;
    m_folder.clear();
}

bool QOFtp::begin(Operation operation)
{
    // m_transfer is the busy flag, so a second operation is refused while one runs.
    if (m_transfer)
        return false;
    auto transfer = std::make_unique<Transfer>();
    if (!transfer->easy)
        return false;
    transfer->operation = operation;
    CURL* easy = transfer->easy.get();
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // libcurl copies string options, so the temporary byte arrays from toUtf8() may end with the
    // statement.
    curl_easy_setopt(easy, CURLOPT_USERNAME, m_userName.toUtf8().constData());
    curl_easy_setopt(easy, CURLOPT_PASSWORD, m_password.toUtf8().constData());
    curl_easy_setopt(easy, CURLOPT_TRANSFERTEXT, m_transferType == Ascii ? 1L : 0L);
    // "-" selects active mode on the default address; null keeps libcurl's passive mode.
    curl_easy_setopt(easy, CURLOPT_FTPPORT, m_passive ? nullptr : "-");
    if (m_secure) {
        curl_easy_setopt(easy, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!m_caCertificates.isEmpty())
            curl_easy_setopt(easy, CURLOPT_CAINFO, QFile::encodeName(m_caCertificates).constData());
    }
    const long timeout = m_timeout;
    // With m_timeout 60, the connection, each reply and an accepted data connection (60000 ms) all
    // get 60 seconds, and fewer than 1 byte per second over 60 seconds ends the transfer with a
    // time-out, which maps to TimedOut.
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, timeout);
    curl_easy_setopt(easy, CURLOPT_SERVER_RESPONSE_TIMEOUT, timeout);
    curl_easy_setopt(easy, CURLOPT_ACCEPTTIMEOUT_MS, timeout * 1000);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, timeout);
    // The debug channel is read only for the commands and reply codes that move the session state.
    curl_easy_setopt(easy, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(easy, CURLOPT_DEBUGFUNCTION, &QOFtp::onDebug);
    curl_easy_setopt(easy, CURLOPT_DEBUGDATA, this);
    // The progress callback is called only when NOPROGRESS is off.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &QOFtp::onProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, transfer.get());
    // Counting from the start means the first progress report comes no sooner than 100 ms into the
    // transfer.
    transfer->sinceReport.start();
    m_transfer = std::move(transfer);
    return true;
}

void QOFtp::requestWithoutData(const QString& url)
{
    CURL* easy = m_transfer->easy.get();
    curl_easy_setopt(easy, CURLOPT_URL, url.toUtf8().constData());
    // With NOBODY set, no data connection is opened, but libcurl still logs in, enters the folder
    // of the URL and runs the command lists.
    curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
}

void QOFtp::requestWithData(const QString& url)
{
    CURL* easy = m_transfer->easy.get();
    curl_easy_setopt(easy, CURLOPT_URL, url.toUtf8().constData());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &QOFtp::onWrite);
    // Data goes to the Transfer, not to this object.
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, m_transfer.get());
}

bool QOFtp::runCommands(Operation operation, const QStringList& commands)
{
    if (!begin(operation))
        return false;
    for (const QString& command : commands) {
        // The first append returns the new head and later ones return that same head, so only the
        // first result is stored. When an append fails, the list built so far stays owned, and the
        // failure keeps every command from being sent.
        curl_slist* list = curl_slist_append(m_transfer->commands.get(), command.toUtf8().constData());
        if (!list) {
            m_transfer->failure = Failed;
            break;
        }
        if (!m_transfer->commands)
            m_transfer->commands.reset(list);
    }
    // Commands sent right before the (empty) transfer run in the current folder.
    requestWithoutData(folderUrl(m_folder));
    curl_easy_setopt(m_transfer->easy.get(), CURLOPT_PREQUOTE, m_transfer->commands.get());
    run();
    return true;
}

void QOFtp::run()
{
    // The checks run in this order: a missing login wins over a failure found beforehand, and the
    // loop is started only when neither applies.
    if (m_transfer->operation != Operation::Connect && !m_loggedIn)
        endLater(NotConnected);
    else if (m_transfer->failure)
        endLater(*m_transfer->failure);
    else if (!m_loop.start(m_transfer->easy.get()))
        endLater(Failed);
}

void QOFtp::endLater(Status status)
{
    m_transfer->ending = true;
    // Queued so the caller receives true from the operation call before any completion. The ending
    // flag keeps Abort() and afterActivity() from ending the operation a second time.
    QMetaObject::invokeMethod(this, [this, status] { finish(status); }, Qt::QueuedConnection);
}

void QOFtp::afterActivity()
{
    emitPendingStates();
    emitProgress();
    // A result that arrives after endLater() is ignored; the queued finish() carries the status.
    if (const std::optional<CURLcode> result = m_loop.takeResult(); result && m_transfer && !m_transfer->ending)
        finish(statusFor(*result));
}

void QOFtp::finish(Status status)
{
    if (!m_transfer)
        return;
    // This local owner keeps the Transfer readable after m_transfer is emptied, and frees the
    // handle, lists and files when finish() returns.
    const std::unique_ptr<Transfer> transfer = std::move(m_transfer);
    int endState = Ready;
    switch (transfer->operation) {
    case Operation::Connect:
        // A failed Connect() leaves the session logged out; offersMlsd comes only from this
        // operation's FEAT reply.
        m_loggedIn = status == Success;
        m_listsWithMlsd = transfer->offersMlsd;
        break;
    case Operation::SetCurrentDirectory:
        if (status == Success)
            m_folder = transfer->folder;
        break;
    case Operation::EnumFiles:
        if (status == Success) {
            m_files = std::make_unique<QOFtpFiles>(m_listsWithMlsd
                                                       ? parseMlsdListing(transfer->listing)
                                                       : parseListListing(transfer->listing, QDateTime::currentDateTime()));
            endState = DirectoryRetrieved;
        }
        break;
    case Operation::UploadFile:
        if (status == Success)
            endState = UploadComplete;
        break;
    case Operation::DownloadFile:
        // A failed commit turns Success into LocalFileError, and the uncommitted file is discarded
        // with the Transfer.
        if (status == Success && !transfer->target->commit())
            status = LocalFileError;
        if (status == Success)
            endState = DownloadComplete;
        break;
    case Operation::QuitSession:
        // The session counts as logged out whatever the status.
        m_loggedIn = false;
        endState = ControlConnectionClosed;
        break;
    case Operation::RenameFile:
    case Operation::DeleteFile:
        break;
    }

    // Events go out with the object idle (m_transfer is empty now), so that a handler may start
    // the next operation.
    const QPointer<QOFtp> alive(this);
    emitPendingStates();
    // Sends the exact total when the last throttled report lagged behind: for example, with 900
    // bytes reported and 1000 transferred, 1000 is sent here.
    if (alive && status == Success && transfer->bytes != transfer->reportedBytes)
        emit OnDataTransferProgress(transfer->bytes);
    if (alive)
        noteState(endState);
    if (alive)
        emitPendingStates();
    // Each emit may run a handler that deletes this object, so every step checks the pointer
    // first.
    if (!alive)
        return;
    switch (transfer->operation) {
    case Operation::Connect: emit OnConnect(status); break;
    case Operation::SetCurrentDirectory: emit OnSetCurrentDirectory(status); break;
    case Operation::EnumFiles: emit OnEnumFiles(status); break;
    case Operation::UploadFile: emit OnUploadFile(status); break;
    case Operation::DownloadFile: emit OnDownloadFile(status); break;
    case Operation::RenameFile: emit OnRenameFile(status); break;
    case Operation::DeleteFile: emit OnDeleteFile(status); break;
    case Operation::QuitSession: emit OnQuitSession(status); break;
    }
}

void QOFtp::noteState(int state)
{
    // Compares with the last queued state, or else the last emitted one, so repeats collapse: with
    // Ready emitted, noting Connecting, Connected, Connected queues [2, 3].
    const int last = m_pendingStates.empty() ? m_lastState : m_pendingStates.back();
    if (state >= 0 && state != last)
        m_pendingStates.push_back(state);
}

void QOFtp::emitPendingStates()
{
    const QPointer<QOFtp> alive(this);
    // The queue is emptied before emitting, so states noted by a handler go to a fresh queue and
    // not to the vector being walked.
    for (int state : std::exchange(m_pendingStates, {})) {
        if (!alive)
            return;
        // Set before the emit, so noteState called from a handler compares against this state.
        m_lastState = state;
        emit OnStateChange(state);
    }
}

void QOFtp::emitProgress()
{
    // Only file transfers get throttled progress; listings are skipped here.
    if (!m_transfer || !(m_transfer->source || m_transfer->target))
        return;
    // At most one report per 100 ms, and none when the count has not moved since the last report.
    if (m_transfer->bytes == m_transfer->reportedBytes || m_transfer->sinceReport.elapsed() < progressIntervalMs)
        return;
    m_transfer->reportedBytes = m_transfer->bytes;
    m_transfer->sinceReport.restart();
    emit OnDataTransferProgress(m_transfer->bytes);
}

QOFtp::Status QOFtp::statusFor(int curlCode) const
{
    // These flags come first because libcurl reports aborts by the callbacks as other codes: an
    // oversized listing returns 0 from onWrite and becomes CURLE_WRITE_ERROR, which would
    // otherwise map to LocalFileError.
    if (m_transfer->localFileFailed)
        return LocalFileError;
    if (m_transfer->listingTooLong)
        return ListingTooLong;
    switch (curlCode) {
    case CURLE_OK:
        return Success;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
        return ConnectFailed;
    case CURLE_LOGIN_DENIED:
        return LoginRefused;
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case CURLE_REMOTE_DISK_FULL:
    case CURLE_REMOTE_FILE_EXISTS:
    case CURLE_QUOTE_ERROR:
    case CURLE_UPLOAD_FAILED:
    case CURLE_FTP_COULDNT_RETR_FILE:
        return RemoteRefused;
    case CURLE_OPERATION_TIMEDOUT:
        return TimedOut;
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
        return SecureChannelFailed;
    case CURLE_WRITE_ERROR:
    case CURLE_READ_ERROR:
        return LocalFileError;
    default:
        return Failed;
    }
}

QString QOFtp::folderUrl(const QStringList& folder) const
{
    QString url = m_serverUrl;
    // An empty first segment becomes "%2F/", which libcurl treats as the root; other segments are
    // percent-encoded. So {"", "pub", "my dir"} gives the server URL followed by
    // "%2F/pub/my%20dir/", and {} gives the server URL itself.
    for (const QString& segment : folder)
        url += segment.isEmpty() ? QStringLiteral("%2F/") : QString::fromLatin1(QUrl::toPercentEncoding(segment)) + u'/';
    return url;
}

int QOFtp::onDebug(CURL*, curl_infotype type, char* data, size_t size, void* client)
{
    // Only the verb of a command is looked at: the rest of a line may be a password.
    const QByteArrayView line(data, static_cast<qsizetype>(size));
    auto* ftp = static_cast<QOFtp*>(client);
    // Outgoing lines are commands. Only the leading capitals are kept, so "PASS ..." yields just
    // "PASS", which maps to -1.
    if (type == CURLINFO_HEADER_OUT) {
        qsizetype end = 0;
        while (end < line.size() && line[end] >= 'A' && line[end] <= 'Z')
            ++end;
        ftp->noteState(stateForCommand(line.first(end)));
    } else if (type == CURLINFO_HEADER_IN && line.size() >= 3) {
        ftp->noteState(stateForReply(line.first(3)));
        // A feature line of the FEAT reply: " MLST type*;size*;modify*;".
        if (ftp->m_transfer && ftp->m_transfer->operation == Operation::Connect && line.size() >= 5
            && line.first(5).toByteArray().toUpper() == " MLST")
            ftp->m_transfer->offersMlsd = true;
    }
    return 0;
}

int QOFtp::onProgress(void* client, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded)
{
    auto* transfer = static_cast<Transfer*>(client);
    // Returning nonzero stops the transfer; statusFor then reports ListingTooLong because the flag
    // is checked before the curl code.
    transfer->bytes = static_cast<qint64>(transfer->source ? uploaded : downloaded);
    // A server that has started to list is held to the deadline of the whole listing; one that
    // sends nothing at all is left to the time-outs of the connection.
    if (!transfer->listing.isEmpty() && transfer->listingDeadline.hasExpired()) {
        transfer->listingTooLong = true;
        return 1;
    }
    return 0;
}

size_t QOFtp::onWrite(char* data, size_t size, size_t count, void* client)
{
    auto* transfer = static_cast<Transfer*>(client);
    const auto bytes = static_cast<qint64>(size * count);
    // Without a target, the data is a listing. Newlines are counted before appending, so a chunk
    // that crosses a bound is rejected whole: with 10 bytes left and a 16-byte chunk, returning 0
    // makes libcurl stop with a write error.
    if (!transfer->target) {
        transfer->listingLines += std::count(data, data + bytes, '\n');
        if (transfer->listing.size() + bytes > maxListingBytes || transfer->listingLines > maxListingLines) {
            transfer->listingTooLong = true;
            return 0;
        }
        transfer->listing.append(data, bytes);
        return size * count;
    }
    // A short write of the local file stops the transfer and is reported as LocalFileError.
    if (transfer->target->write(data, bytes) != bytes) {
        transfer->localFileFailed = true;
        return 0;
    }
    return size * count;
}

size_t QOFtp::onRead(char* buffer, size_t size, size_t count, void* client)
{
    auto* transfer = static_cast<Transfer*>(client);
    // A return of 0 at the end of the file ends the upload; a read error aborts the transfer and
    // is reported as LocalFileError.
    const qint64 read = transfer->source->read(buffer, static_cast<qint64>(size * count));
    if (read < 0) {
        transfer->localFileFailed = true;
        return CURL_READFUNC_ABORT;
    }
    return static_cast<size_t>(read);
}
