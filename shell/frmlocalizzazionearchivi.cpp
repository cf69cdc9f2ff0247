/*
 * Runs the dialog that decides where the ARCHIVI.QO data folder lives. SchedaAzzera picks one of
 * three modes from cPercorsoPrecedente and cDatabase: 0 to change the path, 1 for a first start, 2
 * when the data cannot be reached; it then sets the texts. A path comes from "Sfoglia", or is
 * typed after F12. ValutaPercorso splits the path and classifies it as invalid, not writable, a
 * new structure or existing data, caching the parts and the subfolder to add in members.
 * SchedaValidate refuses unusable paths for the current mode. SchedaConferma leaves the chosen
 * folder in cNuovoPercorso and sets lCreaStruttura when no database is there yet.
 */
#include "shell/frmlocalizzazionearchivi.h"

#include "core/messaggio.h"
#include "core/processi.h"
#include "framework/finestrafissa.h"
#include "platform/dialogs/filedialogs.h"
#include "platform/files/filesystem.h"
#include "platform/files/montaggi.h"
#include "shell/teleassistenza.h"

#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QVBoxLayout>

namespace {

// Both markers are upper case because they are searched in an upper-cased copy of the path.
const QString kArchivi = QStringLiteral("/ARCHIVI.QO/");
const QString kCartellaProgramma = QStringLiteral("/ARCHIVI.QO/PELVORA/");
const QString kSonda = QStringLiteral("AYBDR354903443BDFOHVDSHR4UYVHW894375943DSF");

// A folder of a unique name made in `cCartella` and removed with a plain rmdir: an existing folder is
// never the probe, so it is never removed.
bool provaScritturaPredefinita(const QString& cCartella)
{
    QDir cartella(cCartella);
    if (!cartella.exists())
        return false;
    // Up to 16 random names are tried; if every one of them already exists, the folder counts as
    // not writable.
    for (int tentativo = 0; tentativo < 16; ++tentativo) {
        const QString nome = kSonda + QString::number(QRandomGenerator::global()->generate(), 16).toUpper();
        if (cartella.exists(nome))
            continue;
        // Both steps must succeed: a folder that can be made but not removed also reports "not
        // writable".
        return cartella.mkdir(nome) && cartella.rmdir(nome);
    }
    return false;
}

frmLocalizzazioneArchivi::ProvaScrittura& provaScrittura()
{
    // One replaceable test per process, shared by every dialog.
    static frmLocalizzazioneArchivi::ProvaScrittura prova = provaScritturaPredefinita;
    return prova;
}

// The file named without regard to case, as data copied from elsewhere may spell it.
bool esisteFile(const QString& cCartella, const QString& cNome)
{
    // An empty folder is false without any lookup.
    return !cCartella.isEmpty() && !QOFileSystem::RisolviFile(cCartella, cNome).isEmpty();
}

QLabel* etichetta(QWidget* genitore, int indice, qreal punti, Qt::Alignment allineamento)
{
    auto* label = new QLabel(genitore);
    label->setObjectName(QStringLiteral("etcLabel"));
    label->setProperty("index", indice);
    QFont carattere(QStringLiteral("Verdana"));
    carattere.setPointSizeF(punti);
    carattere.setBold(true);
    label->setFont(carattere);
    label->setAlignment(allineamento);
    label->setWordWrap(true);
    return label;
}

} // namespace

frmLocalizzazioneArchivi::frmLocalizzazioneArchivi(QWidget* proprietario)
    : QDialog(proprietario, finestre::kDialogoFisso)
{
    setObjectName(QStringLiteral("frmLocalizzazioneArchivi"));
    setWindowTitle(QStringLiteral("Localizzazione Archivi"));
    // Integer division gives a fixed size of 969 × 568.
    finestre::FinestraFissa(*this, QSize(14535 / 15, 8520 / 15));

    auto* scheda = new QFrame(this);
    scheda->setObjectName(QStringLiteral("corInput"));
    scheda->setProperty("index", 0);
    scheda->setAutoFillBackground(true);
    scheda->setStyleSheet(QStringLiteral("QFrame#corInput { background-color: #E0E0E0; }"));

    // Labels 0, 1, 2, 3 and 5 exist; slot 4 is never filled.
    m_etcLabel[0] = etichetta(scheda, 0, 14.25, Qt::AlignCenter);
    m_etcLabel[0]->setStyleSheet(QStringLiteral("color: #8080FF;"));
    m_etcLabel[1] = etichetta(scheda, 1, 9.75, Qt::AlignCenter);
    m_etcLabel[3] = etichetta(scheda, 3, 9.75, Qt::AlignCenter);
    m_etcLabel[2] = etichetta(scheda, 2, 9.75, Qt::AlignLeft | Qt::AlignVCenter);
    m_etcLabel[5] = etichetta(scheda, 5, 9.75, Qt::AlignCenter);
    m_etcLabel[5]->hide();

    txtTarget = new QLineEdit(scheda);
    txtTarget->setObjectName(QStringLiteral("txtTarget"));
    QFont carattere(QStringLiteral("Verdana"), 12);
    carattere.setBold(true);
    txtTarget->setFont(carattere);
    txtTarget->setAlignment(Qt::AlignCenter);
    txtTarget->setReadOnly(true);
    cmdSfoglia = new QPushButton(QStringLiteral("&Sfoglia"), scheda);
    cmdSfoglia->setObjectName(QStringLiteral("cmdSfoglia"));
    connect(cmdSfoglia, &QPushButton::clicked, this, &frmLocalizzazioneArchivi::cmdSfoglia_Click);

    cmdTeleAssistenza = new QPushButton(QStringLiteral("&Clicca qui per avviare una sessione di TeleAssistenza"), scheda);
    cmdTeleAssistenza->setObjectName(QStringLiteral("cmdTeleAssistenza"));
    QFont pulsante(QStringLiteral("MS Sans Serif"));
    pulsante.setPointSizeF(9.75);
    pulsante.setBold(true);
    cmdTeleAssistenza->setFont(pulsante);
    cmdTeleAssistenza->setStyleSheet(QStringLiteral("color: white;"));
    cmdTeleAssistenza->hide();
    connect(cmdTeleAssistenza, &QPushButton::clicked, this, &frmLocalizzazioneArchivi::cmdTeleAssistenza_Click);

    auto* riga = new QHBoxLayout;
    riga->addWidget(txtTarget, 1);
    riga->addWidget(cmdSfoglia);
    auto* colonna = new QVBoxLayout(scheda);
    // Label 3 (the "close the program" text) sits above label 2 (the instruction); label 5 (the
    // verdict) goes below the path row.
    for (int indice : {0, 1, 3, 2})
        colonna->addWidget(m_etcLabel[std::size_t(indice)]);
    colonna->addLayout(riga);
    colonna->addWidget(m_etcLabel[5]);
    colonna->addStretch(1);
    colonna->addWidget(cmdTeleAssistenza, 0, Qt::AlignLeft);

    qoExplorerBar1 = new qoExplorerBar(this, *this);
    // Enter confirms the place shown: OK is the default button, "Sfoglia" only a button of its own.
    cmdSfoglia->setAutoDefault(false);
    qoExplorerBar1->ButtonOK()->setDefault(true);
}

void frmLocalizzazioneArchivi::ImpostaProvaScrittura(ProvaScrittura prova)
{
    // An empty function restores the default probe.
    provaScrittura() = prova ? std::move(prova) : ProvaScrittura(provaScritturaPredefinita);
}

// --- Set-up -------------------------------------------------------------------------------------

void frmLocalizzazioneArchivi::InizializzaForm(QString& /*cDatabase*/, std::uint8_t& nInput)
{
    nInput = 1;
}

void frmLocalizzazioneArchivi::InizializzaInput(DatiScheda& aDati)
{
    aDati.at(0)->setControllo(txtTarget);
}

void frmLocalizzazioneArchivi::SchedaModificata(DatiScheda& /*aDati*/, bool& lModificata)
{
    lModificata = false;
}

void frmLocalizzazioneArchivi::SchedaAzzera(DatiScheda& /*aDati*/, QString& /*cIntestazione*/)
{
    lCreaStruttura = false;
    nModalita = 0;
    // Modes are chosen in this order: start at 0; become 2 when the previous folder lacks the
    // database; become 1 when there is no previous folder. Example: an empty previous path fails
    // esisteFile, so it becomes 2, then 1.
    if (!esisteFile(cPercorsoPrecedente, cDatabase))
        nModalita = 2;
    txtTarget->setText(cPercorsoPrecedente);
    if (cPercorsoPrecedente.isEmpty()) {
        nModalita = 1;
        // With no previous path, the user's home folder is offered, with its final "/".
        txtTarget->setText(QDir::homePath() + u'/');
    }
    cSottocartella.clear();
    ImpostaTesti(nModalita);
}

void frmLocalizzazioneArchivi::ImpostaTesti(std::uint8_t modalita)
{
    // Row modalita, column label index; modalita must be 0, 1 or 2.
    static const char* const testi[3][3] = {
        {"Stai modificando il percorso dei DATI",
            "Attualmente i tuoi dati sono nella cartella  ' ARCHIVI.QO '  nel percorso sottoindicato",
            "Clicca su SFOGLIA e localizza il nuovo percorso"},
        {"PELVORA - Primo Avvio su questo computer", "Dove vuoi memorizzare i dati?    (cartella 'ARCHIVI.QO')",
            "Clicca su SFOGLIA e localizza il percorso"},
        {"ERRORE - Dati non raggiungibili", "Se è la prima volta che ricevi questo messaggio, NON PROSEGUIRE!",
            "Prosegui solo se sei sicuro che la cartella si trova in un altro percorso"},
    };
    for (int indice = 0; indice < 3; ++indice)
        etcLabel(indice)->setText(QString::fromUtf8(testi[modalita][indice]));
    const bool irraggiungibile = modalita == 2;
    if (irraggiungibile) {
        // Only mode 2 splits the shown path, to name its server in label 3.
        ScomponiPercorso(txtTarget->text());
        etcLabel(3)->setText(cServer.isEmpty()
                ? QStringLiteral("Chiudi il programma e verifica il percorso")
                : QStringLiteral("Chiudi il programma e verifica le connessioni con il server  ' ") + cServer
                    + QStringLiteral(" '"));
    }
    // Label 3 and the TeleAssistenza button appear only in mode 2.
    etcLabel(3)->setVisible(irraggiungibile);
    cmdTeleAssistenza->setVisible(irraggiungibile);
}

// --- Rating -------------------------------------------------------------------------------------

void frmLocalizzazioneArchivi::ScomponiPercorso(const QString& cPercorso)
{
    cRadice = cPercorso;
    cCartellaArchivi.clear();
    cCartellaProgramma.clear();
    cServer = QOFileSystem::ServerDiRete(cPercorso);
    const QString maiuscolo = cPercorso.toUpper();
    // Example: for "//srv/dati/Archivi.qo/Pelvora/", cRadice is "//srv/dati" and both
    // cCartellaArchivi and cCartellaProgramma are "/Archivi.qo/Pelvora/". The slices keep the
    // original letter case.
    if (const qsizetype p = maiuscolo.indexOf(kArchivi); p >= 0) {
        cRadice = cPercorso.left(p);
        cCartellaArchivi = cPercorso.mid(p);
    }
    if (const qsizetype q = maiuscolo.lastIndexOf(kCartellaProgramma); q >= 0)
        cCartellaProgramma = cPercorso.mid(q);
}

std::uint8_t frmLocalizzazioneArchivi::ValutaPercorso(const QString& cPercorso)
{
    cSottocartella.clear();
    std::uint8_t nEsito = kNonValido;
    // The split runs even for a relative path, so cServer and the parts always describe the last
    // path evaluated.
    ScomponiPercorso(cPercorso);
    if (!QDir::isAbsolutePath(cPercorso))
        return kNonValido;
    // Inside the program folder, data must already be there, or the path is invalid.
    if (!cCartellaProgramma.isEmpty()) {
        if (esisteFile(cPercorso, cDatabase))
            nEsito = kDatiEsistenti;
    } else if (!cCartellaArchivi.isEmpty()) {
        if (esisteFile(cPercorso + QStringLiteral("Pelvora/"), cDatabase))
            nEsito = kDatiEsistenti;
        cSottocartella = QStringLiteral("Pelvora/");
    } else {
        // A bare folder must be writable before a new ARCHIVI.QO/Pelvora structure is offered
        // there.
        if (!provaScrittura()(cPercorso))
            return kNonScrivibile;
        nEsito = kNuovaStruttura;
        cSottocartella = QStringLiteral("ARCHIVI.QO/Pelvora/");
        if (esisteFile(cPercorso + cSottocartella, cDatabase))
            nEsito = kDatiEsistenti;
    }
    // Existing data also requires write access to the data folder itself.
    if (nEsito == kDatiEsistenti && !provaScrittura()(cPercorso + cSottocartella))
        nEsito = kNonScrivibile;
    return nEsito;
}

namespace {

// The text box's path with its final "/" (a path typed after F12 may lack it).
QString percorsoCasella(QLineEdit* casella)
{
    // The tidied path is also written back to the box, so later reads see the same text.
    QString percorso = casella->text().trimmed();
    if (!percorso.isEmpty() && !percorso.endsWith(u'/'))
        casella->setText(percorso += u'/');
    return percorso;
}

} // namespace

void frmLocalizzazioneArchivi::MostraEsitoPercorso()
{
    QString testo;
    switch (ValutaPercorso(percorsoCasella(txtTarget))) {
    case kNuovaStruttura:
        // In mode 2 the data must be found, not created, so a new-structure path is shown as
        // invalid.
        testo = nModalita == 2 ? QStringLiteral("(Percorso NON VALIDO! Occorre trovare la cartella 'ARCHIVI.QO')")
                               : QStringLiteral("(Percorso valido per creare una NUOVA STRUTTURA 'ARCHIVI.QO')");
        break;
    case kDatiEsistenti:
        testo = QStringLiteral("(Percorso valido per collegare dati esistenti)");
        break;
    case kNonScrivibile:
        testo = QStringLiteral(
            "(Percorso NON VALIDO! - L'utente non dispone delle autorizzazioni di lettura/scrittura)");
        break;
    default:
        testo = QStringLiteral("(Percorso NON VALIDO!)");
        break;
    }
    etcLabel(5)->setText(testo);
    etcLabel(5)->show();
}

// --- Commands -----------------------------------------------------------------------------------

void frmLocalizzazioneArchivi::cmdSfoglia_Click()
{
    QOFolderBrowser selettore;
    selettore.Proprietario = this;
    selettore.CartellaIniziale = txtTarget->text();
    selettore.Titolo = QStringLiteral("Selezionare la cartella destinazione");
    // A cancelled browse (empty result) keeps the current text, and its verdict is still shown.
    QString cartella = selettore.Sfoglia();
    if (!cartella.isEmpty()) {
        if (!cartella.endsWith(u'/'))
            cartella += u'/';
        txtTarget->setText(cartella);
    }
    MostraEsitoPercorso();
}

void frmLocalizzazioneArchivi::cmdTeleAssistenza_Click()
{
    const QString processo = MainModulo::ProcessoTeleAssistenza();
    // The warning appears only when a TeleAssistenza process name is known and already running;
    // the session starts in either case.
    if (!processo.isEmpty() && qoSistema::ProcessoAttivo(processo))
        qoSistema::Messaggio(QStringLiteral("È già attiva una sessione di TeamViewer.\r\n"
                                            "Verrà chiusa automaticamente e attivata la TeleAssistenza compatibile.\r\n"
                                            "Al riavvio del computer verrà ripristinata la situazione attuale."),
            64, windowTitle());
    MainModulo::AvviaTeleAssistenza(this, true);
}

void frmLocalizzazioneArchivi::keyPressEvent(QKeyEvent* evento)
{
    // F12 lets the path be typed by hand; nothing locks the box again.
    if (evento->key() == Qt::Key_F12)
        txtTarget->setReadOnly(false);
    QDialog::keyPressEvent(evento);
}

// --- Validation and confirmation ------------------------------------------------------------------

void frmLocalizzazioneArchivi::SchedaValidate(DatiScheda& /*aDati*/, bool& Annulla, std::uint8_t& nControllo)
{
    // Only the whole-card check (255) does anything.
    if (nControllo != 255)
        return;
    const QString percorso = percorsoCasella(txtTarget);
    const auto rifiuta = [&](const QString& testo, long stile, const QString& titolo) {
        qoSistema::Messaggio(testo, stile, titolo);
        Annulla = true;
    };
    if (percorso.isEmpty())
        return rifiuta(QStringLiteral("È obbligatorio indicare il percorso dove si desidera localizzare la cartella "
                                      "Archivi.qo!"),
            64, QStringLiteral("Attenzione"));
    if (!QDir(percorso).exists())
        return rifiuta(QStringLiteral("La cartella destinazione specificata '") + percorso + QStringLiteral("' non esiste!"),
            64, QStringLiteral("Attenzione"));
    const std::uint8_t nEsito = ValutaPercorso(percorso);
    // In mode 2, only a path that already holds the data passes.
    if (nModalita == 2 && nEsito != kDatiEsistenti)
        return rifiuta(QStringLiteral("Cartella 'ARCHIVI.QO' non trovata! Seleziona il percorso corretto!"), 0, {});
    // Outside mode 2, new structures and existing data both pass.
    if (nEsito == kNonValido || nEsito == kNonScrivibile)
        rifiuta(QStringLiteral("Percorso NON valido! Seleziona un percorso corretto!"), 0, {});
}

void frmLocalizzazioneArchivi::SchedaConferma(DatiScheda& /*aDati*/, std::int32_t& /*IDRecord*/)
{
    // Relies on cSottocartella from the evaluation in SchedaValidate. Example: "D:/Dati/" judged
    // as a new structure gives "D:/Dati/ARCHIVI.QO/Pelvora/".
    const QString nuovo = percorsoCasella(txtTarget) + cSottocartella;
    // Folder names differ by letter case here: only the same text is the same place.
    if (nuovo == cPercorsoPrecedente) {
        qoSistema::Messaggio(QStringLiteral("Nessuna modifica al percorso precedente!\r\nI dati sono nella cartella ")
            + cPercorsoPrecedente);
        return;
    }
    if (qoSistema::Messaggio(QStringLiteral("Nuovo percorso: ") + nuovo + QStringLiteral("\r\nConfermi?"), 36,
            QStringLiteral("Percorso ARCHIVI.QO"))
        != qoSistema::kSI)
        return;
    cNuovoPercorso = nuovo;
    // The structure is to be created when the database is not found at the new path.
    lCreaStruttura = !esisteFile(cNuovoPercorso, cDatabase);
}
