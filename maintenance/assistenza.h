#pragma once

#include <QDateTime>
#include <QSet>
#include <QString>

class QOFtp;
class QOFtpFiles;

namespace db {
class Connection;
}

// What the support service shares beyond its window: request codes, server file names, the
// connection settings, the texts of the FTP session and the rows of the table ServizioAssistenza.
namespace manutenzione::assistenza {

inline const QString kProgramma = QStringLiteral("Pelvora");
inline const QString kTitolo = QStringLiteral("Servizio Assistenza");
inline const QString kProva = QStringLiteral("PROVA");

// "yyyymmdd-" and the whole hundredths of a second since midnight of `momento`.
QString CodiceRichiesta(const QDateTime& momento);
// The request code a server file stands for: the name upper-cased, without "PELVORA-" and ".QOB".
QString CodiceFileServer(const QString& nome);
// "Pelvora-<codice>.QOB", the final name of a package, and "_Pelvora-<codice>.TMP" while it uploads.
QString NomePacchetto(const QString& cCodice);
QString NomeTemporaneo(const QString& cCodice);

// What an FTP operation that ended with `nStato` (a QOFtp::Status other than Success) ran into, in
// words for the user: never the server's address or credentials.
QString TestoEsito(int nStato);

// The text of an FTP session state (0 to 18); empty for any other number.
QString TestoStato(int nStato);

// a + b for two byte counts (neither negative), held at the largest qint64 instead of overflowing.
qint64 SommaByte(qint64 a, qint64 b);

// The transfer figures under the progress bar: the percentage of `conteggio` over `massimo`, the
// speed over `trascorsi` seconds, the Kb left and, after the first 5 seconds, the time left; in
// Italian number format. Without elapsed time or with a zero maximum only the Kb left are shown.
QString TestoAvanzamento(qint64 conteggio, qint64 massimo, double trascorsi);

// The support server as the installation sets it (group Software/Tavolent/Pelvora). Address,
// user, password and base folder are kept scrambled and read back with the key texts
// ChiaveTrasforma and CifreTrasforma. Never log or show them.
struct Impostazioni
{
    QString server;
    QString utente;
    QString password;
    QString cartella; // empty or ending with "/"
    bool ftps = false;
    QString certificati;
    int timeout = 30; // seconds
};
Impostazioni LeggiImpostazioni();
// Tells the user that the installation names no support server.
void SegnalaServerMancante();
// Gives the client the server, the credentials and the transfer settings.
void Configura(QOFtp& ftp, const Impostazioni& impostazioni);

// One row of ServizioAssistenza.
struct Messaggio
{
    QString utente;
    QDateTime dataOra;
    QString protocollo;
    QString oggetto;
    QString descrizione;
    bool allegati = false;
    QString tipo;  // "I" sent, "R" received
    QString stato; // "A" open, "C" closed
};

// The support database of the support folder, open under a connection key for the life of the
// object (a key already open is used and left open).
class Supporto
{
public:
    explicit Supporto(QString cChiave);
    ~Supporto();
    Supporto(const Supporto&) = delete;
    Supporto& operator=(const Supporto&) = delete;

    bool Aperto() const { return m_aperto; }
    // Throws db::Error when the database is not open.
    db::Connection& Connessione() const;

private:
    QString m_chiave;
    bool m_aperto = false;
    bool m_mio = false;
};

// Adds the row (DataUltimoMsg = DataOra) and gives its ID. Throws db::Error.
int AggiungiMessaggio(db::Connection& connessione, const Messaggio& messaggio);
// Every row of the code takes the state and the newest DataOra of the code as DataUltimoMsg.
// Throws db::Error.
void AggiornaStatoRichiesta(db::Connection& connessione, const QString& cCodice, const QString& cStato);
// The request codes of the program's rows, upper-cased. Throws db::Error.
QSet<QString> CodiciProgramma(db::Connection& connessione);

// Keeps in the listing only the replies to `codici` (in the server's order) and gives the bytes
// they hold, held at the largest qint64. A missing listing counts as empty.
qint64 FiltraRisposte(QOFtpFiles* elenco, const QSet<QString>& codici);

} // namespace manutenzione::assistenza

namespace qoGestioneStringheProgrammi {

// The start-up notice for `n` replies waiting on the server.
QString TestoNuoviMessaggi(int n);

} // namespace qoGestioneStringheProgrammi
