#pragma once

#include "platform/ftp/curl_transfer_loop.h"
#include "platform/ftp/qoftp_files.h"

#include <QObject>
#include <QStringList>
#include <QVariant>

#include <memory>

// FTP client of the support service: one object per session, asynchronous operations on the
// thread that owns it (the user-interface thread), events raised there while it processes events.
//
// An operation call returns true when the operation has started: it then ends with exactly one
// completion event, whether it succeeds, fails, times out or is broken off by Abort(), and Busy()
// is true from the call until that event. A call returns false, and no event follows, when the
// client refuses it: an operation already under way, no usable server address, or a file name
// that is not a plain name of the current folder (letters, digits, ".", "_", "-").
//
// Operations other than Connect() that are started before a successful Connect(), or after
// QuitSession(), end with Status::NotConnected. After a failure or an abort the next operation
// opens a new connection by itself and goes back to the current folder.
//
// The settings are read when an operation starts. Credentials are never logged or shown.
class QOFtp : public QObject
{
    Q_OBJECT

public:
    // AsyncResultStatus of the completion events.
    enum Status {
        Success = 0,
        Failed = 1,            // any other failure reported by the server or the connection
        ConnectFailed = 2,     // the server cannot be reached
        LoginRefused = 3,
        NotConnected = 4,
        RemoteRefused = 5,     // the server refused the folder, the file or the command
        TimedOut = 6,          // no answer or no data within Timeout()
        Aborted = 7,
        LocalFileError = 8,    // the local file cannot be read, created or written
        SecureChannelFailed = 9, // TLS refused, or the certificate is not trusted
        ListingTooLong = 10,   // a listing beyond the bounds of EnumFiles()
    };
    Q_ENUM(Status)

    // SessionState of OnStateChange (the numbers the support window shows as texts).
    enum State {
        Ready = 0,
        ControlConnectionClosed = 1,
        Connecting = 2,
        Connected = 3,
        Authenticating = 4,
        LoggedIn = 5,
        ChangingDirectory = 6,
        DeletingFile = 7,
        RenamingFile = 10,
        OpeningDataConnection = 11,
        DataConnectionOpen = 12,
        RetrievingDirectory = 13,
        DirectoryRetrieved = 14,
        Downloading = 15,
        DownloadComplete = 16,
        Uploading = 17,
        UploadComplete = 18,
    };
    Q_ENUM(State)

    enum TransferType { Ascii = 0, Binary = 1 };

    explicit QOFtp(QObject* parent = nullptr);
    ~QOFtp() override;

    // "host" or "host:port" (IPv6 as "[address]:port"); port 21 when none is given.
    void SetServerAddress(const QVariant& address);
    void SetUserName(const QString& userName);
    void SetPassword(const QString& password);
    // Binary (1, the default) leaves the bytes of a file unchanged; Ascii (0) converts line ends.
    void SetTransferType(int transferType);
    // Passive (true, the default): the client opens the data connections.
    void SetPassive(bool passive);
    // Explicit TLS (AUTH TLS) on the control and data connections, with the server certificate
    // verified against the system's authorities or SetCaCertificates(). Plain FTP otherwise.
    void SetSecure(bool secure);
    // A PEM file of trusted authorities that replaces the system's list; empty for the system's.
    void SetCaCertificates(const QString& pemFile);
    // Seconds an operation may wait for the connection, an answer or the next data (default 60).
    void SetTimeout(int seconds);

    [[nodiscard]] bool Connect();
    // An absolute path ("/a/b") or a path below the current folder; "." and ".." are understood.
    [[nodiscard]] bool SetCurrentDirectory(const QString& path);
    // Lists the current folder into Files(): with MLSD where the server offers it, else with LIST
    // (Unix or DOS form). A listing may hold up to 4 MiB and 50,000 lines and must have arrived
    // whole within Timeout() of the call; the client stops receiving as soon as it passes one of
    // these bounds, and the operation ends with Status::ListingTooLong.
    [[nodiscard]] bool EnumFiles();
    // Append: add to the end of the server file instead of replacing it.
    [[nodiscard]] bool UploadFile(const QString& localPath, const QString& remoteName, bool append);
    // The local file is replaced only once the whole file has arrived; without `overwrite` an
    // existing local file makes the download fail.
    [[nodiscard]] bool DownloadFile(const QString& remoteName, const QString& localPath, bool overwrite);
    [[nodiscard]] bool RenameFile(const QString& oldName, const QString& newName);
    [[nodiscard]] bool DeleteFile(const QString& remoteName);
    [[nodiscard]] bool QuitSession();

    // Breaks off the operation under way; it completes with Status::Aborted once the caller
    // processes events again. A transfer's connection is dropped on the way.
    void Abort();
    bool Busy() const;
    // The listing of the last successful EnumFiles(), owned by this object; null when there is none.
    QOFtpFiles* Files() const;
    // Breaks off what runs (it completes with Status::Aborted, as after Abort()) and ends the
    // connections, an idle one with QUIT; call it before the object is dropped.
    void Disconnect();

signals:
    void OnConnect(int AsyncResultStatus);
    void OnSetCurrentDirectory(int AsyncResultStatus);
    void OnEnumFiles(int AsyncResultStatus);
    void OnUploadFile(int AsyncResultStatus);
    void OnDownloadFile(int AsyncResultStatus);
    void OnRenameFile(int AsyncResultStatus);
    void OnDeleteFile(int AsyncResultStatus);
    void OnQuitSession(int AsyncResultStatus);
    void OnStateChange(int SessionState);
    // The bytes of the current file transferred so far.
    void OnDataTransferProgress(qint64 lngBytesTransferred);

private:
    struct Transfer;
    enum class Operation;

    bool begin(Operation operation);
    void requestWithoutData(const QString& url);
    // Received data goes to the download's file, or else to the listing.
    void requestWithData(const QString& url);
    bool runCommands(Operation operation, const QStringList& commands);
    void run();
    void endLater(Status status);
    void finish(Status status);
    void afterActivity();
    void noteState(int state);
    void emitPendingStates();
    void emitProgress();
    Status statusFor(int curlCode) const;
    QString folderUrl(const QStringList& folder) const;

    static int onDebug(CURL* easy, curl_infotype type, char* data, size_t size, void* client);
    static int onProgress(void* client, curl_off_t downloadTotal, curl_off_t downloaded,
                          curl_off_t uploadTotal, curl_off_t uploaded);
    static size_t onWrite(char* data, size_t size, size_t count, void* client);
    static size_t onRead(char* buffer, size_t size, size_t count, void* client);

    QString m_serverUrl; // "ftp://host:port/", empty when the address is not usable
    QString m_userName;
    QString m_password;
    int m_transferType = Binary;
    bool m_passive = true;
    bool m_secure = false;
    QString m_caCertificates;
    int m_timeout = 60;

    bool m_loggedIn = false;
    bool m_listsWithMlsd = false;
    QStringList m_folder; // segments of the current folder; a leading "" marks an absolute path
    std::unique_ptr<QOFtpFiles> m_files;
    std::unique_ptr<Transfer> m_transfer;
    std::vector<int> m_pendingStates;
    int m_lastState = -1;
    platform::CurlTransferLoop m_loop;
};
