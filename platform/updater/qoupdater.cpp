/*
 * Runs one update check. Verifica reads the source and key from the registry, stops when no check
 * is due, opens the modal FinestraVerifica, and picks a Prelievo by the address scheme (FTP or a
 * local folder). controlla then fetches the remote signature first into a private temporary
 * folder; when it matches the placed one and that package verifies, nothing else is downloaded.
 * Otherwise the package follows, and colloca verifies it, waits for the user's choice, and either
 * replaces the placed files or hands them to salva for a folder the user picks. The window's
 * annullata flag is shared state: attendi starts no FTP step once it is set.
 */
#include "platform/updater/qoupdater.h"

#include "platform/dialogs/filedialogs.h"
#include "platform/ftp/qoftp.h"
#include "platform/settings/inifile.h"
#include "platform/settings/registry.h"
#include "platform/updater/coda.h"
#include "platform/updater/firma.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <functional>

namespace {

const QString kSezione = QStringLiteral("Configurazione");
const QString kFormatoData = QStringLiteral("dd/MM/yyyy");

// Assente means the source answered but refused the file; NonRaggiunta covers every other failure
// to get it.
enum class Prelevato { Ok, Assente, NonRaggiunta, Annullato };

// Copies `origine` over `destinazione` through a fresh file beside it, so that the place holds
// either the old file or the whole new one.
bool sostituisci(const QString& origine, const QString& destinazione)
{
    // A random 8-digit hex suffix gives a fresh name such as "<destinazione>.0a1b2c3d.part", since
    // QFile::copy refuses an existing target. std::rename is used because QFile::rename refuses to
    // overwrite an existing destination.
    const QString temporaneo = QStringLiteral("%1.%2.part").arg(destinazione).arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    if (QFile::copy(origine, temporaneo)
        && std::rename(QFile::encodeName(temporaneo).constData(), QFile::encodeName(destinazione).constData()) == 0)
        return true;
    // The leftover copy is removed whether the copy or the rename failed.
    QFile::remove(temporaneo);
    return false;
}

// The package at `destinazione` and its signature beside it, as "<destinazione>.sig".
bool sostituisciConFirma(const QString& pacchetto, const QString& firma, const QString& destinazione)
{
    // Short-circuit order: the signature is copied only after the package has been replaced
    // successfully.
    return sostituisci(pacchetto, destinazione) && sostituisci(firma, destinazione + QStringLiteral(".sig"));
}

// The modal window of the check, named "frmVerificaAggiornamenti". While the source is contacted it
// says so; "Annulla" (Esc, the close box) cancels the check. The box "Scarica file (aggiornamento
// manuale)" takes input from the moment the window shows; once a newer package has arrived the
// window waits for the user's choice before anything is placed (AttendiScelta).
class FinestraVerifica
{
public:
    explicit FinestraVerifica(const QString& titolo)
    {
        dialogo.setObjectName(QStringLiteral("frmVerificaAggiornamenti"));
        dialogo.setWindowTitle(titolo);
        // Keeps only the title bar and close box, so the window offers no minimize or maximize.
        dialogo.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
        dialogo.setWindowModality(Qt::ApplicationModal);
        auto* colonna = new QVBoxLayout(&dialogo);
        etcStato = new QLabel(QStringLiteral("Verifica aggiornamenti in corso..."), &dialogo);
        etcStato->setObjectName(QStringLiteral("etcStato"));
        colonna->addWidget(etcStato);
        barra = new QProgressBar(&dialogo);
        // A range of 0 to 0 makes the bar an endless busy indicator, since no progress is known.
        barra->setRange(0, 0);
        colonna->addWidget(barra);
        chkScaricaFile = new QCheckBox(QStringLiteral("Scarica file (aggiornamento manuale)"), &dialogo);
        chkScaricaFile->setObjectName(QStringLiteral("chkScaricaFile"));
        colonna->addWidget(chkScaricaFile);
        etcAttesa = new QLabel(&dialogo);
        etcAttesa->setObjectName(QStringLiteral("etcAttesa"));
        etcAttesa->setWordWrap(true);
        etcAttesa->hide();
        colonna->addWidget(etcAttesa);
        auto* pulsanti = new QHBoxLayout;
        pulsanti->addStretch();
        cmdProsegui = new QPushButton(QStringLiteral("&Prosegui"), &dialogo);
        cmdProsegui->setObjectName(QStringLiteral("cmdProsegui"));
        cmdProsegui->hide();
        auto* annulla = new QPushButton(QStringLiteral("Annulla"), &dialogo);
        annulla->setObjectName(QStringLiteral("cmdAnnulla"));
        // Enter cancels nothing: only "&Prosegui", while it is offered, is the default button.
        for (QPushButton* pulsante : {cmdProsegui, annulla}) {
            pulsante->setAutoDefault(false);
            pulsanti->addWidget(pulsante);
        }
        QObject::connect(annulla, &QPushButton::clicked, &dialogo, &QDialog::reject);
        // The "Annulla" button, Esc and the close box all end in reject(), so this single handler
        // records a cancel from any of them.
        QObject::connect(&dialogo, &QDialog::rejected, &dialogo, [this] { annullata = true; });
        colonna->addLayout(pulsanti);
        // The minimum width is about 70 average characters, enough for the status line.
        dialogo.setMinimumWidth(etcStato->fontMetrics().averageCharWidth() * 70);
        dialogo.show();
        // Lets the window paint before the caller starts work, which may block the event loop (the
        // local copy runs none).
        QCoreApplication::processEvents();
    }

    // Offers the newer package of version `versione` for up to `secondi` seconds, while the user may
    // tick the box; "&Prosegui" ends the wait early. A box ticked already needs no wait. False when
    // the user cancelled.
    bool AttendiScelta(const QString& versione, int secondi)
    {
        // No wait when already cancelled, when the box is ticked already, or when secondi is 0 or
        // less. In those cases the result is simply "not cancelled".
        if (annullata || chkScaricaFile->isChecked() || secondi <= 0)
            return !annullata;
        barra->hide();
        etcStato->setText(QStringLiteral("È disponibile la versione %1 del programma.").arg(versione));
        // restanti is shared by reference between mostra and the timer handler below.
        int restanti = secondi;
        const auto mostra = [&] {
            const QString tempo =
                restanti == 1 ? QStringLiteral("1 secondo") : QStringLiteral("%1 secondi").arg(restanti);
            etcAttesa->setText(chkScaricaFile->isChecked()
                    ? QStringLiteral("Il file di aggiornamento verrà scaricato tra %1, senza installarlo.").arg(tempo)
                    : QStringLiteral("L'aggiornamento proseguirà tra %1. Per scaricare solo il file, senza installarlo, "
                                     "barrare la casella 'Scarica file (aggiornamento manuale)'.")
                          .arg(tempo));
        };
        mostra();
        etcAttesa->show();
        cmdProsegui->show();
        cmdProsegui->setDefault(true);
        // Space ticks the box, Enter goes on.
        chkScaricaFile->setFocus();
        dialogo.adjustSize(); // room for the wrapped lines of the offer

        // The connections below use ciclo as context, so they are dropped when ciclo goes out of
        // scope and cannot fire into this finished call.
        QEventLoop ciclo;
        QTimer orologio;
        // Each tick counts down. With secondi = 15, the text shows 14 down to 1, and the 15th
        // tick, about 15 seconds in, ends the loop.
        QObject::connect(&orologio, &QTimer::timeout, &ciclo, [&] {
            if (--restanti <= 0)
                ciclo.quit();
            else
                mostra();
        });
        // Ticking or unticking the box rewrites the countdown text at once, so it always says what
        // will happen.
        QObject::connect(chkScaricaFile, &QCheckBox::toggled, &ciclo, mostra);
        QObject::connect(cmdProsegui, &QPushButton::clicked, &ciclo, &QEventLoop::quit);
        // A cancel ends the wait early; annullata has already been set by the constructor's
        // handler.
        QObject::connect(&dialogo, &QDialog::rejected, &ciclo, &QEventLoop::quit);
        orologio.start(1000);
        ciclo.exec();
        // Once the wait is over, "Prosegui" no longer acts.
        cmdProsegui->setEnabled(false);
        return !annullata;
    }

    // Public so that PrelievoFtp can connect to the dialog's rejected signal, and colloca and
    // controlla can read the box.
    QDialog dialogo;
    QCheckBox* chkScaricaFile = nullptr;
    bool annullata = false;

private:
    QLabel* etcStato = nullptr;
    QProgressBar* barra = nullptr;
    QLabel* etcAttesa = nullptr;
    QPushButton* cmdProsegui = nullptr;
};

// Fetches files of the update source into a local folder, one at a time.
class Prelievo
{
public:
    virtual ~Prelievo() = default;
    // Returns Ok only when the file now exists at destinazione, which must not exist yet.
    virtual Prelevato preleva(const QString& nome, const QString& destinazione) = 0;
};

class PrelievoLocale : public Prelievo
{
public:
    explicit PrelievoLocale(QString cartella) : m_cartella(std::move(cartella)) {}

    Prelevato preleva(const QString& nome, const QString& destinazione) override
    {
        // A missing source folder counts as an unreachable source, while a missing file inside it
        // counts as no package.
        if (!QFileInfo(m_cartella).isDir())
            return Prelevato::NonRaggiunta;
        const QString file = QDir(m_cartella).filePath(nome);
        if (!QFileInfo(file).isFile())
            return Prelevato::Assente;
        // QFile::copy fails when destinazione exists; the callers give paths inside a fresh
        // private folder.
        return QFile::copy(file, destinazione) ? Prelevato::Ok : Prelevato::NonRaggiunta;
    }

private:
    QString m_cartella;
};

class PrelievoFtp : public Prelievo
{
public:
    PrelievoFtp(const QUrl& indirizzo, const QString& chiaveProgramma, FinestraVerifica& finestra)
        // As in any FTP address, the path is below the login folder; "//folder/" names an absolute one.
        : m_cartella(indirizzo.path().mid(1)), m_finestra(finestra)
    {
        const QORegistry impostazioni(chiaveProgramma);
        // port(21) supplies 21 when the address names no port.
        m_ftp.SetServerAddress(QStringLiteral("%1:%2").arg(indirizzo.host()).arg(indirizzo.port(21)));
        m_ftp.SetUserName(impostazioni.Valore(QStringLiteral("UtenteAggiornamenti"), QStringLiteral("anonymous")));
        m_ftp.SetPassword(impostazioni.Valore(QStringLiteral("PasswordAggiornamenti")));
        bool numero = false;
        const int secondi = impostazioni.Valore(QStringLiteral("TimeoutAggiornamenti")).toInt(&numero);
        // Falls back to 20 seconds when the setting is missing, not a number, or 0 or less.
        m_ftp.SetTimeout(numero && secondi > 0 ? secondi : 20);
        m_ftp.SetTransferType(QOFtp::Binary);
        if (indirizzo.scheme() == QLatin1String("ftps")) {
            m_ftp.SetSecure(true);
            // Only "ftps" addresses switch to TLS and read the certificate setting.
            m_ftp.SetCaCertificates(impostazioni.Valore(QStringLiteral("CertificatiAggiornamenti")));
        }
        // Cancelling the window calls QOFtp::Abort on the FTP object.
        QObject::connect(&m_finestra.dialogo, &QDialog::rejected, &m_ftp, &QOFtp::Abort);
    }

    ~PrelievoFtp() override { m_ftp.Disconnect(); }

    Prelevato preleva(const QString& nome, const QString& destinazione) override
    {
        // Connecting and changing folder happen only on the first preleva; later files reuse the
        // session.
        if (!m_collegato) {
            const Prelevato collegamento = traduci(attendi(&QOFtp::OnConnect, [this] { return m_ftp.Connect(); }));
            if (collegamento != Prelevato::Ok)
                return collegamento == Prelevato::Assente ? Prelevato::NonRaggiunta : collegamento;
            if (!m_cartella.isEmpty()) {
                const Prelevato cartella = traduci(attendi(&QOFtp::OnSetCurrentDirectory, [this] { return m_ftp.SetCurrentDirectory(m_cartella); }));
                // A refused folder comes back as Assente, which controlla reports as
                // NessunPacchetto.
                if (cartella != Prelevato::Ok)
                    return cartella;
            }
            // Set only after both steps succeed, so a failed attempt is retried in full on the
            // next call.
            m_collegato = true;
        }
        return traduci(attendi(&QOFtp::OnDownloadFile, [&] { return m_ftp.DownloadFile(nome, destinazione, true); }));
    }

private:
    // Runs one asynchronous FTP step to completion. It connects the completion signal before
    // starting, then spins a local loop until that signal brings the status. When avvia() reports
    // no start, the loop is skipped and Failed is returned.
    int attendi(void (QOFtp::*completamento)(int), const std::function<bool()>& avvia)
    {
        // After a cancel, no further FTP step is started.
        if (m_finestra.annullata)
            return QOFtp::Aborted;
        QEventLoop ciclo;
        int stato = QOFtp::Failed;
        const auto collegamento = QObject::connect(&m_ftp, completamento, &ciclo, [&](int s) {
            stato = s;
            ciclo.quit();
        });
        if (avvia())
            ciclo.exec();
        // Dropped explicitly so the next step's connection to the same signal is the only one
        // live.
        QObject::disconnect(collegamento);
        return stato;
    }

    static Prelevato traduci(int stato)
    {
        switch (stato) {
        case QOFtp::Success: return Prelevato::Ok;
        case QOFtp::RemoteRefused: return Prelevato::Assente;
        case QOFtp::Aborted: return Prelevato::Annullato;
        // Every other status, Failed included, counts as an unreachable source.
        default: return Prelevato::NonRaggiunta;
        }
    }

    QOFtp m_ftp;
    QString m_cartella;
    FinestraVerifica& m_finestra;
    bool m_collegato = false;
};

using Risultato = QOUpdater::Risultato;

// Saves a newer package and its signature as "<NomeProgramma>.MSI(.sig)" in a folder the user
// chooses; `scaricato` gets the package's path.
Risultato salva(const QOUpdater& updater, const QString& pacchetto, const QString& firma, FinestraVerifica& finestra,
                QString& scaricato)
{
    QString cartella = QOFolderBrowser{&finestra.dialogo, QString(),
                                       QStringLiteral("Selezionare la cartella in cui scaricare l'aggiornamento")}
                           .Sfoglia();
    // An empty path means the user closed the folder browser without choosing.
    if (cartella.isEmpty())
        return Risultato::Annullato;
    if (!cartella.endsWith(u'/'))
        cartella += u'/';
    // Saved under the program's name, as in the update folder, not under the product code the
    // source uses.
    const QString salvato = cartella + updater.NomeProgramma + QStringLiteral(".MSI");
    if (!sostituisciConFirma(pacchetto, firma, salvato))
        return Risultato::NonScritto;
    scaricato = salvato;
    return Risultato::Scaricato;
}

// Puts a verified newer package, with its signature, into the update folder once the user has had
// the time to choose; with the box ticked it goes into a folder the user chooses instead.
Risultato colloca(const QOUpdater& updater, const QString& pacchetto, const QString& firma, const QString& collocato,
                  FinestraVerifica& finestra, QString& scaricato)
{
    // Order matters: signature, then version, then the user's wait. Only a verified, newer package
    // is ever offered.
    if (!aggiornamento::PacchettoFirmato(pacchetto, firma, aggiornamento::ChiaveAggiornamenti(updater.NomeProgramma)))
        return Risultato::FirmaNonValida;
    if (!aggiornamento::PacchettoPiuRecente(pacchetto, updater.VersioneProgramma))
        return Risultato::NonPiuRecente;
    if (!finestra.AttendiScelta(aggiornamento::VersionePacchetto(pacchetto), updater.SecondiScelta))
        return Risultato::Annullato;
    // The box is read after the wait, because the user may tick it during the countdown.
    if (finestra.chkScaricaFile->isChecked())
        return salva(updater, pacchetto, firma, finestra, scaricato);
    return sostituisciConFirma(pacchetto, firma, collocato) ? Risultato::Collocato : Risultato::NonScritto;
}

Risultato controlla(const QOUpdater& updater, Prelievo& prelievo, const QString& cartellaPrivata,
                    FinestraVerifica& finestra, QString& scaricato)
{
    // For example, product code "X" with Beta set asks for "X-BETA.MSI" and "X-BETA.MSI.sig".
    const QString nomeRemoto = updater.CodiceProdotto + (updater.Beta ? QStringLiteral("-BETA.MSI") : QStringLiteral(".MSI"));
    // CartellaAggiornamenti ends with "/", so plain concatenation gives the placed path.
    const QString collocato = updater.CartellaAggiornamenti + updater.NomeProgramma + QStringLiteral(".MSI");
    const QString firma = cartellaPrivata + QStringLiteral("/pacchetto.sig");
    const QString pacchetto = cartellaPrivata + QStringLiteral("/pacchetto");

    // Maps a failed fetch to the check's outcome. Absent means no package; any failure other than
    // a cancel means the source was not reached.
    const auto risultato = [](Prelevato p) {
        switch (p) {
        case Prelevato::Assente: return Risultato::NessunPacchetto;
        case Prelevato::Annullato: return Risultato::Annullato;
        default: return Risultato::OrigineNonRaggiunta;
        }
    };
    // Only the small signature file is fetched first; the package follows only when it differs
    // from the placed one.
    if (const Prelevato p = prelievo.preleva(nomeRemoto + QStringLiteral(".sig"), firma); p != Prelevato::Ok)
        return risultato(p);
    const QString chiave = aggiornamento::ChiaveAggiornamenti(updater.NomeProgramma);
    // Both the texts must match and the placed package must still verify. A damaged or replaced
    // placed package is therefore downloaded again.
    if (aggiornamento::LeggiFirma(firma) == aggiornamento::LeggiFirma(collocato + QStringLiteral(".sig"))
        && aggiornamento::PacchettoFirmato(collocato, collocato + QStringLiteral(".sig"), chiave)) {
        // Offered when it arrived; a box ticked meanwhile still saves it rather than let it be installed.
        if (finestra.chkScaricaFile->isChecked()
            && aggiornamento::PacchettoPiuRecente(collocato, updater.VersioneProgramma))
            return salva(updater, collocato, collocato + QStringLiteral(".sig"), finestra, scaricato);
        // The placed package stays as it is, and no download or copy is made.
        return Risultato::GiaCollocato;
    }
    // Reached only when the signatures differ or the placed package fails to verify.
    if (const Prelevato p = prelievo.preleva(nomeRemoto, pacchetto); p != Prelevato::Ok)
        return risultato(p);
    return colloca(updater, pacchetto, firma, collocato, finestra, scaricato);
}

} // namespace

// A check is due when UltimaVerifica is missing or unreadable, or lies at least FrequenzaVerifica
// days before Oggi.
bool QOUpdater::dovuta() const
{
    const QOIniFile ini(CartellaAggiornamenti + QStringLiteral("UPDATE.INI"));
    bool numero = false;
    int frequenza = ini.Valore(kSezione, QStringLiteral("FrequenzaVerifica")).toInt(&numero);
    // A missing, non-numeric or negative frequency becomes 1; 0 makes every call due.
    if (!numero || frequenza < 0)
        frequenza = 1;
    const QDate ultima = QDate::fromString(ini.Valore(kSezione, QStringLiteral("UltimaVerifica")), kFormatoData);
    // For example, a last check yesterday gives daysTo 1: with frequency 1 the check is due, with
    // 2 it is not. A date after Oggi gives a negative count, so the check is not due.
    return !ultima.isValid() || ultima.daysTo(Oggi) >= frequenza;
}

void QOUpdater::Verifica()
{
    const QString chiaveProgramma = QStringLiteral("Software\\Tavolent\\") + NomeProgramma;
    const QString origine = QORegistry(chiaveProgramma).Valore(QStringLiteral("OrigineAggiornamenti")).trimmed();
    // A missing source is reported before a missing key.
    if (origine.isEmpty() || aggiornamento::ChiaveAggiornamenti(NomeProgramma).isEmpty()) {
        m_esito = origine.isEmpty() ? Risultato::NessunaOrigine : Risultato::NessunaChiave;
        return;
    }
    if (!dovuta()) {
        m_esito = Risultato::NonDovuta;
        return;
    }
    // The private folder and everything downloaded into it are removed when Verifica returns.
    QTemporaryDir cartellaPrivata;
    if (!cartellaPrivata.isValid() || !QDir().mkpath(CartellaAggiornamenti)) {
        m_esito = Risultato::NonScritto;
        return;
    }

    // Cleared so that a path from an earlier run is not reported after a different outcome.
    m_fileScaricato.clear();
    // The window shows here, before the source is contacted, and closes when Verifica returns.
    FinestraVerifica finestra(NomeProgramma);

    const QUrl indirizzo(origine);
    if (indirizzo.scheme() == QLatin1String("ftp") || indirizzo.scheme() == QLatin1String("ftps")) {
        PrelievoFtp prelievo(indirizzo, chiaveProgramma, finestra);
        m_esito = controlla(*this, prelievo, cartellaPrivata.path(), finestra, m_fileScaricato);
    } else {
        // A "file:" URL becomes a local path; any other text is taken as a folder path as written.
        PrelievoLocale prelievo(indirizzo.isLocalFile() ? indirizzo.toLocalFile() : origine);
        m_esito = controlla(*this, prelievo, cartellaPrivata.path(), finestra, m_fileScaricato);
    }

    // The date is not stamped after an unreachable source, a cancel or a write failure, so the
    // next run tries again.
    if (m_esito != Risultato::OrigineNonRaggiunta && m_esito != Risultato::Annullato && m_esito != Risultato::NonScritto)
        QOIniFile(CartellaAggiornamenti + QStringLiteral("UPDATE.INI")).ScriviValore(kSezione, QStringLiteral("UltimaVerifica"), Oggi.toString(kFormatoData));
}

