/*
 * Support-service helpers: names of request codes and their package files on the server, status
 * and progress texts for transfers, and the server settings read from the registry. The settings
 * configure a QOFtp client. On the local side, Supporto opens the support database for its
 * lifetime when it was not already open. Messages are added to its ServizioAssistenza table and a
 * request's state is stamped on all its rows. The program's codes are gathered to filter a server
 * listing down to the replies that belong to them.
 */
#include "maintenance/assistenza.h"

#include "core/database.h"
#include "core/messaggio.h"
#include "core/sistema.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/ftp/qoftp.h"
#include "platform/settings/registry.h"

#include <QLocale>
#include <QtNumeric>

#include <algorithm>

#include <array>
#include <cmath>
#include <limits>

namespace manutenzione::assistenza {
namespace {

// The program's registry key, under which LeggiImpostazioni reads the support settings.
const QString kChiaveProgramma = QStringLiteral("Software/Tavolent/Pelvora");

// Gives the Italian thousands separator and decimal comma in the progress texts.
QLocale Italiano()
{
    return QLocale(QLocale::Italian, QLocale::Italy);
}

} // namespace

// Day as yyyyMMdd, then hundredths of a second since midnight. A moment 1.234 s after midnight
// gives 1234 / 10 = 123, so the code ends in "-123".
QString CodiceRichiesta(const QDateTime& momento)
{
    return momento.date().toString(QStringLiteral("yyyyMMdd")) + u'-'
        + QString::number(momento.time().msecsSinceStartOfDay() / 10);
}

// Works like NomePacchetto in reverse, after upper-casing, so it matches regardless of case and
// returns upper case. With kProgramma "P", "p-abc.qob" becomes "ABC".
QString CodiceFileServer(const QString& nome)
{
    QString codice = nome.toUpper();
    codice.remove(kProgramma.toUpper() + u'-');
    codice.remove(QStringLiteral(".QOB"));
    return codice;
}

QString NomePacchetto(const QString& cCodice)
{
    return kProgramma + u'-' + cCodice + QStringLiteral(".QOB");
}

QString NomeTemporaneo(const QString& cCodice)
{
    return u'_' + kProgramma + u'-' + cCodice + QStringLiteral(".TMP");
}

// Indexes the 19 status texts by state number; a state outside 0 to 18 gives an empty text.
QString TestoStato(int nStato)
{
    static const std::array<const char*, 19> testi = {"Ready", "The control connection is closed",
        "Connecting to the server...", "Connected", "Authentication in progress...",
        "User has been logged in successfully", "Changing current directory...", "Deleting file...",
        "Removing directory...", "Creating directory...", "Renaming file...", "Establishing data connection...",
        "Data connection established", "Retrieving directory info...", "Directory info retrieved",
        "Download in progress...", "Download complete", "Upload in progress...", "Upload complete"};
    if (nStato < 0 || nStato >= int(testi.size()))
        return {};
    return QString::fromLatin1(testi[std::size_t(nStato)]);
}

// Saturating sum: on overflow the result stays at the qint64 maximum instead of wrapping.
qint64 SommaByte(qint64 a, qint64 b)
{
    qint64 somma = 0;
    return qAddOverflow(a, b, &somma) ? std::numeric_limits<qint64>::max() : somma;
}

QString TestoAvanzamento(qint64 conteggio, qint64 massimo, double trascorsi)
{
    const QLocale locale = Italiano();
    conteggio = std::clamp<qint64>(conteggio, 0, std::max<qint64>(massimo, 0));
    const QString rimanenti = locale.toString(std::llround(double(massimo - conteggio) / 1024.0)) + QStringLiteral(" Kb");
    // With no elapsed time or no known size only the remaining Kb are shown.
    if (trascorsi <= 0 || massimo <= 0)
        return rimanenti;
    // conteggio * 100 would overflow near the top of the range, where a double is exact enough.
    const qint64 percento = conteggio <= std::numeric_limits<qint64>::max() / 100
        ? conteggio * 100 / massimo
        : qint64(double(conteggio) / double(massimo) * 100.0);
    QString testo = QString::number(percento) + QStringLiteral("% (")
        + locale.toString(double(conteggio) / trascorsi / 1024.0, 'f', 1) + QStringLiteral(" Kb/Sec) ") + rimanenti;
    // The time estimate appears only after 5 seconds and while the transfer is partly done.
    if (trascorsi > 5 && conteggio > 0 && conteggio < massimo) {
        const qint64 secondi = std::llround(trascorsi * double(massimo) / double(conteggio) - trascorsi);
        if (secondi > 0) {
            testo += QStringLiteral(", ");
            // Minutes appear only when there is at least one, and seconds only when not a whole
            // minute. For example, 120 gives "2 min ".
            if (secondi / 60 > 0)
                testo += QString::number(secondi / 60) + QStringLiteral(" min ");
            if (secondi % 60 != 0)
                testo += QString::number(secondi % 60) + QStringLiteral(" sec");
        }
    }
    return testo;
}

// Each QOFtp failure state gets its own sentence; any other state gets the generic communication
// error.
QString TestoEsito(int nStato)
{
    switch (nStato) {
    case QOFtp::ConnectFailed:
        return QStringLiteral("il server del Servizio Assistenza non è raggiungibile.");
    case QOFtp::LoginRefused:
        return QStringLiteral("il server del Servizio Assistenza ha rifiutato l'accesso.");
    case QOFtp::TimedOut:
        return QStringLiteral("il server del Servizio Assistenza ha smesso di rispondere.");
    case QOFtp::RemoteRefused:
        return QStringLiteral("il server del Servizio Assistenza ha rifiutato l'operazione.");
    case QOFtp::SecureChannelFailed:
        return QStringLiteral("impossibile stabilire una connessione protetta con il server del Servizio Assistenza.");
    case QOFtp::LocalFileError:
        return QStringLiteral("impossibile leggere o scrivere il file su questo computer.");
    case QOFtp::Aborted:
        return QStringLiteral("operazione interrotta.");
    case QOFtp::ListingTooLong:
        return QStringLiteral("il server del Servizio Assistenza ha mandato un elenco di file troppo lungo o troppo lento.");
    default:
        return QStringLiteral("errore di comunicazione con il server del Servizio Assistenza.");
    }
}

// Server, user, password and folder are decrypted with ChiaveTrasforma and CifreTrasforma from the
// same key; server and folder are trimmed, the credentials are not. FTPS is on only for exactly
// "1". The timeout replaces the default only when it is a positive integer.
Impostazioni LeggiImpostazioni()
{
    const QORegistry chiave(kChiaveProgramma);
    const QString chiaveTrasforma = chiave.Valore(QStringLiteral("ChiaveTrasforma"));
    const QString cifre = chiave.Valore(QStringLiteral("CifreTrasforma"));
    const auto decifra = [&](const char* nome) {
        return qoSistema::Decifra(chiave.Valore(QString::fromLatin1(nome)), chiaveTrasforma, cifre);
    };
    Impostazioni impostazioni;
    impostazioni.server = decifra("ServerAssistenza").trimmed();
    impostazioni.utente = decifra("UtenteAssistenza");
    impostazioni.password = decifra("PasswordAssistenza");
    impostazioni.cartella = decifra("CartellaAssistenza").trimmed();
    impostazioni.ftps = chiave.Valore(QStringLiteral("FtpsAssistenza")).trimmed() == QLatin1String("1");
    impostazioni.certificati = chiave.Valore(QStringLiteral("CertificatiAssistenza")).trimmed();
    bool numero = false;
    const int timeout = chiave.Valore(QStringLiteral("TimeoutAssistenza")).trimmed().toInt(&numero);
    if (numero && timeout > 0)
        impostazioni.timeout = timeout;
    return impostazioni;
}

void SegnalaServerMancante()
{
    qoSistema::Messaggio(QStringLiteral("Il Servizio Assistenza non è configurato: manca l'indirizzo del server."), 48,
        kTitolo);
}

// Transfers are always binary and passive; the other values come from the settings.
void Configura(QOFtp& ftp, const Impostazioni& impostazioni)
{
    ftp.SetServerAddress(QVariant(impostazioni.server));
    ftp.SetUserName(impostazioni.utente);
    ftp.SetPassword(impostazioni.password);
    ftp.SetTransferType(QOFtp::Binary);
    ftp.SetPassive(true);
    ftp.SetSecure(impostazioni.ftps);
    ftp.SetCaCertificates(impostazioni.certificati);
    ftp.SetTimeout(impostazioni.timeout);
}

// m_mio is true only when the database was closed before and this object's open succeeded. Only in
// that case does the destructor close it, so a database opened elsewhere stays open.
Supporto::Supporto(QString cChiave)
    : m_chiave(std::move(cChiave))
{
    m_mio = !qoGestioneTabelle::DatabaseAperto(m_chiave);
    m_aperto = qoGestioneTabelle::ApriDatabase(9, QStringLiteral("Supporto"), m_chiave);
    m_mio = m_mio && m_aperto;
}

Supporto::~Supporto()
{
    // Checks again that the database is open, since it may have been closed in the meantime.
    if (m_mio && qoGestioneTabelle::DatabaseAperto(m_chiave))
        qoGestioneTabelle::ChiudiDatabase(m_chiave);
}

db::Connection& Supporto::Connessione() const
{
    return qoGestioneTabelle::colDatabase(m_chiave);
}

// Opens a recordset with WHERE ID=0 only so it can add a row. The ID is read right after addNew,
// before update. DataUltimoMsg starts equal to the message's DataOra.
int AggiungiMessaggio(db::Connection& connessione, const Messaggio& messaggio)
{
    db::Recordset righe = db::Recordset::open(connessione, QStringLiteral("SELECT * FROM ServizioAssistenza WHERE ID=0"));
    righe.addNew();
    const int id = righe.value(QStringLiteral("ID")).toInt();
    righe.setValue(QStringLiteral("Programma"), kProgramma);
    righe.setValue(QStringLiteral("Utente"), messaggio.utente);
    righe.setValue(QStringLiteral("DataOra"), messaggio.dataOra);
    righe.setValue(QStringLiteral("Protocollo"), messaggio.protocollo);
    righe.setValue(QStringLiteral("Oggetto"), messaggio.oggetto);
    righe.setValue(QStringLiteral("Descrizione"), messaggio.descrizione);
    righe.setValue(QStringLiteral("Allegati"), messaggio.allegati);
    righe.setValue(QStringLiteral("Tipo"), messaggio.tipo);
    righe.setValue(QStringLiteral("Stato"), messaggio.stato);
    righe.setValue(QStringLiteral("DataUltimoMsg"), messaggio.dataOra);
    righe.update();
    return id;
}

// Stamps the latest DataOra of the request's messages as DataUltimoMsg on every row of that
// request, together with the new state. A code with no rows changes nothing.
void AggiornaStatoRichiesta(db::Connection& connessione, const QString& cCodice, const QString& cStato)
{
    db::Recordset ultimo = db::Recordset::open(connessione,
        QStringLiteral("SELECT TOP 1 DataOra FROM ServizioAssistenza WHERE Protocollo=? ORDER BY DataOra DESC"),
        {cCodice});
    if (ultimo.isEOF())
        return;
    connessione.execute(QStringLiteral("UPDATE ServizioAssistenza SET DataUltimoMsg=?, Stato=? WHERE Protocollo=?"),
        {ultimo.value(QStringLiteral("DataOra")), cStato, cCodice});
}

// Codes are upper-cased so they compare equal to the output of CodiceFileServer.
QSet<QString> CodiciProgramma(db::Connection& connessione)
{
    QSet<QString> codici;
    db::Recordset righe = db::Recordset::open(connessione,
        QStringLiteral("SELECT Protocollo FROM ServizioAssistenza WHERE Programma=?"), {kProgramma});
    for (; !righe.isEOF(); righe.moveNext())
        codici.insert(righe.value(QStringLiteral("Protocollo")).toString().toUpper());
    return codici;
}

// Keeps the listing entries (numbered from 1) whose file code belongs to this program and returns
// their saturated total size. A null listing gives 0 and is left untouched.
qint64 FiltraRisposte(QOFtpFiles* elenco, const QSet<QString>& codici)
{
    if (!elenco)
        return 0;
    // The replies are gathered into a new list: dropping the others one by one from a long
    // listing would move the rest of it at every step.
    std::vector<QOFtpFile> risposte;
    qint64 totale = 0;
    for (int i = 1; i <= elenco->Count(); ++i) {
        const QOFtpFile& voce = elenco->Item(i);
        if (codici.contains(CodiceFileServer(voce.Name()))) {
            totale = SommaByte(totale, voce.Size());
            risposte.push_back(voce);
        }
    }
    *elenco = QOFtpFiles(std::move(risposte));
    return totale;
}

} // namespace manutenzione::assistenza

namespace qoGestioneStringheProgrammi {

// Agrees noun and pronoun with the count: 1 gives "1 nuovo messaggio ... riceverlo adesso?" and 3
// gives "3 nuovi messaggi ... riceverli adesso?".
QString TestoNuoviMessaggi(int n)
{
    return QString::number(n) + (n == 1 ? QStringLiteral(" nuovo messaggio") : QStringLiteral(" nuovi messaggi"))
        + QStringLiteral(" dal Servizio Assistenza.\r\nClicca su Sì (e poi su Messaggi in arrivo) per riceverl")
        + (n == 1 ? u'o' : u'i') + QStringLiteral(" adesso?");
}

} // namespace qoGestioneStringheProgrammi
