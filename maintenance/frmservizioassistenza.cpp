/*
 * Builds the support-service window and drives it through its task-panel events. The constructor
 * builds three cards (history, request, presentation) and a progress frame. It hands a
 * SessioneAssistenza the progress widgets and the "&Annulla" button, which stands in for the
 * panel's Annulla while work runs. SchedaVisualizza sets up each card as it is shown.
 * SchedaValidate checks the description length, that the archive databases are free and that the
 * user agrees before sending. While m_lavoroInCorso is set, "&Annulla" stops the work,
 * ConsentiUscita refuses the exit, and closeEvent keeps the window open except at program exit,
 * when it breaks the session off.
 */
#include "maintenance/frmservizioassistenza.h"

#include "core/database.h"
#include "core/messaggio.h"
#include "core/percorsi.h"
#include "maintenance/archivioinlinea.h"
#include "maintenance/assistenza.h"
#include "maintenance/barraavanzamento.h"
#include "maintenance/cronologiaassistenza.h"
#include "maintenance/informazioni.h"
#include "maintenance/manutenzione.h"
#include "maintenance/sessioneassistenza.h"
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/sqlite.h"
#include "platform/desktop/schermo.h"
#include "platform/dialogs/collegamento.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>

#include <algorithm>
#include <initializer_list>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace manutenzione::assistenza;

namespace {

const QString kTitoloMinuscolo = QStringLiteral("Servizio assistenza");
// A description shorter than this many characters draws a warning before sending.
constexpr int kProblemaMinimo = 50;
// How long DatabaseInUso waits for another user's lock before treating the database as in use.
constexpr int kAttesaBloccoMs = 2000;

// Each card is a group box named "corInput" that carries its index as a property;
// PosizionaPulsanti finds the cards by that name.
QGroupBox* Scheda(QWidget* host, int indice, const QString& titolo)
{
    auto* scheda = new QGroupBox(titolo, host);
    scheda->setObjectName(QStringLiteral("corInput"));
    scheda->setProperty("index", indice);
    return scheda;
}

// A database of the archive folder that another user holds: its compaction lock exists, or its
// write lock cannot be had within two seconds.
bool DatabaseInUso(const QString& percorso)
{
    // The lock file is the path with its last four characters replaced; for example, "Dati.mdb"
    // gives "Dati.Flag".
    if (QFile::exists(percorso.left(percorso.size() - 4) + QStringLiteral(".Flag")))
        return true;
    try {
        db::Connection connessione = db::Connection::open(percorso, qoGestioneTabelle::PasswordDatabase());
        connessione.setBusyTimeout(kAttesaBloccoMs);
        // A transaction begun and rolled back at once probes the database without changing it. The
        // busy timeout lets the probe wait up to 2000 ms.
        connessione.beginTrans();
        connessione.rollbackTrans();
        return false;
    } catch (const db::Error& errore) {
        // Only busy or locked errors mean the database is in use; any other error counts as free,
        // so a file that cannot be opened does not hold up the sending.
        return errore.sqliteCode() == SQLITE_BUSY || errore.number() == db::errc::Locked;
    }
}

} // namespace

frmServizioAssistenza::frmServizioAssistenza(QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmServizioAssistenza"));
    setWindowTitle(kTitolo);
    schermo::Adatta(*this, QSize(manutenzione::Px(14910), manutenzione::Px(9525)), schermo::Misura::Variabile);
    schermo::CentraAllaComparsa(*this);

    CreaCronologia();
    CreaRichiesta();
    CreaPresentazione();
    CreaAvanzamento();
    // cmdButton[0] is created hidden; MostraPulsantiScheda shows it in place of the panel's
    // Annulla.
    cmdButton[0] = new QPushButton(QStringLiteral("&Annulla"), this);
    cmdButton[0]->hide();
    // Each button passes its index, so 0, 1 and 2 keep the meanings given in cmdButton_Click.
    for (int i = 0; i < int(cmdButton.size()); ++i)
        connect(cmdButton[std::size_t(i)], &QPushButton::clicked, this, [this, i] { cmdButton_Click(i); });

    // The session receives the window, the progress bar, both info labels and the stop button, and
    // is parented to the window.
    m_sessione = new SessioneAssistenza({this, barProgress, etcUserInfo, etcFTPInfo, cmdButton[0]}, this);
    // While "&Annulla" is shown, Esc is that button and goes no further.
    m_esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    m_esc->setContext(Qt::WindowShortcut);
    connect(m_esc, &QShortcut::activated, this, [this] {
        if (cmdButton[0]->isVisible())
            cmdButton_Click(0);
        else
            qoExplorerBar1->KeyPress(27);
    });

    // Created last, when every widget that the event handlers use already exists.
    qoExplorerBar1 = new qoExplorerBar(this, *this);
}

frmServizioAssistenza::~frmServizioAssistenza() = default;

QWidget* frmServizioAssistenza::CreaCronologia()
{
    QGroupBox* scheda = Scheda(this, 0, QStringLiteral("Cronologia"));
    auto* colonna = new QVBoxLayout(scheda);
    grdCronologia = new QTableWidget(scheda);
    grdCronologia->setObjectName(QStringLiteral("grdCronologia"));
    etcNessunaRichiesta = new QLabel(QStringLiteral("Nessuna richiesta inviata al Servizio Assistenza!"), scheda);
    etcNessunaRichiesta->setAlignment(Qt::AlignCenter);
    colonna->addWidget(grdCronologia, 1);
    colonna->addWidget(etcNessunaRichiesta, 1);
    // Room the grid gives up to the progress frame while replies are fetched.
    m_spazioAvanzamento = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    colonna->addSpacerItem(m_spazioAvanzamento);
    auto* pulsanti = new QHBoxLayout;
    cmdButton[1] = new QPushButton(QStringLiteral("&Rispondi"), scheda);
    cmdButton[2] = new QPushButton(QStringLiteral("&Nuova richiesta"), scheda);
    // Rispondi stays disabled until a history row is selected, as the connection below keeps it.
    cmdButton[1]->setEnabled(false);
    pulsanti->addStretch(1);
    pulsanti->addWidget(cmdButton[1]);
    pulsanti->addWidget(cmdButton[2]);
    colonna->addLayout(pulsanti);
    connect(grdCronologia, &QTableWidget::itemSelectionChanged, this,
        [this] { cmdButton[1]->setEnabled(!grdCronologia->selectedItems().isEmpty()); });
    return scheda;
}

QWidget* frmServizioAssistenza::CreaRichiesta()
{
    QGroupBox* scheda = Scheda(this, 1, QStringLiteral("Richiesta assistenza"));
    auto* griglia = new QGridLayout(scheda);
    txtMittente = new QLineEdit(scheda);
    txtUtente = new QLineEdit(scheda);
    lblSigla = new QLabel(QStringLiteral("Sigla azienda"), scheda);
    txtCodice = new QLineEdit(scheda);
    etcDescrizione = new QLabel(scheda);
    chkInviaArchivi =
        new QCheckBox(QStringLiteral("Invia copia archivio al Servizio Assistenza per la verifica del problema"), scheda);
    // The box starts ticked, and ArchivioPredefinito ticks it again for each new request.
    chkInviaArchivi->setChecked(true);
    txtOggetto = new QLineEdit(scheda);
    txtProblema = new QPlainTextEdit(scheda);
    lblProva = new QLabel(QStringLiteral("Test di trasmissione"), scheda);
    chkProva = new QCheckBox(QStringLiteral("Questo messaggio verrà regolarmente inoltrato con le stesse modalità del "
                                            "reale servizio di assistenza. Non verrà letto dal personale di assistenza "
                                            "ma si riceverà una risposta automatica dal server di sistema."),
        scheda);
    // The text is grey while the test box is unticked; chkProva_Click turns it blue when the box
    // is ticked.
    chkProva->setStyleSheet(QStringLiteral("QCheckBox { color: rgb(192, 192, 192); }"));
    // The test line stays hidden until SchedaVisualizza finds a test request.
    lblProva->hide();
    chkProva->hide();

    griglia->addWidget(new QLabel(QStringLiteral("Azienda"), scheda), 0, 0);
    griglia->addWidget(txtMittente, 0, 1, 1, 2);
    griglia->addWidget(new QLabel(QStringLiteral("Utente"), scheda), 1, 0);
    griglia->addWidget(txtUtente, 1, 1, 1, 2);
    griglia->addWidget(chkInviaArchivi, 2, 0, 1, 3);
    griglia->addWidget(lblSigla, 3, 0);
    griglia->addWidget(txtCodice, 3, 1);
    griglia->addWidget(etcDescrizione, 3, 2);
    griglia->addWidget(new QLabel(QStringLiteral("Oggetto"), scheda), 4, 0);
    griglia->addWidget(txtOggetto, 4, 1, 1, 2);
    griglia->addWidget(new QLabel(QStringLiteral("Descrizione"), scheda), 5, 0);
    griglia->addWidget(new QLabel(QStringLiteral("Dettaglio del problema riscontrato"), scheda), 5, 1, 1, 2);
    griglia->addWidget(txtProblema, 6, 0, 1, 3);
    griglia->addWidget(lblProva, 7, 0);
    griglia->addWidget(chkProva, 7, 1, 1, 2);
    griglia->setRowStretch(6, 1);
    griglia->setColumnStretch(2, 1);

    connect(chkInviaArchivi, &QCheckBox::clicked, this, [this] { chkInviaArchivi_Click(); });
    connect(chkProva, &QCheckBox::clicked, this, [this] { chkProva_Click(); });
    return scheda;
}

QWidget* frmServizioAssistenza::CreaPresentazione()
{
    QGroupBox* scheda = Scheda(this, 2, kTitolo);
    auto* griglia = new QGridLayout(scheda);
    auto* introduzione = new QLabel(
        QStringLiteral("Questo servizio permette di inviare un messaggio al Servizio Assistenza in modo semplice ed "
                       "automatico."),
        scheda);
    introduzione->setWordWrap(true);
    griglia->addWidget(introduzione, 0, 0, 1, 2);
    const std::array<std::pair<const char*, const char*>, 4> voci = {{
        {"Richiesta assistenza", "per richiedere assistenza, preparando un nuovo messaggio ed inviandolo al servizio;"},
        {"Messaggi in arrivo", "per ricevere, se disponibili, le risposte ai messaggi inviati;"},
        {"Test di trasmissione", "per verificare la funzionalità del servizio, inviando un messaggio di prova."},
        {"Cronologia", "per visualizzare tutti i messaggi inviati e ricevuti."},
    }};
    for (int i = 0; i < int(voci.size()); ++i) {
        auto* collegamento = new dialoghi::Collegamento(QString::fromUtf8(voci[std::size_t(i)].first), scheda);
        dialoghi::Collegamento::AspettoCollegamento(collegamento);
        // Each link passes its index to etcLabel_Click: 0 opens a new request, 1 fetches replies,
        // 2 opens a test message and 3 shows the history.
        connect(collegamento, &dialoghi::Collegamento::clicked, this, [this, i] { etcLabel_Click(i); });
        etcLabel[std::size_t(i)] = collegamento;
        auto* spiegazione = new QLabel(QString::fromUtf8(voci[std::size_t(i)].second), scheda);
        spiegazione->setWordWrap(true);
        griglia->addWidget(etcLabel[std::size_t(i)], i + 1, 0);
        griglia->addWidget(spiegazione, i + 1, 1);
    }
    griglia->setRowStretch(int(voci.size()) + 1, 1);
    griglia->setColumnStretch(1, 1);
    return scheda;
}

void frmServizioAssistenza::CreaAvanzamento()
{
    corProgress = new QFrame(this);
    corProgress->setObjectName(QStringLiteral("corProgress"));
    corProgress->setFrameShape(QFrame::StyledPanel);
    corProgress->setAutoFillBackground(true);
    auto* colonna = new QVBoxLayout(corProgress);
    etcUserInfo = new QLabel(corProgress);
    etcUserInfo->setAlignment(Qt::AlignCenter);
    etcUserInfo->setStyleSheet(QStringLiteral("color: rgb(0, 0, 128); font-weight: bold;"));
    barProgress = new BarraAvanzamento(corProgress);
    barProgress->setTextVisible(false);
    barProgress->hide();
    etcFTPInfo = new QLabel(corProgress);
    etcFTPInfo->setAlignment(Qt::AlignCenter);
    etcFTPInfo->setStyleSheet(QStringLiteral("color: grey; font-size: 8pt;"));
    colonna->addWidget(etcUserInfo);
    colonna->addWidget(barProgress);
    colonna->addWidget(etcFTPInfo);
    corProgress->hide();
}

void frmServizioAssistenza::PosizionaPulsanti()
{
    // resizeEvent can call this before the panel has been created.
    if (!qoExplorerBar1)
        return;
    // "&Annulla" lies on the place of the control's own Annulla button.
    QPushButton* annulla = qoExplorerBar1->ButtonANNULLA();
    cmdButton[0]->setGeometry(QRect(annulla->mapTo(this, QPoint(0, 0)), annulla->size()));
    cmdButton[0]->raise();
    // The progress frame covers the foot of the card area.
    QRect area;
    for (QGroupBox* scheda : findChildren<QGroupBox*>(QStringLiteral("corInput"), Qt::FindDirectChildrenOnly))
        area = area.united(scheda->geometry());
    const int altezza = corProgress->sizeHint().height();
    // For example, an area whose bottom is y 540 with a frame 80 high puts the frame's top at y
    // 460.
    corProgress->setGeometry(area.left(), area.bottom() - altezza, area.width(), altezza);
}

void frmServizioAssistenza::AccorciaCronologia(bool accorcia)
{
    // The frame overlaps the grid by 200 twips.
    const int altezza = accorcia ? std::max(0, corProgress->height() - 200 / qoExplorerBar1->TwipPerPixel()) : 0;
    // For example, a frame 60 pixels high at 15 twips per pixel gives 60 - 200/15 = 60 - 13 = 47
    // pixels of spacer, using integer division.
    m_spazioAvanzamento->changeSize(0, altezza, QSizePolicy::Minimum, QSizePolicy::Fixed);
    QLayout* colonna = grdCronologia->parentWidget()->layout();
    // Invalidating and then activating makes the grid shrink or grow at once instead of at the
    // next layout pass.
    colonna->invalidate();
    colonna->activate();
}

void frmServizioAssistenza::resizeEvent(QResizeEvent* evento)
{
    QWidget::resizeEvent(evento);
    PosizionaPulsanti();
}

// ---- task-panel events -----------------------------------------------------------------------

void frmServizioAssistenza::InizializzaForm(QString& cDatabase, std::uint8_t& nInput)
{
    cDatabase.clear();
    // The data count is kTotaleDati, and each datum is bound by the table in InizializzaInput.
    nInput = kTotaleDati;
    m_impostata = true;
    // The session's event, error and cancel flags start cleared.
    m_sessione->lEvento = m_sessione->lErrore = m_sessione->lAnnulla = false;
}

void frmServizioAssistenza::InizializzaInput(DatiScheda& aDati)
{
    // A required box is named in its message by its label.
    const struct
    {
        QWidget* controllo;
        const char* descrizione;
        bool obbligatorio;
        int lunghezza; // 0: no limit
    } campi[kTotaleDati] = {
        {txtMittente, "Azienda", true, 50},
        {txtProblema, "Descrizione", true, 0},
        {txtOggetto, "Oggetto", true, 50},
        {chkInviaArchivi, "", false, 0},
        {txtUtente, "Utente", true, 20},
        {chkProva, "", false, 0},
        {txtCodice, "Codice archivio", true, 16},
    };
    // Row i of the table binds datum i, so the rows must stay in the order of the data indexes
    // such as kDatoCodice and kDatoProblema.
    for (std::uint8_t i = 0; i < kTotaleDati; ++i) {
        DatoScheda& dato = *aDati[i];
        dato.setControllo(campi[i].controllo);
        dato.Descrizione = QString::fromUtf8(campi[i].descrizione);
        dato.Obbligatorio = campi[i].obbligatorio;
        // A length of 0 leaves the datum's length as it was.
        if (campi[i].lunghezza > 0)
            dato.setLunghezza(campi[i].lunghezza);
    }
    DatoScheda& codice = *aDati[kDatoCodice];
    codice.Tipo = DatoScheda::kTesto;
    codice.OpzioneCodice = true;
    codice.OpzioneChiave = true;
    // The code field offers a search through ElencoApriArchivio and is decoded against
    // ElencoProtocolli, with the description shown in etcDescrizione.
    codice.ImpostaRicerca(manutenzione::FinestraPrincipale(), QStringLiteral("ElencoApriArchivio"), txtCodice,
        etcDescrizione);
    codice.ParametriDecodifica({QStringLiteral("VerificaCodice"), QStringLiteral("dbCatalogoProtocolli"),
        QStringLiteral("SELECT Descrizione FROM ElencoProtocolli WHERE Trim(Codice)='@VALORE'"),
        QVariant::fromValue<QObject*>(etcDescrizione), QStringLiteral("Descrizione")});
    qoExplorerBar1->ImpostaValidate(kDatoCodice);
    qoExplorerBar1->ImpostaValidate(kDatoProblema);

    ImpostaColonne(*grdCronologia);
    cCodiceRichiesta.clear();
    // Each preparation starts with no request code and with the archive in line as the default.
    ArchivioPredefinito();
}

void frmServizioAssistenza::ArchivioPredefinito()
{
    chkInviaArchivi->setChecked(true);
    // Dropping the code kept by an untick stops a later tick from bringing back an old code.
    m_codiceSospeso.clear();
    txtCodice->setText(manutenzione::ArchivioInLinea::Codice());
    etcDescrizione->setText(manutenzione::ArchivioInLinea::Descrizione());
}

void frmServizioAssistenza::MenuComando(std::int32_t& nTipo, QString& cComando, std::uint8_t& /*nScheda*/,
                                        bool& AnnullaComando)
{
    // The menu's message-receipt command is handled here and cancelled for the panel.
    if (nTipo == 2 && cComando == QLatin1String("RicezioneMessaggi")) {
        AnnullaComando = true;
        CercaRisposte();
    }
}

void frmServizioAssistenza::SchedaCarica(DatiScheda& /*aDati*/, std::int32_t& /*IDRecord*/,
                                         QString& /*cIntestazione*/, std::uint8_t& nScheda)
{
    // The control has just cleared the fields: the archive copy starts ticked, on the archive in line.
    ArchivioPredefinito();
    PosizionaPulsanti();
    CaricaCronologia();
    // The message column takes the viewport width left after the sender, date and attachment
    // columns, with a minimum of 100. For example, a viewport of 800 with columns of 150, 120 and
    // 80 leaves 450.
    grdCronologia->setColumnWidth(kMessaggio,
        std::max(grdCronologia->viewport()->width() - grdCronologia->columnWidth(kMittente)
                - grdCronologia->columnWidth(kDataOra) - grdCronologia->columnWidth(kAllegato),
            100));
    nScheda = 3;
}

void frmServizioAssistenza::SchedaModificata(DatiScheda& /*aDati*/, bool& lModificata)
{
    lModificata = false;
}

void frmServizioAssistenza::MostraPulsantiScheda(bool pulsantiControllo)
{
    // Exactly one of the two Annulla buttons is visible at any time.
    qoExplorerBar1->ButtonANNULLA()->setVisible(pulsantiControllo);
    cmdButton[0]->setVisible(!pulsantiControllo);
    if (!pulsantiControllo)
        PosizionaPulsanti();
}

void frmServizioAssistenza::SchedaVisualizza(DatiScheda& /*aDati*/, std::int32_t& nTipo, std::uint8_t& nScheda)
{
    // Only display events of type 2 are handled here.
    if (nTipo != 2)
        return;
    const bool cronologiaVuota = grdCronologia->rowCount() == 0;
    switch (nScheda) {
    case 0:
        cCodiceRichiesta.clear();
        m_risposta = false;
        txtOggetto->clear();
        txtProblema->clear();
        txtOggetto->setEnabled(true);
        MostraPulsantiScheda(true);
        etcNessunaRichiesta->setVisible(cronologiaVuota);
        grdCronologia->setVisible(!cronologiaVuota);
        break;
    case 1:
        // Nothing to fill in for a service that has no server to send to.
        if (LeggiImpostazioni().server.isEmpty()) {
            SegnalaServerMancante();
            // Goes back to the card remembered in m_schedaDiPartenza.
            qoExplorerBar1->setSchedaInput(m_schedaDiPartenza);
            return;
        }
        // The test option can be changed only for a request that has no code yet; a reply keeps
        // the state its protocol gives it.
        chkProva->setEnabled(cCodiceRichiesta.isEmpty());
        // A protocol that contains kProva marks a test, so a reply to a test is sent as a test
        // too.
        if (cCodiceRichiesta.contains(kProva))
            chkProva->setChecked(true);
        chkProva->setVisible(chkProva->isChecked());
        lblProva->setVisible(chkProva->isChecked());
        // A new request takes its protocol from the current time; a reply keeps the code that
        // Rispondi set.
        if (cCodiceRichiesta.isEmpty())
            cCodiceRichiesta = CodiceRichiesta(manutenzione::Adesso());
        txtOggetto->setToolTip(QStringLiteral("Protocollo: ") + cCodiceRichiesta);
        qoExplorerBar1->ButtonOK()->setText(QStringLiteral("&Invia"));
        // With an empty history the panel's own Annulla is shown; otherwise "&Annulla" takes its
        // place.
        MostraPulsantiScheda(cronologiaVuota);
        break;
    case 2:
        qoExplorerBar1->NascondiSchedaInput(3);
        etcLabel[0]->parentWidget()->setEnabled(true);
        break;
    default:
        break;
    }
    // Card 1 is never remembered as the starting card, so leaving it always lands on another card.
    if (nScheda != 1)
        m_schedaDiPartenza = nScheda;
    qoExplorerBar1->ButtonOK()->setVisible(nScheda == 1);
}

void frmServizioAssistenza::SchedaValidate(DatiScheda& /*aDati*/, bool& Annulla, std::uint8_t& nControllo)
{
    // Only the final check, control 255, of a confirm not already cancelled is handled.
    if (nControllo != 255 || Annulla)
        return;
    // For example, a 30-character description triggers the warning; any answer but OK cancels and
    // puts the focus back in the text.
    if (txtProblema->toPlainText().size() < kProblemaMinimo
        && qoSistema::Messaggio(
               QStringLiteral("Le informazioni inserite potrebbero non essere sufficenti per il servizio assistenza: è "
                              "consigliabile inserire una descrizione più dettagliata!\r\n\r\nSelezionare OK per "
                              "continuare comunque, altrimenti selezionare ANNULLA per integrare il messaggio."),
               33, kTitoloMinuscolo)
            != qoSistema::kOK) {
        Annulla = true;
        txtProblema->setFocus();
        return;
    }
    // When archives are to be sent, every database must be free first, and the user may give up.
    if (chkInviaArchivi->isChecked() && !ArchiviLiberi()) {
        Annulla = true;
        return;
    }
    QString domanda = QStringLiteral("Si stanno per inviare informazioni al Servizio Assistenza: accertarsi di essere "
                                     "connessi ad internet!\r\n\r\nSelezionare OK per continuare, altrimenti ANNULLA "
                                     "per rinunciare.");
    // When the archive goes too, the question names it and says its data and documents will be
    // sent.
    if (chkInviaArchivi->isChecked())
        domanda += QStringLiteral("\r\nInsieme alla richiesta verrà inviata una copia completa dell'archivio ")
            + txtCodice->text().trimmed() + QStringLiteral(", con i dati e i documenti che contiene.");
    // Any answer but OK cancels the sending.
    if (qoSistema::Messaggio(domanda, 65, kTitolo) != qoSistema::kOK)
        Annulla = true;
}

bool frmServizioAssistenza::ArchiviLiberi()
{
    // With no archive in line there is nothing to check.
    if (manutenzione::ArchivioInLinea::Codice().isEmpty())
        return true;
    const QDir cartella(qoSistema::Percorso(5));
    const QStringList database =
        cartella.entryList({QStringLiteral("*.mdb")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    // Databases are checked in name order, ignoring case. A busy database is tested again after
    // each OK until it is free or the user cancels.
    for (const QString& nome : database) {
        while (DatabaseInUso(cartella.filePath(nome))) {
            if (qoSistema::Messaggio(
                    QStringLiteral("Per inviare gli archivi al Servizio Assistenza è necessario che nessun altro utente "
                                   "utilizzi il programma durante la fase di invio: verificare e premere OK per "
                                   "continuare."),
                    49)
                != qoSistema::kOK)
                return false;
        }
    }
    return true;
}

// ---- the window's own controls -----------------------------------------------------------------

void frmServizioAssistenza::cmdButton_Click(int Index)
{
    switch (Index) {
    case 0:
        // While work runs the button stops it; otherwise it goes back to the history card.
        if (m_lavoroInCorso)
            InterrompiInvio();
        else
            qoExplorerBar1->setSchedaInput(0);
        break;
    case 1:
        Rispondi();
        break;
    case 2:
        qoExplorerBar1->setSchedaInput(1);
        break;
    default:
        break;
    }
}

void frmServizioAssistenza::etcLabel_Click(int Index)
{
    switch (Index) {
    case 0:
        qoExplorerBar1->setSchedaInput(1);
        break;
    case 1:
        CercaRisposte();
        break;
    case 2:
        chkProva->setChecked(true);
        chkProva_Click();
        qoExplorerBar1->setSchedaInput(1);
        break;
    case 3:
        qoExplorerBar1->setSchedaInput(0);
        break;
    default:
        break;
    }
}

void frmServizioAssistenza::chkInviaArchivi_Click()
{
    const bool invia = chkInviaArchivi->isChecked();
    lblSigla->setEnabled(invia);
    txtCodice->setEnabled(invia);
    etcDescrizione->setVisible(invia);
    if (invia) {
        // Ticking the box again restores the code kept at the last untick.
        txtCodice->setText(m_codiceSospeso);
    } else {
        m_codiceSospeso = txtCodice->text();
        txtCodice->clear();
    }
}

void frmServizioAssistenza::chkProva_Click()
{
    chkProva->setStyleSheet(chkProva->isChecked() ? QStringLiteral("QCheckBox { color: rgb(0, 0, 192); }")
                                                  : QStringLiteral("QCheckBox { color: rgb(192, 192, 192); }"));
}

void frmServizioAssistenza::Rispondi()
{
    const int riga = grdCronologia->currentRow();
    const QTableWidgetItem* codice = riga >= 0 ? grdCronologia->item(riga, kProtocollo) : nullptr;
    if (!codice || grdCronologia->selectedItems().isEmpty())
        return;
    // Replying to a closed case (state "C") asks for confirmation first, unless its protocol marks
    // a test.
    if (!codice->text().contains(kProva) && StatoCaso(*grdCronologia, riga) == QLatin1String("C")
        && qoSistema::Messaggio(
               QStringLiteral("Avvertenza: si sta mandando una richiesta con riferimento ad una pratica già chiusa che "
                              "verrà così riaperta; si vuole proseguire comunque?"),
               52, kTitolo)
            != qoSistema::kSI)
        return;
    const QTableWidgetItem* oggetto = grdCronologia->item(riga, kOggetto);
    // The subject column holds 50 characters.
    txtOggetto->setText((QStringLiteral("RE: ") + (oggetto ? oggetto->text() : QString())).left(50));
    // A reply's subject stays locked; AbilitaInput keeps it locked while m_risposta is set.
    txtOggetto->setEnabled(false);
    m_risposta = true;
    // The reply reuses the case's protocol, so SchedaVisualizza does not create a new one.
    cCodiceRichiesta = codice->text();
    qoExplorerBar1->setSchedaInput(1);
}

void frmServizioAssistenza::AbilitaInput(bool abilitati)
{
    for (QWidget* controllo : std::initializer_list<QWidget*>{txtUtente, txtMittente, txtProblema, chkInviaArchivi})
        controllo->setEnabled(abilitati);
    // A reply keeps its subject, and the archive code follows its box.
    txtOggetto->setEnabled(abilitati && !m_risposta);
    txtCodice->setEnabled(abilitati && chkInviaArchivi->isChecked());
}

// ---- closing ---------------------------------------------------------------------------------

bool frmServizioAssistenza::ConsentiUscita()
{
    if (!m_lavoroInCorso)
        return true;
    // While a session runs the exit is refused, after the user is told why.
    qoSistema::Messaggio(QStringLiteral("Il Servizio Assistenza sta comunicando con il server: attendere la fine "
                                        "dell'operazione, oppure interromperla, prima di uscire dal programma."),
        48, kTitolo);
    return false;
}

void frmServizioAssistenza::closeEvent(QCloseEvent* evento)
{
    if (!m_lavoroInCorso) {
        evento->accept();
        return;
    }
    // During a session only the end of the program closes the window: the session is broken off.
    if (!MainModulo::UscitaInCorso()) {
        evento->ignore();
        return;
    }
    // The session is broken off before the close is accepted.
    m_sessione->Interrompi();
    evento->accept();
}
