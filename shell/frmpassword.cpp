/*
 * Holds the two password dialogs over the archive in line and what they share. DialogoPassword
 * builds the fixed tool dialog with its input card and password box and hands its single input
 * slot to the qoExplorerBar task panel, which each derived constructor creates through Carica
 * after laying out its own controls. frmPassword reads the archive's Configurazione row to show
 * the archive and to match the typed text against the three user passwords. It then either stores
 * the user kind and archive details in the session store or closes the archive.
 * frmPasswordDocumenti compares the typed text with the reserved-documents password kept in the
 * session store and leaves DocRiservati at 4 or 3.
 */
#include "shell/frmpassword.h"

#include "core/datiglobali.h"
#include "core/dichiarazioni.h"
#include "core/messaggio.h"
#include "core/percorsi.h"
#include "core/tabelle.h"
#include "framework/finestrafissa.h"
#include "framework/minimize.h"
#include "platform/db/recordset.h"
#include "shell/dittainlinea.h"
#include "shell/passwordarchivio.h"
#include "shell/schedaarchivio.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

namespace {

// The first row of the archive's Configurazione, read under `alias` and closed again.
struct Configurazione
{
    QVariant Sigla, Descrizione, Note, PwdGestore, PwdOperatore, PwdOspite, PwdRiservati, Logo;
};

// Opens the Configurazione table of the archive in line under `alias` and copies out the first
// row's fields; returns nullopt when the table cannot be opened or has no row. The guard closes
// the table on every return, so the values are copied before that happens.
std::optional<Configurazione> LeggiConfigurazione(const QString& alias)
{
    qoGestioneTabelle::GuardiaTabella tabella(alias);
    if (!qoGestioneTabelle::ApriTabella(mDittaInLinea::kConnessione, QStringLiteral("SELECT * FROM Configurazione"),
                                        tabella.alias()))
        return std::nullopt;
    db::Recordset& rs = qoGestioneTabelle::colTabelle(tabella.alias());
    if (rs.isEOF())
        return std::nullopt;
    return Configurazione{rs.value(QStringLiteral("Sigla")),        rs.value(QStringLiteral("Descrizione")),
                          rs.value(QStringLiteral("Note")),         rs.value(QStringLiteral("PwdGestore")),
                          rs.value(QStringLiteral("PwdOperatore")), rs.value(QStringLiteral("PwdOspite")),
                          rs.value(QStringLiteral("PwdRiservati")), rs.value(QStringLiteral("Logo"))};
}

} // namespace

// --- DialogoPassword ----------------------------------------------------------------------------

DialogoPassword::DialogoPassword(QWidget* proprietario, const QString& nome, const QString& titolo,
                                 const QSize& dimensione)
    : QDialog(proprietario, Qt::Tool)
{
    setObjectName(nome);
    setWindowTitle(titolo);
    finestre::FinestraFissa(*this, dimensione);
    corInput = schedaArchivio::CorniceInput(this, QStringLiteral("Richiesta Password"));
    txtPwd = schedaArchivio::CasellaPassword(corInput, QStringLiteral("txtPwd"));
}

void DialogoPassword::Disponi(const QList<QWidget*>& controlli)
{
    auto* colonna = new QVBoxLayout(corInput);
    // Narrow side margins: the reserved-documents line takes nearly the whole card.
    const QMargins margini = colonna->contentsMargins();
    colonna->setContentsMargins(1, margini.top(), 1, margini.bottom());
    for (QWidget* controllo : controlli)
        colonna->addWidget(controllo);
    // The stretch keeps the controls at the top of the card.
    colonna->addStretch();
}

void DialogoPassword::Carica()
{
    qoExplorerBar1 = new qoExplorerBar(this, *this);
}

void DialogoPassword::hideEvent(QHideEvent* evento)
{
    txtPwd->clear();
    QDialog::hideEvent(evento);
}

void DialogoPassword::InizializzaForm(QString& cDatabase, std::uint8_t& nInput)
{
    // The dialog works on folder 5's protocol database with a single input slot, 0.
    cDatabase = qoSistema::Percorso(5) + mStruttureMDB::kMdbProtocollo;
    nInput = 1;
}

void DialogoPassword::InizializzaInput(DatiScheda& aDati)
{
    // Slot 0 is the password box: it is required, takes up to 50 characters, and Enter in it
    // presses OK.
    DatoScheda& dato = *aDati[0];
    dato.setControllo(txtPwd);
    dato.Descrizione = QStringLiteral("Password");
    dato.Tipo = DatoScheda::kTesto;
    dato.setLunghezza(50);
    dato.OpzioneChiave = true;
    dato.Obbligatorio = true;
    dato.FuocoInvio = qoExplorerBar1->ButtonOK();
}

// --- frmPassword ---------------------------------------------------------------------------------

frmPassword::frmPassword(QWidget* proprietario)
    : DialogoPassword(proprietario, QStringLiteral("frmPassword"), QStringLiteral("Password"), QSize(665, 294))
{
    lblSigla = new QLabel(corInput);
    lblSigla->setObjectName(QStringLiteral("lblSigla"));
    lblSigla->setAlignment(Qt::AlignCenter);
    lblSigla->setFont(QFont(QStringLiteral("Tahoma"), 10, QFont::Bold));
    lblNote = new QLabel(corInput);
    lblNote->setObjectName(QStringLiteral("lblNote"));
    lblNote->setWordWrap(true);
    // From top to bottom: archive code and name, caption, password box, notes.
    Disponi({lblSigla, new QLabel(QStringLiteral("Password di accesso"), corInput), txtPwd, lblNote});
    Carica();
}

bool frmPassword::Esegui(QWidget* proprietario)
{
    // Returns true whatever the outcome; the outcome itself is read from TipoUtente in the session
    // store.
    schedaArchivio::EseguiModale(new frmPassword(proprietario));
    return true;
}

void frmPassword::SchedaAzzera(DatiScheda&, QString&)
{
    // Reads under its own alias, apart from the one SchedaValidate uses. Without a row the labels
    // stay as they were.
    const auto configurazione = LeggiConfigurazione(QStringLiteral("rsConfigurazione1"));
    if (!configurazione)
        return;
    lblSigla->setText(configurazione->Sigla.toString() + QStringLiteral(" - ") + configurazione->Descrizione.toString());
    // A Null Note empties the notes label; otherwise the note is shown under a "Note:" line of its
    // own.
    lblNote->setText(configurazione->Note.isNull() ? QString()
                                                   : QStringLiteral("Note: \n") + configurazione->Note.toString());
}

void frmPassword::SchedaValidate(DatiScheda&, bool&, std::uint8_t& nControllo)
{
    // Checks run only on leaving the password box (slot 0) or on OK (255), and nothing is checked
    // once a refusal has closed the archive.
    if ((nControllo != 0 && nControllo != 255) || m_rifiutata)
        return;
    const auto configurazione = LeggiConfigurazione(QStringLiteral("rsConfigurazione"));
    const QString digitata = txtPwd->text();
    int tipo = -1;
    if (configurazione) {
        // The first match wins, in the order administrator 0, operator 1, guest 2, so a text equal
        // to two passwords gets the lower number.
        if (mPasswordArchivio::Coincide(digitata, configurazione->PwdGestore))
            tipo = 0;
        else if (mPasswordArchivio::Coincide(digitata, configurazione->PwdOperatore))
            tipo = 1;
        else if (mPasswordArchivio::Coincide(digitata, configurazione->PwdOspite))
            tipo = 2;
    }
    // A missing Configurazione row leaves tipo at -1 and is refused like a wrong password.
    if (tipo < 0) {
        Rifiuta(nControllo);
        return;
    }
    // Operators and guests are greeted, the administrator is not. The same accepted text is
    // greeted only once, for example when the box is left and OK is then pressed with the same
    // text.
    if (tipo > 0 && digitata != m_accettata)
        qoSistema::Messaggio(QStringLiteral("Benvenuto!"), 64, windowTitle());
    m_accettata = digitata;
    // configurazione is present here, because tipo 0 to 2 can only be reached through it. Reserved
    // documents start locked (3) at each login.
    mDittaInLinea::ImpostaDatoGlobale(QStringLiteral("TipoUtente"), QVariant::fromValue<qint16>(qint16(tipo)));
    mDittaInLinea::ImpostaDatoGlobale(QStringLiteral("DocRiservati"), QVariant::fromValue<qint16>(3));
    mDittaInLinea::ImpostaDatoGlobale(QStringLiteral("PasswordRiservati"), configurazione->PwdRiservati.toString());
    mDittaInLinea::Descrizione = configurazione->Descrizione.toString();
    mDittaInLinea::ImpostaDatoGlobale(QStringLiteral("StampaLogo"), configurazione->Logo.toBool());
    mDittaInLinea::AggiornaBarraStato();
}

void frmPassword::Rifiuta(std::uint8_t nControllo)
{
    // Set first, so that a validation on OK following the departure from the box checks nothing
    // more.
    m_rifiutata = true;
    qoSistema::Messaggio(QStringLiteral("Password non corretta. Accesso negato! "), 16, windowTitle());
    // 255 marks no user kind. The archive-dependent commands are switched off on the main window
    // when one is installed, then the icon windows and the archive are closed.
    mDittaInLinea::ImpostaDatoGlobale(QStringLiteral("TipoUtente"), QVariant::fromValue<qint16>(255));
    if (mDittaInLinea::FinestraMain* principale = mDittaInLinea::finestraMain())
        principale->AttivaOpzione(0, false);
    qoMinimize::ChiudiTutteIcone();
    mDittaInLinea::ChiudiArchivio(true, true);
    // Leaving the box: nothing is left to check, so the dialog closes now; after OK the control
    // closes it itself.
    if (nControllo != 255)
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

// --- frmPasswordDocumenti ------------------------------------------------------------------------

frmPasswordDocumenti::frmPasswordDocumenti(QWidget* proprietario)
    : DialogoPassword(proprietario, QStringLiteral("frmPasswordDocumenti"), QStringLiteral("Password Documenti Riservati"),
                      QSize(556, 210))
{
    auto* lblVisualizza = new QLabel(QStringLiteral("Il documento è riservato  inserire la password"), corInput);
    lblVisualizza->setObjectName(QStringLiteral("lblVisualizza"));
    lblVisualizza->setAlignment(Qt::AlignCenter);
    lblVisualizza->setFont(QFont(QStringLiteral("Tahoma"), 10, QFont::Bold));
    QPalette tavolozza = lblVisualizza->palette();
    tavolozza.setColor(QPalette::WindowText, QColor(0x80, 0x40, 0x00));
    lblVisualizza->setPalette(tavolozza);
    Disponi({lblVisualizza, txtPwd});
    Carica();
}

int frmPasswordDocumenti::Esegui(QWidget* proprietario)
{
    schedaArchivio::EseguiModale(new frmPasswordDocumenti(proprietario));
    const mDittaInLinea::DatiGlobali& dati = mDittaInLinea::colDatiGlobali();
    // Without a DocRiservati entry it reports 3, locked.
    return dati.Contiene(QStringLiteral("DocRiservati")) ? dati.Item(QStringLiteral("DocRiservati")).toInt() : 3;
}

void frmPasswordDocumenti::InizializzaInput(DatiScheda& aDati)
{
    DialogoPassword::InizializzaInput(aDati);
    aDati[0]->setOpzionePassword(true);
    // Reset to 3 before the dialog shows, so closing it without a matching OK leaves the state at
    // 3.
    mDittaInLinea::ImpostaDatoGlobale(QStringLiteral("DocRiservati"), QVariant::fromValue<qint16>(3));
}

void frmPasswordDocumenti::SchedaModificata(DatiScheda&, bool& lModificata)
{
    // Always reports the card as unmodified.
    lModificata = false;
}

void frmPasswordDocumenti::SchedaValidate(DatiScheda&, bool&, std::uint8_t& nControllo)
{
    // Checked only on OK (255); leaving the box changes nothing.
    if (nControllo != 255)
        return;
    const mDittaInLinea::DatiGlobali& dati = mDittaInLinea::colDatiGlobali();
    // When no reserved password has been stored, the typed text is compared with a null value.
    const QVariant attesa = dati.Contiene(QStringLiteral("PasswordRiservati"))
                                ? dati.Item(QStringLiteral("PasswordRiservati"))
                                : QVariant();
    const bool aperto = mPasswordArchivio::Coincide(txtPwd->text(), attesa);
    // Set to 4 on a match and 3 otherwise; this is the value Esegui returns.
    mDittaInLinea::ImpostaDatoGlobale(QStringLiteral("DocRiservati"), QVariant::fromValue<qint16>(aperto ? 4 : 3));
}
