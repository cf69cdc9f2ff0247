/*
 * Runs the password card of the archive in line, plus a print card for a memorandum of the stored
 * passwords. The constructor builds both cards and the explorer bar, which then drives the event
 * methods. When the current password is validated, its text is matched against the first
 * Configurazione row, and the resulting level decides which new-password pairs open. Whole-card
 * validation checks each new password's length and each open confirmation. Confirmation writes
 * only the non-empty new values in one transaction, then refreshes the global copy of the
 * reserved-documents password. Printing is allowed only when the print card's password matches the
 * stored administrator password.
 */
#include "shell/frmgestionepassword.h"

#include "core/datiglobali.h"
#include "core/messaggio.h"
#include "core/stringhe.h"
#include "core/tabelle.h"
#include "framework/finestrafissa.h"
#include "platform/db/error.h"
#include "platform/db/recordset.h"
#include "platform/print/qoprint.h"
#include "shell/dittainlinea.h"
#include "shell/passwordarchivio.h"

#include <QCheckBox>
#include <QDate>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <stdexcept>

namespace {

const QString kTitolo = QStringLiteral("Gestione password");
const QString kDatabase = QStringLiteral("dbProtocollo");
// The checks, the write and the print all read the first row this query returns; the memorandum
// loop also walks any later rows.
const QString kSql = QStringLiteral("SELECT * FROM Configurazione");
// Global-data key that mirrors the stored reserved-documents password: SchedaCarica shows the
// delete box only while it is non-empty, and SchedaConferma refreshes it after a successful write.
const QString kPasswordRiservati = QStringLiteral("PasswordRiservati");

// The archive's passwords are shown only as "*".
QLineEdit* CasellaPassword(QWidget* genitore, const QString& nome)
{
    auto* casella = new QLineEdit(genitore);
    casella->setObjectName(nome);
    casella->setEchoMode(QLineEdit::Password);
    return casella;
}

} // namespace

frmGestionePassword::frmGestionePassword(QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmGestionePassword"));
    setWindowTitle(kTitolo);
    finestre::FinestraFissa(*this, QSize(640, 420));

    auto* scheda = new QGroupBox(kTitolo, this);
    scheda->setObjectName(QStringLiteral("corInput"));
    scheda->setProperty("index", 0);
    auto* griglia = new QGridLayout(scheda);
    txtPwdUtente = CasellaPassword(scheda, QStringLiteral("txtPwdUtente"));
    griglia->addWidget(new QLabel(QStringLiteral("Inserire l'attuale password"), scheda), 0, 0);
    griglia->addWidget(txtPwdUtente, 0, 1);
    auto* linea = new QFrame(scheda);
    linea->setFrameShape(QFrame::HLine);
    griglia->addWidget(linea, 1, 0, 1, 2);

    // Each pair: its label over the new password, "Ridigita password" over the confirmation.
    const auto coppia = [&](QLineEdit*& nuova, QLineEdit*& conferma, const QString& nome, const QString& etichetta,
                            int riga) {
        nuova = CasellaPassword(scheda, nome);
        conferma = CasellaPassword(scheda, nome + QLatin1Char('1'));
        auto* sopraNuova = new QLabel(etichetta, scheda);
        auto* sopraConferma = new QLabel(QStringLiteral("Ridigita password"), scheda);
        griglia->addWidget(sopraNuova, riga, 0);
        griglia->addWidget(sopraConferma, riga, 1);
        griglia->addWidget(nuova, riga + 1, 0);
        griglia->addWidget(conferma, riga + 1, 1);
        return Coppia{nuova, conferma, {sopraNuova, sopraConferma}};
    };
    // The order in m_coppie (administrator, reserved, operator, guest) is relied on by the level
    // checks in VerificaPasswordAttuale and by the message table in VerificaConferme.
    m_coppie[0] = coppia(txtPwdGestore, txtPwdGestore1, QStringLiteral("txtPwdGestore"), QStringLiteral("Password Archivio"), 2);
    m_coppie[1] = coppia(TxtPwdRiservati, TxtPwdRiservati1, QStringLiteral("TxtPwdRiservati"),
                         QStringLiteral("Password Documenti riservati"), 4);
    m_coppie[2] = coppia(txtPwdOperatore, txtPwdOperatore1, QStringLiteral("txtPwdOperatore"), QStringLiteral("Password Operatore"), 6);
    m_coppie[3] = coppia(txtPwdOspite, txtPwdOspite1, QStringLiteral("txtPwdOspite"), QStringLiteral("Password Ospite"), 8);
    // The operator and guest pairs are hidden with their labels, but they are still enabled,
    // checked and written like the others; left empty, they change nothing.
    for (const Coppia* nascosta : {&m_coppie[2], &m_coppie[3]}) {
        nascosta->nuova->hide();
        nascosta->conferma->hide();
        for (QLabel* etichetta : nascosta->etichette)
            etichetta->hide();
    }
    // Typing into a new-password box opens its confirmation, so a confirmation becomes usable only
    // once its new password has text.
    for (const Coppia& c : m_coppie) {
        QLineEdit* conferma = c.conferma;
        connect(c.nuova, &QLineEdit::textChanged, conferma, [conferma] { conferma->setEnabled(true); });
    }
    chkEliminaPassword = new QCheckBox(QStringLiteral("Elimina Password per documenti riservati"), scheda);
    griglia->addWidget(chkEliminaPassword, 10, 0, 1, 2);
    griglia->setRowStretch(11, 1);

    auto* stampa = new QGroupBox(QStringLiteral("Memorandum Password"), this);
    stampa->setObjectName(QStringLiteral("corStampa"));
    stampa->setProperty("index", 0);
    auto* grigliaStampa = new QGridLayout(stampa);
    txtPwd = CasellaPassword(stampa, QStringLiteral("txtPwd"));
    grigliaStampa->addWidget(new QLabel(QStringLiteral("Inserire password Amministratore"), stampa), 0, 0);
    grigliaStampa->addWidget(txtPwd, 1, 0);
    grigliaStampa->setRowStretch(2, 1);

    qoExplorerBar1 = new qoExplorerBar(this, *this);
}

// No database is bound to the card; 11 fields follow the Campo enum.
void frmGestionePassword::InizializzaForm(QString& cDatabase, std::uint8_t& nInput)
{
    cDatabase.clear();
    nInput = kTotaleCampi;
}

void frmGestionePassword::InizializzaInput(DatiScheda& aDati)
{
    // Row i describes field number i, so this table must keep the exact order of the Campo enum.
    const struct
    {
        QWidget* controllo;
        const char* descrizione;
    } campi[kTotaleCampi] = {
        {txtPwdUtente, "Password"},
        {txtPwdGestore, "Password Archivio"},
        {txtPwdOperatore, "Password Operatore"},
        {txtPwdOspite, "Password utente generico"},
        {txtPwdGestore1, "Password Archivio"},
        {txtPwdOperatore1, "Password Operatore"},
        {txtPwdOspite1, "Password utente generico"},
        {TxtPwdRiservati, "Password Documenti Riservati"},
        {TxtPwdRiservati1, "Password Documenti Riservati"},
        {chkEliminaPassword, nullptr},
        {txtPwd, "Password"},
    };
    for (std::uint8_t i = 0; i < kTotaleCampi; ++i) {
        DatoScheda& dato = *aDati[i];
        dato.setControllo(campi[i].controllo);
        // The delete box only gets its control: no description, type, length or validation.
        if (i == kEliminaPassword)
            continue;
        dato.Descrizione = QString::fromUtf8(campi[i].descrizione);
        dato.Tipo = DatoScheda::kTesto;
        dato.setLunghezza(50);
        dato.OpzioneChiave = true;
        dato.setOpzionePassword(i == kPwdUtente || i == kPwd);
        // Every text field, including the four confirmations, is registered for validation by its
        // index.
        qoExplorerBar1->ImpostaValidate(i);
    }
    // Only the current password is mandatory; an empty new password means "keep the stored one".
    aDati[kPwdUtente]->Obbligatorio = true;
}

void frmGestionePassword::SchedaCarica(DatiScheda& /*aDati*/, std::int32_t& /*IDRecord*/, QString& /*cIntestazione*/,
                                       std::uint8_t& /*nScheda*/)
{
    // Puts the card back in its locked state: nothing can be changed until the current password is
    // accepted.
    txtPwdUtente->clear();
    for (const Coppia& c : m_coppie)
        AbilitaCoppia(c, false);
    chkEliminaPassword->setEnabled(false);
    const auto& dati = mDittaInLinea::colDatiGlobali();
    // The box is shown only when a reserved-documents password is stored; it stays disabled until
    // an administrator password is accepted.
    chkEliminaPassword->setVisible(dati.Contiene(kPasswordRiservati) && !dati.Item(kPasswordRiservati).toString().isEmpty());
}

void frmGestionePassword::AbilitaCoppia(const Coppia& coppia, bool abilita)
{
    coppia.nuova->setEnabled(abilita);
    // A confirmation opens only when its pair is being enabled and the new box already holds text.
    coppia.conferma->setEnabled(abilita && !coppia.nuova->text().isEmpty());
    for (QLabel* etichetta : coppia.etichette)
        etichetta->setEnabled(abilita);
}

void frmGestionePassword::SchedaVisualizza(DatiScheda& /*aDati*/, std::int32_t& nTipo, std::uint8_t& /*nScheda*/)
{
    // Only for nTipo 4 is the print card's password emptied, so it has to be typed again before
    // printing.
    if (nTipo == 4)
        txtPwd->clear();
}

void frmGestionePassword::SchedaModificata(DatiScheda& /*aDati*/, bool& lModificata)
{
    // Always reports "not modified".
    lModificata = false;
}

void frmGestionePassword::PrimaDellaChiusura(bool /*daUtente*/)
{
    // The print password is not kept in the box once the window is closing.
    txtPwd->clear();
}

void frmGestionePassword::SchedaValidate(DatiScheda& /*aDati*/, bool& Annulla, std::uint8_t& nControllo)
{
    // nControllo is a Campo index, or 255 for the whole-card check; confirmation fields and the
    // delete box fall through to default and get no check of their own.
    switch (nControllo) {
    case kPwdUtente:
        VerificaPasswordAttuale();
        break;
    case kPwdGestore:
    case kPwdRiservati:
    case kPwdOperatore:
    case kPwdOspite:
        Annulla = !VerificaLunghezza(nControllo);
        break;
    case 255:
        // Lengths come first, in pair order; the first too-short password stops the check before
        // any confirmation is compared.
        for (std::uint8_t campo : {kPwdGestore, kPwdRiservati, kPwdOperatore, kPwdOspite})
            if (!VerificaLunghezza(campo)) {
                Annulla = true;
                return;
            }
        Annulla = !VerificaConferme();
        break;
    default:
        break;
    }
}

void frmGestionePassword::VerificaPasswordAttuale()
{
    // The current password is typed once per opening: its box locks before anything else, so the
    // focus that its locking moves does not run the step again.
    if (!txtPwdUtente->isEnabled())
        return;
    const QString digitata = txtPwdUtente->text();
    txtPwdUtente->setEnabled(false);
    // Clearing a non-empty box fires textChanged, which re-enables its confirmation; the loop at
    // 280 closes them again.
    for (const Coppia& c : m_coppie)
        c.nuova->clear();
    // Reset before the read, so a failed open, an empty table or a db::Error all leave Nessuno and
    // close the window.
    m_livello = Livello::Nessuno;
    {
        // The guard's block ends before any box is enabled.
        qoGestioneTabelle::GuardiaTabella tabella(QStringLiteral("rsConfigurazione"));
        try {
            if (qoGestioneTabelle::ApriTabella(kDatabase, kSql, tabella.alias())) {
                const db::Recordset& rs = qoGestioneTabelle::colTabelle(tabella.alias());
                if (!rs.isEOF()) {
                    // The stored columns are tried from highest to lowest. If the typed text
                    // matches both PwdGestore and PwdOspite, the level is Gestore.
                    if (mPasswordArchivio::Coincide(digitata, rs.value(QStringLiteral("PwdGestore"))))
                        m_livello = Livello::Gestore;
                    else if (mPasswordArchivio::Coincide(digitata, rs.value(QStringLiteral("PwdOperatore"))))
                        m_livello = Livello::Operatore;
                    else if (mPasswordArchivio::Coincide(digitata, rs.value(QStringLiteral("PwdOspite"))))
                        m_livello = Livello::Ospite;
                }
            }
        } catch (const db::Error&) {
        }
    }
    const bool gestore = m_livello == Livello::Gestore;
    // Example: Gestore opens all four pairs and the delete box; Operatore opens pairs 2 and 3;
    // Ospite opens only pair 3.
    AbilitaCoppia(m_coppie[0], gestore);
    AbilitaCoppia(m_coppie[1], gestore);
    AbilitaCoppia(m_coppie[2], gestore || m_livello == Livello::Operatore);
    AbilitaCoppia(m_coppie[3], m_livello != Livello::Nessuno);
    chkEliminaPassword->setEnabled(gestore);
    for (const Coppia& c : m_coppie)
        c.conferma->setEnabled(false);
    if (gestore)
        txtPwdGestore->setFocus();
    if (m_livello == Livello::Nessuno) {
        qoSistema::Messaggio(QStringLiteral("Password non corretta"), 48, kTitolo);
        // The close waits until the validation that asked it has ended.
        QTimer::singleShot(0, this, &QWidget::close);
    }
}

bool frmGestionePassword::VerificaLunghezza(std::uint8_t nCampo)
{
    const QLineEdit* casella = qobject_cast<QLineEdit*>(qoExplorerBar1->aDati(nCampo)->Controllo());
    // nCampo must name a QLineEdit field; it is only called with the four new-password indices.
    const qsizetype lunghezza = casella->text().size();
    // An empty box means "unchanged" and passes.
    if (lunghezza == 0)
        return true;
    // Example: "abc12" is 5 characters, so the message is shown and the field is refused; "abc123"
    // passes.
    if (lunghezza < 6) {
        qoSistema::Messaggio(QStringLiteral("La password deve essere almeno 6 caratteri!"), 16, QStringLiteral("Password"));
        return false;
    }
    // On success, focus moves to the matching confirmation if it is open.
    for (const Coppia& c : m_coppie)
        if (c.nuova == casella && c.conferma->isEnabled())
            c.conferma->setFocus();
    return true;
}

bool frmGestionePassword::VerificaConferme()
{
    // Indexed like m_coppie, so message i belongs to pair i.
    static const char* const messaggi[] = {
        "La password di conferma non coincide!",
        "Documenti riservati: La password di conferma non coincide!",
        "Operatore: La password di conferma non coincide!",
        "Ospite: La password di conferma non coincide!",
    };
    for (std::size_t i = 0; i < m_coppie.size(); ++i) {
        const Coppia& c = m_coppie[i];
        // Only open confirmations are compared. A new password that was typed but never confirmed
        // compares against an empty confirmation and fails.
        if (c.conferma->isEnabled() && c.nuova->text() != c.conferma->text()) {
            qoSistema::Messaggio(QString::fromUtf8(messaggi[i]), 16, QStringLiteral("Conferma Password"));
            return false;
        }
    }
    return true;
}

void frmGestionePassword::SchedaConferma(DatiScheda& /*aDati*/, std::int32_t& /*IDRecord*/)
{
    // Nothing is written unless a current password was accepted.
    if (m_livello == Livello::Nessuno)
        return;
    const bool gestore = m_livello == Livello::Gestore;
    const bool operatore = gestore || m_livello == Livello::Operatore;
    // Only what the accepted current password allows is written.
    const QString gestoreNuova = gestore ? txtPwdGestore->text() : QString();
    const QString riservatiNuova = gestore ? TxtPwdRiservati->text() : QString();
    const QString operatoreNuova = operatore ? txtPwdOperatore->text() : QString();
    // The guest password needs no level check: any accepted level may change it.
    const QString ospiteNuova = txtPwdOspite->text();
    const bool elimina = gestore && chkEliminaPassword->isChecked();

    QString resoconto;
    QString riservati;
    try {
        // Conferma is reached only after every step below has succeeded; any exception skips it
        // and marks the confirmation as failed.
        qoGestioneTabelle::GuardiaTransazione transazione(kDatabase);
        qoGestioneTabelle::GuardiaTabella tabella(QStringLiteral("TabConfigurazione"));
        if (!qoGestioneTabelle::ApriTabella(kDatabase, kSql, tabella.alias()))
            throw std::runtime_error("Configurazione");
        db::Recordset& rs = qoGestioneTabelle::colTabelle(tabella.alias());
        if (rs.isEOF())
            throw std::runtime_error("Configurazione");
        // An empty value leaves the stored column untouched.
        const auto scrivi = [&rs](const char* colonna, const QString& valore) {
            if (!valore.isEmpty())
                rs.setValue(QString::fromLatin1(colonna), valore);
        };
        scrivi("PwdGestore", gestoreNuova);
        scrivi("PwdOperatore", operatoreNuova);
        scrivi("PwdOspite", ospiteNuova);
        scrivi("PwdRiservati", riservatiNuova);
        // Applied after the writes, so it overrides a new reserved password typed on the same
        // card. Example: typing one and ticking the box stores an empty value, and the report says
        // only "eliminata".
        if (elimina)
            rs.setValue(QStringLiteral("PwdRiservati"), QString());
        // Read back after the writes, so the global copy gets the final value: the new one, the
        // old one or empty.
        riservati = rs.value(QStringLiteral("PwdRiservati")).toString();
        qoGestioneTabelle::AggiornaRecordTabella(tabella.alias());

        if (!gestoreNuova.isEmpty())
            resoconto += QStringLiteral("Password archivio modificata!\r\n");
        if (elimina)
            resoconto += QStringLiteral("Password per documenti riservati eliminata!\r\n");
        else if (!riservatiNuova.isEmpty())
            resoconto += QStringLiteral("Password per documenti riservati modificata!\r\n");
        if (!operatoreNuova.isEmpty())
            resoconto += QStringLiteral("Password operatore modificata!\r\n");
        if (!ospiteNuova.isEmpty())
            resoconto += QStringLiteral("Password ospite modificata!\r\n");
        // The table is closed before the transaction is confirmed.
        qoGestioneTabelle::ChiudiTabella(tabella.alias());
        transazione.Conferma();
    } catch (const std::exception&) {
        qoExplorerBar1->ConfermaFallita = true;
        return;
    }
    // Global data is touched only after a confirmed write.
    mDittaInLinea::ImpostaDatoGlobale(kPasswordRiservati, riservati);
    mDittaInLinea::ImpostaRiservatiProtetti(); // an open register follows at its list's next reread
    mDittaInLinea::AggiornaBarraStato();
    if (!resoconto.isEmpty())
        qoSistema::Messaggio(resoconto, 48, kTitolo);
}

void frmGestionePassword::Stampa(std::uint8_t& /*nScheda*/)
{
    // An empty table or a db::Error both count as a refusal and show the same message.
    qoGestioneTabelle::GuardiaTabella tabella(QStringLiteral("rsConfigurazione"));
    bool consentita = false;
    try {
        if (qoGestioneTabelle::ApriTabella(kDatabase, kSql, tabella.alias())) {
            db::Recordset& rs = qoGestioneTabelle::colTabelle(tabella.alias());
            // Reads the stored administrator password from the first row and compares it with the
            // print card's box; the memorandum starts from that same row.
            consentita = !rs.isEOF() && mPasswordArchivio::Coincide(txtPwd->text(), rs.value(QStringLiteral("PwdGestore")));
            if (consentita)
                StampaMemorandumPassword(rs);
        }
    } catch (const db::Error&) {
    }
    if (!consentita)
        qoSistema::Messaggio(QStringLiteral("Password errata: stampa non consentita!"), 16, kTitolo);
}

void frmGestionePassword::StampaMemorandumPassword(db::Recordset& rsConfigurazione)
{
    QOPrint stampa;
    QOPrintFont& carattere = stampa.Carattere();
    stampa.Proprietario(this);
    stampa.Orientamento(1);
    carattere.Name(QStringLiteral("Arial"));
    stampa.NuovoModello();
    stampa.InizioIntestazione();
    carattere.Bold(false);
    carattere.Size(9);
    // The header carries today's date in short form, then the archive's code and description.
    stampa.Testo(qoGestioneStringhe::DataBreve(QDate::currentDate()), 2, 10, 195, true);
    carattere.Bold(true);
    carattere.Size(12);
    stampa.Testo(QStringLiteral("Archivio:  ") + mDittaInLinea::Codice + QStringLiteral(" - ") + mDittaInLinea::Descrizione,
        6, 0, 0, true);
    carattere.Size(10);
    stampa.Testo(QStringLiteral("Password registrate"), 6, 0, 0, true);
    stampa.FineIntestazione();
    stampa.InizioPiede();
    stampa.FinePiede();
    stampa.Colonna(1, 10, 190, 1);
    // If the print does not start, the routine returns without printing any rows.
    if (!stampa.IniziaStampa(QStringLiteral("Password"), 10, 15, 0, 0, 0))
        return;
    carattere.Bold(false);
    carattere.Size(10);
    stampa.Testo(QString(), 1, 30, 0, true);
    stampa.Cella(1, QStringLiteral("Note: ") + rsConfigurazione.value(QStringLiteral("NOTE")).toString(), true);
    stampa.Testo(QString(), 1, 0, 0, true);

    const QString riga(80, u'_');
    const auto coppia = [&stampa](const QString& etichetta, const QString& valore) {
        stampa.Testo(etichetta, 1, 0, 10, false);
        stampa.Testo(valore, 1, 0, 70, false);
        stampa.FineRiga();
    };
    const auto regola = [&stampa, &riga] {
        stampa.Testo(riga, 1, 0, 10, false);
        stampa.Testo(riga, 2, 0, 195, false);
        stampa.FineRiga();
    };
    int nRighe = 0;
    // Walks from the current row to the end, stopping early if the print is cancelled; Avanzamento
    // receives the running row count.
    for (; !stampa.Annullato() && !rsConfigurazione.isEOF(); rsConfigurazione.moveNext()) {
        stampa.Avanzamento(++nRighe);
        coppia(QStringLiteral("Password Archivio"), rsConfigurazione.value(QStringLiteral("PwdGestore")).toString());
        regola();
        const QVariant riservati = rsConfigurazione.value(QStringLiteral("PwdRiservati"));
        coppia(QStringLiteral("Password Documenti Riservati"),
            riservati.isNull() ? QStringLiteral("<Non inserita>") : riservati.toString());
        regola();
    }
    stampa.Fine();
}
