/*
 * Keeps the in-line archive's code, description, year and month in globals, mirrored into the
 * registry and into data paths 5 and 10. ImpostaDittaInLinea settles the code. VerificaArchivio
 * finishes a pending restore swap and looks for the database file. ApriArchivio then takes a
 * shared use marker, opens the database and runs the login; on any failure it closes again through
 * ChiudiArchivio, which releases the marker and clears the code. The main window is reached
 * through the pointer given to ImpostaFinestraMain, and every update of it is skipped while that
 * pointer is null. Procedure hands the close, status and MRU routines out as one table.
 */
#include "shell/dittainlinea.h"
#include "shell/procedureditta.h"

#include "core/attesa.h"
#include "core/database.h"
#include "core/datiglobali.h"
#include "core/dichiarazioni.h"
#include "core/messaggio.h"
#include "core/percorsi.h"
#include "core/sostituzionearchivio.h"
#include "framework/minimize.h"
#include "platform/accounts/qouseraccounts.h"
#include "platform/desktop/tastiinattesa.h"
#include "platform/files/bloccouso.h"
#include "platform/settings/mrulist.h"
#include "platform/settings/registry.h"
#include "shell/file_archivio.h"
#include "shell/frmpassword.h"
#include "shell/mainmodulo.h"

#include <QApplication>
#include <QDate>
#include <QPointer>
#include <QRegularExpression>

#include <memory>

namespace mDittaInLinea {

QString Codice;
QString Descrizione;
QString Esercizio;
QString Mensilita;

namespace {

FinestraMain* g_main = nullptr;
BloccoUso g_bloccoUso; // held while the archive is in line

const QString kChiaveProgramma = QStringLiteral("Software\\Tavolent\\Pelvora");

QORegistry Registro()
{
    return QORegistry(kChiaveProgramma);
}

// Clears the in-line code and shows that no archive is in line.
void NessunArchivio()
{
    ImpostaDittaInLinea({});
    AggiornaBarraStato();
}

// A missing archive: reported when asked, and none in line afterwards.
void ArchivioMancante(bool bMessaggio, const QString& cCodice)
{
    if (bMessaggio)
        qoSistema::Messaggio(QStringLiteral("Impossibile aprire l'archivio con codice '") + cCodice +
                                 QStringLiteral("', dati non trovati!"),
                             16, QStringLiteral("Errore apertura archivio"));
    NessunArchivio();
}

// An archive that exists but could not be opened, with the reason.
void ErroreApertura(const QString& cMotivo)
{
    qoSistema::Messaggio(QStringLiteral("Impossibile aprire l'archivio con codice '") + Codice +
                             QStringLiteral("': ") + cMotivo,
                         16, QStringLiteral("Errore apertura archivio"));
}

int TipoUtente()
{
    const DatiGlobali& dati = colDatiGlobali();
    // 255 when the global data has no user type; ApriArchivio treats that value as a login that
    // did not finish.
    return dati.Contiene(QStringLiteral("TipoUtente")) ? dati.Item(QStringLiteral("TipoUtente")).toInt() : 255;
}

QString Raddoppia(QString testo)
{
    // Doubles each '&' so a label shows it rather than taking it as a mnemonic: "A&B" becomes
    // "A&&B".
    return testo.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// The login dialog, modal over the main window. True when it ran to its end.
bool Login()
{
    // Without a main window the dialog has no parent.
    return frmPassword::Esegui(g_main ? g_main->Finestra() : nullptr);
}

} // namespace

void ImpostaFinestraMain(FinestraMain* finestra)
{
    g_main = finestra;
}

FinestraMain* finestraMain()
{
    return g_main;
}

bool CodiceValido(const QString& cCodice)
{
    // One to ten uppercase letters or digits: "AB12" passes, while "ab", "" and an
    // eleven-character code do not.
    static const QRegularExpression formato(QStringLiteral("^[A-Z0-9]{1,10}$"));
    return formato.match(cCodice).hasMatch();
}

void ImpostaDittaInLinea(const QString& cCodice)
{
    QORegistry registro = Registro();
    QString codice = cCodice;
    // "---" asks for the code stored in the registry, which was written with a trailing space and
    // is trimmed here.
    if (codice == QStringLiteral("---"))
        codice = registro.Valore(QStringLiteral("DittaInLineaCodice")).trimmed();
    // An invalid code, like an empty one, means no archive in line.
    if (!CodiceValido(codice))
        codice.clear();
    // The year is " " with no archive and the current year otherwise. With a code, Descrizione
    // keeps its old value, and ApriArchivioScelto sets it right after.
    QString anno = QStringLiteral(" ");
    if (codice.isEmpty())
        Descrizione = QStringLiteral("NESSUN ARCHIVIO IN LINEA");
    else
        anno = QString::number(QDate::currentDate().year());
    Mensilita = registro.Valore(QStringLiteral("DittaInLineaMensilita")).trimmed();
    qoMinimize::ChiudiTutteIcone();
    Codice = codice;
    Esercizio = anno;
    registro.ScriviValore(QStringLiteral("DittaInLineaCodice"), Codice + QLatin1Char(' '));
    registro.ScriviValore(QStringLiteral("DittaInLineaEsercizio"), Esercizio);
    registro.ScriviValore(QStringLiteral("DittaInLineaMensilita"), Mensilita);
    // Path 5 becomes path 4 plus the code and '/', and path 10 becomes path 5 plus "Allegati/".
    // For example, "/dati/" with code "AB1" gives "/dati/AB1/" and "/dati/AB1/Allegati/".
    qoSistema::Percorso(5, qoSistema::Percorso(4) + Codice + QLatin1Char('/'));
    qoSistema::Percorso(10, qoSistema::Percorso(5) + QStringLiteral("Allegati/"));
}

bool VerificaArchivio(bool bMessaggio)
{
    // With no code the answer is false and no message is shown.
    if (Codice.isEmpty())
        return false;
    // A restore stopped in the middle of its swap is finished before the archive is looked for;
    // until it can be, the names do not tell where the archive is.
    if (!sostituzioneArchivio::Completa(Codice)) {
        if (bMessaggio)
            ErroreApertura(QStringLiteral("la sostituzione con l'archivio ripristinato non è completa (ripristino in "
                                          "corso su un'altra postazione, o cartelle dell'archivio da verificare)."));
        NessunArchivio();
        return false;
    }
    // The database file is looked for in path 5; once it is found, the structure check decides the
    // answer.
    if (!fileArchivio::Risolvi(qoSistema::Percorso(5), QStringLiteral("PROTOCOLLO.MDB")).isEmpty())
        return mStruttureMDB::StrutturaProtocollo(Codice, true);
    ArchivioMancante(bMessaggio, Codice);
    return false;
}

void ApriArchivio(bool bMessaggio, bool bAttesa, bool bMainAbilitato)
{
    // What the user types from here on is the password for the login (or the answer to a message).
    const tastiInAttesa::Trattieni tasti;
    if (!VerificaArchivio(bMessaggio)) {
        // Any failed check leaves no archive in line.
        ImpostaDittaInLinea({});
        return;
    }
    // Another workstation is deleting this archive: for this one it is missing; one that restores
    // it is named. A marker that cannot be created at all is told as it is.
    if (!g_bloccoUso.Prendi(qoSistema::Percorso(5), BloccoUso::Modo::Condiviso)) {
        BloccoUso ripristino;
        // The restore lock is tried only when the marker failed without a reason, so that a
        // workstation restoring the archive can be named.
        const QString ripristinato = g_bloccoUso.Motivo().isEmpty()
                                         ? sostituzioneArchivio::PrendiPerCopia(ripristino, Codice)
                                         : QString();
        if (!g_bloccoUso.Motivo().isEmpty()) {
            ErroreApertura(QStringLiteral("il file \"") + BloccoUso::kNomeFile +
                           QStringLiteral("\" non può essere creato nella cartella dell'archivio (") +
                           g_bloccoUso.Motivo() + QStringLiteral(")."));
            NessunArchivio();
        } else if (!ripristinato.isEmpty()) {
            if (bMessaggio)
                ErroreApertura(ripristinato + u'.');
            NessunArchivio();
        } else {
            ArchivioMancante(bMessaggio, Codice);
        }
        return;
    }

    // The active window can be destroyed during the long work, so it is held through a QPointer
    // and checked before each use.
    const QPointer<QWidget> attiva = QApplication::activeWindow();
    std::unique_ptr<frmAttesa> attesa;
    if (bAttesa) {
        attesa = std::make_unique<frmAttesa>(attiva);
        attesa->show();
        attesa->Msg(QStringLiteral("Attendere prego, apertura protocollo ") + Codice + QStringLiteral(" in corso..."),
                    false, 2);
    }
    if (attiva) {
        attiva->setCursor(Qt::WaitCursor);
        attiva->setEnabled(false);
    }
    QPointer<QWidget> principale = g_main ? g_main->Finestra() : nullptr;
    if (!bMainAbilitato && principale)
        principale->setEnabled(false);

    bool bAperto = false;
    // An exception from the open or the login becomes an error message and a failed open.
    try {
        if (qoGestioneTabelle::ApriDatabase(5, mStruttureMDB::kMdbProtocollo, kConnessione, {}, true)) {
            MainModulo::Account().RegistraAttivita(QStringLiteral("Apertura archivio protocollo ") + Codice, 0);
            ImpostaDatoGlobale({});
            bAperto = Login();
        }
    } catch (const std::exception& errore) {
        bAperto = false;
        ErroreApertura(QString::fromUtf8(errore.what()));
    }
    // A login closed without a password leaves the archive as a refused one does.
    if (TipoUtente() == 255)
        bAperto = false;

    if (!bAperto) {
        // A failed open closes everything again and clears the in-line settings, which also
        // releases the marker.
        ChiudiArchivio(true, true);
    } else {
        if (g_main) {
            // On success the archive joins the recent list and option 0 is enabled.
            g_main->MRUList().Aggiungi(VoceMRU());
            g_main->DisplayMRUList();
            g_main->AttivaOpzione(0, true);
        }
        AggiornaBarraStato();
    }

    // The windows disabled above are enabled again in reverse order. A hidden active window is
    // closed and scheduled for deletion.
    if (!bMainAbilitato && principale)
        principale->setEnabled(true);
    if (attiva) {
        attiva->setEnabled(true);
        attiva->unsetCursor();
        if (!attiva->isVisible()) {
            attiva->close();
            attiva->deleteLater();
        } else if (attiva->objectName() == QStringLiteral("frmAbout")) {
            attiva->activateWindow();
            attiva->setFocus();
        }
    }
    // The waiting window goes first; the obsolete-library hook runs only after a successful open.
    attesa.reset();
    if (bAperto)
        if (const auto& verifica = MainModulo::Agganci().VerificaLibreriaObsoleta)
            verifica();
}

void ChiudiArchivio(bool bAzzera, bool bMenu)
{
    // The database is closed only if it is open, and the marker is released in either case.
    if (qoGestioneTabelle::DatabaseAperto(kConnessione))
        qoGestioneTabelle::ChiudiDatabase(kConnessione);
    g_bloccoUso.Rilascia();
    if (bMenu && g_main) {
        g_main->AttivaOpzione(0, false);
        g_main->TogliSegnoMRU();
    }
    // Codice is always cleared. The other fields, the registry and the paths are reset only when
    // bAzzera is set.
    Codice.clear();
    if (bAzzera) {
        ImpostaDittaInLinea({});
        AggiornaBarraStato();
    }
}

void ApriArchivioDaMRU(const QString& cVoce)
{
    // The entry reads "CODE - Description" and is split at the first " - ": "AB1 - Rossi" gives
    // "AB1" and "Rossi". With no separator nothing happens.
    const qsizetype trattino = cVoce.indexOf(QStringLiteral(" - "));
    if (trattino < 0)
        return;
    // The current archive is closed even when the entry names the same one.
    ChiudiArchivio(true, true);
    ApriArchivioScelto(cVoce.left(trattino), cVoce.mid(trattino + 3));
}

void ApriArchivioScelto(const QString& cCodice, const QString& cDescrizione)
{
    // An invalid code is reported as missing and leaves no archive in line.
    if (!CodiceValido(cCodice)) {
        ArchivioMancante(true, cCodice);
        return;
    }
    ImpostaDittaInLinea(cCodice);
    Descrizione = cDescrizione;
    // The open shows its messages and the waiting window, and the main window is disabled during
    // the work.
    ApriArchivio(true, true, false);
}

bool CreaArchivio(const QString& cSigla)
{
    // The task panel shows the hourglass while its confirm runs.
    if (!CodiceValido(cSigla))
        return false;
    return mStruttureMDB::StrutturaProtocollo(cSigla, true);
}

void AggiornaBarraStato()
{
    if (!g_main)
        return;
    if (!Codice.isEmpty()) {
        g_main->PannelloDitta(QStringLiteral("Archivio: ") + Codice + QStringLiteral(" - ") + Descrizione);
        g_main->EtichettaArchivio(Codice + QStringLiteral(" - ") + Raddoppia(Descrizione),
                           QStringLiteral("CLICCA per Chiudere l'Archivio in Linea"));
    } else {
        g_main->PannelloDitta(QStringLiteral("** NESSUN ARCHIVIO IN LINEA **"));
        g_main->EtichettaArchivio(QStringLiteral("** CLICCA per Aprire un Archivio **"),
                           QStringLiteral("CLICCA per Aprire un Archivio"));
    }
}

QString VoceMRU()
{
    // The code, the separator and the description with '&' doubled, cut to 30 characters.
    return (Codice + QStringLiteral(" - ") + Raddoppia(Descrizione)).left(30);
}

ProcedureArchivio& Procedure()
{
    // A function-local static, built on the first call.
    static ProcedureArchivio procedure{ChiudiArchivio, AggiornaBarraStato, ApriArchivioDaMRU};
    return procedure;
}

} // namespace mDittaInLinea
