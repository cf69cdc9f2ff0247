/*
 * Deletes the archive in line once the user types its administrator password. SchedaAzzera
 * remembers the code in line. SchedaValidate accepts the confirmation only if that archive is
 * still in line and the password matches the stored one. SchedaConferma closes the archive, runs
 * Elimina, and leaves no archive in line whatever the outcome. Elimina takes an exclusive use lock
 * on the folder, moves the folder aside as "<code>.BAK" and deletes its catalogue row, renaming
 * back on failure. ImpostaRinomina can replace the rename function; otherwise renameat2 is used.
 */
#include "shell/frmelimina.h"

#include "core/database.h"
#include "core/filedatabase.h"
#include "core/messaggio.h"
#include "core/percorsi.h"
#include "core/stringhe.h"
#include "core/tabelle.h"
#include "framework/finestrafissa.h"
#include "framework/sqlelenco.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/files/bloccouso.h"
#include "shell/dittainlinea.h"
#include "shell/passwordarchivio.h"
#include "shell/schedaarchivio.h"

#include <QCoreApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sys/stat.h>

namespace {

// With 10 tries and a 300 ms pause between them, a folder still held after about 2.7 seconds of
// waiting (9 pauses) makes the deletion fail.
constexpr int kTentativi = 10;
constexpr qint64 kPausaTentativiMs = 300;

bool RinominaReale(const QString& da, const QString& a, QString& errore)
{
    const QByteArray origine = QFile::encodeName(da);
    const QByteArray destinazione = QFile::encodeName(a);
    // RENAME_NOREPLACE makes the rename fail instead of overwriting an existing destination;
    // errno's number and text become the reason.
    if (::renameat2(AT_FDCWD, origine.constData(), AT_FDCWD, destinazione.constData(), RENAME_NOREPLACE) == 0)
        return true;
    errore = QString::number(errno) + QLatin1Char(' ') + QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

frmElimina::Rinomina& rinomina()
{
    // Empty until ImpostaRinomina installs a function; the one function is shared by every
    // frmElimina.
    static frmElimina::Rinomina funzione;
    return funzione;
}

bool Rinomina(const QString& da, const QString& a, QString& errore)
{
    // An installed function replaces the system call for every rename in this file, the renames
    // back included.
    return rinomina() ? rinomina()(da, a, errore) : RinominaReale(da, a, errore);
}

// A name exists, whatever it is (a link included, which is never followed).
bool Esiste(const QString& percorso)
{
    struct stat informazioni {};
    return ::lstat(QFile::encodeName(percorso).constData(), &informazioni) == 0;
}

// The archive folder renamed to "<code>.BAK": tried again while it keeps its name (another window
// or workstation may still hold one of its files), for a bounded time.
bool RinominaConAttesa(const QString& da, const QString& a, QString& errore)
{
    fileDatabase::Orologio& orologio = fileDatabase::OrologioCorrente();
    // Each round renames, and on failure waits 300 ms on the current clock's pause loop before
    // trying again; after the tenth failure, errore holds the last attempt's reason.
    for (int tentativo = 1;; ++tentativo) {
        if (Rinomina(da, a, errore))
            return true;
        if (tentativo == kTentativi)
            return false;
        const qint64 inizio = orologio.millisecondi();
        while (orologio.millisecondi() - inizio < kPausaTentativiMs)
            orologio.pausa();
    }
}

// The stored administrator password of archive `cCodice`, read on its open connection.
QVariant PasswordGestore(const QString& cCodice)
{
    qoGestioneTabelle::GuardiaTabella tabella(QStringLiteral("rsPwd"));
    // No open connection, an unreadable table, no row for the code, or a stored password of blanks
    // only all give a null value.
    if (!qoGestioneTabelle::DatabaseAperto(mDittaInLinea::kConnessione) ||
        !qoGestioneTabelle::ApriTabella(mDittaInLinea::kConnessione,
                                        QStringLiteral("SELECT PwdGestore FROM Configurazione WHERE Sigla=") +
                                            sqlElenco::Letterale(cCodice),
                                        tabella.alias()))
        return {};
    db::Recordset& rs = qoGestioneTabelle::colTabelle(tabella.alias());
    if (rs.isEOF())
        return {};
    const QString password = qoGestioneStringhe::TagliaSpazi(rs.value(QStringLiteral("PwdGestore")).toString());
    return password.isEmpty() ? QVariant() : QVariant(password);
}

// Moves the archive folder aside as "<code>.BAK" and deletes its catalogue row; on any failure
// puts every name back. The reason of a failure, for the message, in `errore`.
bool Elimina(const QString& codice, QString& errore)
{
    const QString f4 = qoSistema::Percorso(4);
    const QString cartella = f4 + codice;
    const QString bak = cartella + QStringLiteral(".BAK");
    BloccoUso esclusivo;
    // The lock is taken on the folder path with a trailing "/"; if another holder has it, the
    // deletion fails before any name changes.
    if (!esclusivo.Prendi(cartella + QLatin1Char('/'), BloccoUso::Modo::Esclusivo)) {
        errore = QStringLiteral("Archivio in uso su un'altra postazione");
        return false;
    }
    // An older "<code>.BAK" goes aside under a name that the catalogue rebuild skips, and away
    // only once the deletion has succeeded.
    std::optional<QString> accantonata;
    if (Esiste(bak)) {
        // Example: with code ABC, when "ABC.BAK" and ".ABC.BAK-1" exist, the older backup becomes
        // ".ABC.BAK-2".
        int n = 1;
        while (Esiste(f4 + QStringLiteral(".%1.BAK-%2").arg(codice).arg(n)))
            ++n;
        accantonata = f4 + QStringLiteral(".%1.BAK-%2").arg(codice).arg(n);
        if (!Rinomina(bak, *accantonata, errore))
            return false;
    }
    // Puts the older backup back as "<code>.BAK"; a failure here is ignored.
    const auto ripristina = [&] {
        QString ignorato;
        if (accantonata)
            Rinomina(*accantonata, bak, ignorato);
    };
    // If the folder cannot be moved, the older backup is restored and nothing else has changed.
    if (!RinominaConAttesa(cartella, bak, errore)) {
        ripristina();
        return false;
    }
    try {
        // The catalogue row is deleted only after the folder has moved. If the delete throws, the
        // folder is renamed back, the older backup restored, and the exception text becomes the
        // reason.
        qoGestioneTabelle::colDatabase(QStringLiteral("dbCatalogoProtocolli"))
            .execute(QStringLiteral("DELETE * FROM ElencoProtocolli WHERE Codice = ?"), {codice});
    } catch (const std::exception& eccezione) {
        QString ignorato;
        Rinomina(bak, cartella, ignorato);
        ripristina();
        errore = QString::fromUtf8(eccezione.what());
        return false;
    }
    // The lock is released before the older backup is removed; remove_all errors are ignored, so a
    // leftover never turns a success into a failure.
    esclusivo.Rilascia();
    if (accantonata) {
        std::error_code ignorato; // remove_all removes links, never what they point to
        std::filesystem::remove_all(std::filesystem::path(QFile::encodeName(*accantonata).toStdString()), ignorato);
    }
    return true;
}

} // namespace

frmElimina::frmElimina(QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmElimina"));
    setWindowTitle(QStringLiteral("Elimina Archivio"));
    finestre::FinestraFissa(*this, QSize(606, 398));
    // The texts and the box stay within the card the task panel leaves (361 pixels wide).
    QGroupBox* cornice = schedaArchivio::CorniceInput(this, QStringLiteral("Elimina archivio"));
    // Two labels stacked 80 pixels apart (24 and 104 from the top); InizializzaForm picks each
    // one's text by its index.
    for (int i = 0; i < 2; ++i) {
        auto* etichetta = new QLabel(cornice);
        etichetta->setObjectName(QStringLiteral("etcLabel"));
        etichetta->setProperty("index", i);
        etichetta->setWordWrap(true);
        etichetta->setAlignment(Qt::AlignCenter);
        etichetta->setGeometry(10, 24 + i * 80, 341, 70);
    }
    txtDescrizione = schedaArchivio::CasellaPassword(cornice, QStringLiteral("txtDescrizione"));
    txtDescrizione->setAlignment(Qt::AlignCenter);
    txtDescrizione->setGeometry(30, 190, 301, 28);
    qoExplorerBar1 = new qoExplorerBar(this, *this);
}

void frmElimina::ImpostaRinomina(Rinomina funzione)
{
    rinomina() = std::move(funzione);
}

void frmElimina::hideEvent(QHideEvent* evento)
{
    // Clearing on hide keeps a typed password from showing when the window is shown again.
    txtDescrizione->clear();
    QWidget::hideEvent(evento);
}

void frmElimina::InizializzaForm(QString& cDatabase, std::uint8_t& nInput)
{
    const QList<QLabel*> etichette = findChildren<QLabel*>(QStringLiteral("etcLabel"));
    for (QLabel* etichetta : etichette)
        etichetta->setText(etichetta->property("index").toInt() == 0
                               ? QStringLiteral("Attenzione!\r\n\r\nContinuando, l'attuale archivio in linea sarà "
                                                "definitivamente eliminato.")
                               : QStringLiteral("Per eseguire l'eliminazione digitare esattamente la password "
                                                "dell'amministratore e premere OK."));
    // No database of its own and a single input field, the password box.
    cDatabase.clear();
    nInput = 1;
}

void frmElimina::InizializzaInput(DatiScheda& aDati)
{
    DatoScheda& dato = *aDati[0];
    dato.setControllo(txtDescrizione);
    dato.Descrizione = QStringLiteral("Denominazione");
    dato.Tipo = DatoScheda::kTesto;
    dato.setLunghezza(50);
}

void frmElimina::SchedaAzzera(DatiScheda&, QString&)
{
    // The code is captured when the card is reset, so SchedaValidate can tell when the archive in
    // line has changed since then.
    m_codice = mDittaInLinea::Codice;
}

void frmElimina::SchedaModificata(DatiScheda&, bool& lModificata)
{
    // Always false, so closing the window never asks to save the typed password.
    lModificata = false;
}

void frmElimina::SchedaValidate(DatiScheda&, bool& Annulla, std::uint8_t& nControllo)
{
    // Only the call with nControllo 255 checks the password; any other value returns at once.
    if (nControllo != 255)
        return;
    // The password is read now, for the archive the window was opened on, which must still be in line.
    const bool stessa = !m_codice.isEmpty() && m_codice == mDittaInLinea::Codice;
    // Example: the window was opened on ABC, then XYZ was put in line. Here stessa is false, and
    // the deletion is refused with the wrong-password message even when the password is right.
    if (stessa && mPasswordArchivio::Coincide(qoGestioneStringhe::TagliaSpazi(txtDescrizione->text()),
                                              PasswordGestore(m_codice)))
        return;
    qoSistema::Messaggio(QStringLiteral("Eliminazione archivio NON effettuata: la password inserita non è corretta!"),
                         64, windowTitle());
    txtDescrizione->setFocus();
    Annulla = true;
}

void frmElimina::SchedaConferma(DatiScheda&, std::int32_t&)
{
    const QString codice = m_codice;
    const QString descrizione = mDittaInLinea::Descrizione;
    // The archive is closed without being set to none, so its connection and in-use marker are
    // gone before the folder is moved; processEvents lets pending events run first.
    mDittaInLinea::ChiudiArchivio(false, true);
    QCoreApplication::processEvents();
    QString errore;
    if (Elimina(codice, errore))
        qoSistema::Messaggio(QStringLiteral("Archivio ") + codice + QStringLiteral(" - ") + descrizione +
                                 QStringLiteral(" eliminato con successo!"),
                             64, windowTitle());
    else
        qoSistema::Messaggio(QStringLiteral("Errore durante l'eliminazione dell'archivio \n") + codice +
                                 QStringLiteral(" - ") + descrizione + QStringLiteral("\n(") + errore +
                                 QStringLiteral("): l'operazione è stata annullata!"),
                             16, windowTitle());
    // Whether the deletion succeeded or not, no archive is left in line and the status bar says
    // so.
    mDittaInLinea::ImpostaDittaInLinea({});
    mDittaInLinea::AggiornaBarraStato();
}
