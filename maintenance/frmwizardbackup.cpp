/*
 * A five-step backup wizard: a stacked widget holds one page per step, each built once by
 * CreaPassaggio. VaiAlPassaggio is the only place that changes the step, and it updates the
 * header, the four navigation buttons and the page contents through AggiornaPulsanti and
 * ImpostaPassaggio. Naviga turns a button number into a move, calling ControllaPassaggio first so
 * that steps 1 and 2 cannot be left without a ticked archive or a usable folder. The archive list
 * loads the first time step 1 is shown. The comment is composed from the ticks when step 3 is
 * reached with it empty, and the summary copies the chosen values. Fine saves the destination,
 * closes the archive in line around the backup and reopens it.
 */
#include "maintenance/frmwizardbackup.h"

#include "core/messaggio.h"
#include "core/sistema.h"
#include "core/tabelle.h"
#include "maintenance/abilitazione.h"
#include "maintenance/archivioinlinea.h"
#include "maintenance/cartelladestinazione.h"
#include "maintenance/informazioni.h"
#include "platform/db/recordset.h"
#include "platform/files/filesystem.h"
#include "platform/settings/registry.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString kChiaveRegistro = QStringLiteral("Software/Tavolent/Pelvora");
// Value name of the last destination: the constructor reads it into the folder field and Fine
// writes it before each backup, so the next run offers the same folder.
const QString kValoreBackup = QStringLiteral("Backup");
// This is both the summary's "Dati:" text and the data name given to EseguiCopiaSicurezza, so the
// name the user confirms is the one the backup gets.
const QString kDati = QStringLiteral("Backup Archivio Protocollo");
const QString kAvvertimento = QStringLiteral("Avvertimento");

// One header per step, indexed by the step number; ImpostaPassaggio converts both texts from
// UTF-8.
struct Intestazione {
    const char* titolo;
    const char* informazioni;
};

// Steps 1 to 3 show a header; 0 and 4 cover it.
const Intestazione kIntestazioni[] = {
    {"", ""},
    {"Elementi di cui eseguire la copia di sicurezza",
     "E' possibile eseguire la copia di sicurezza di una qualsiasi delle voci elencate."},
    {"Destinazione copia di sicurezza",
     "I dati di backup verranno memorizzati nel supporto di destinazione specificato."},
    {"Descrizione copia di sicurezza",
     "E' possibile aggiungere un commento descrittivo associato alla copia di sicurezza."},
    {"", ""},
};

// Builds a word-wrapped label; with punti above zero it gets a bold Tahoma font of that size (12
// for the titles of steps 0 and 4), otherwise it keeps the dialog's font.
QLabel* Testo(const QString& testo, QWidget* genitore, int punti = 0)
{
    auto* etichetta = new QLabel(testo, genitore);
    etichetta->setWordWrap(true);
    if (punti > 0) {
        QFont font(QStringLiteral("Tahoma"), punti);
        font.setBold(true);
        etichetta->setFont(font);
    }
    return etichetta;
}

// Builds the counter text: CommentoCambiato passes 256 minus the text length, so 250 typed
// characters show "(caratteri disponibili: 6)".
QString Caratteri(qsizetype disponibili)
{
    return QStringLiteral("(caratteri disponibili: ") + QString::number(disponibili) + u')';
}

} // namespace

// The window hints give a title bar without system buttons, so the dialog ends only through
// Annulla, Esc or Fine.
frmWizardBackup::frmWizardBackup(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    manutenzione::ImpostaFinestra(*this, QStringLiteral("frmWizardBackup"), QStringLiteral("Copia di sicurezza guidata"),
                                 7155, 4995);
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral("frmWizardBackup { background: white; }"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The header above the pages is visible only on steps 1 to 3, and its two labels are refilled
    // from kIntestazioni on every step change.
    m_intestazione = new QWidget(this);
    auto* intestazione = new QVBoxLayout(m_intestazione);
    m_etcTitle = new QLabel(m_intestazione);
    m_etcTitle->setObjectName(QStringLiteral("etcTitle"));
    QFont grassetto = m_etcTitle->font();
    grassetto.setBold(true);
    m_etcTitle->setFont(grassetto);
    m_etcInformazioni = Testo({}, m_intestazione);
    m_etcInformazioni->setObjectName(QStringLiteral("etcInformazioni"));
    intestazione->addWidget(m_etcTitle);
    intestazione->addWidget(m_etcInformazioni);
    layout->addWidget(m_intestazione);

    // Pages are added in step order, so a page's index in the stack equals its step and
    // setCurrentIndex(passo) shows it; the stack must exist first, as each page takes it as
    // parent.
    m_passi = new QStackedWidget(this);
    for (int passo = 0; passo <= 4; ++passo)
        m_passi->addWidget(CreaPassaggio(passo));
    layout->addWidget(m_passi, 1);

    auto* separatore = new QFrame(this);
    separatore->setFrameShape(QFrame::HLine);
    layout->addWidget(separatore);
    auto* picNav = new QWidget(this);
    picNav->setObjectName(QStringLiteral("picNav"));
    auto* pulsanti = new QHBoxLayout(picNav);
    pulsanti->addStretch();
    const char* didascalie[] = {"Annulla", "< &Indietro", "&Avanti >", "&Fine"};
    for (int i = 0; i < 4; ++i) {
        auto* pulsante = new QPushButton(QString::fromUtf8(didascalie[i]), picNav);
        pulsante->setObjectName(QStringLiteral("cmdNav"));
        // Button i+1: the index property, the argument given to Naviga and the slot i of m_cmdNav
        // all follow the 1-to-4 numbering that cmdNav maps back by subtracting one.
        pulsante->setProperty("index", i + 1);
        pulsante->setFixedSize(manutenzione::Px(1092), manutenzione::Px(312));
        connect(pulsante, &QPushButton::clicked, this, [this, i] { Naviga(i + 1); });
        pulsanti->addWidget(pulsante);
        m_cmdNav[std::size_t(i)] = pulsante;
    }
    layout->addWidget(picNav);

    // This must run after the pages exist, since m_txtTarget is created with step 2; an empty
    // value leaves the field empty, and step 2 then focuses Sfoglia.
    m_txtTarget->setText(QORegistry(kChiaveRegistro).Valore(kValoreBackup));
    // Step 0 hides the header, disables Indietro and Fine (m_fine is still false) and makes Avanti
    // the default button.
    VaiAlPassaggio(0);
}

QWidget* frmWizardBackup::CreaPassaggio(int passo)
{
    auto* pagina = new QWidget(m_passi);
    pagina->setObjectName(QStringLiteral("fraStep"));
    pagina->setProperty("index", passo);
    auto* layout = new QVBoxLayout(pagina);
    switch (passo) {
    case 0:
        layout->addWidget(Testo(QStringLiteral("Copia di sicurezza"), pagina, 12));
        layout->addWidget(Testo(
            QStringLiteral("Questa procedura guidata permette di creare una copia di sicurezza dei dati. In caso di "
                           "errore hardware o eliminazione accidentale dei dati, è possibile utilizzare la copia di "
                           "sicurezza per ripristinare i dati.\n\n\nPer proseguire scegliere Avanti, per terminare "
                           "Annulla."),
            pagina));
        break;
    case 1:
        layout->addWidget(Testo(QStringLiteral("Selezionare la casella di controllo della voce da includere nella "
                                               "copia di sicurezza."),
                                pagina));
        m_lswElenco = new QTreeWidget(pagina);
        m_lswElenco->setObjectName(QStringLiteral("lswElenco"));
        m_lswElenco->setHeaderLabels({QString(), QStringLiteral("Sigla"), QStringLiteral("Denominazione")});
        m_lswElenco->setRootIsDecorated(false);
        // The ticks are the choice; the one row drawn selected is the current one, which Space
        // ticks, kept on the column of the ticks whichever column a click lands on.
        m_lswElenco->setSelectionMode(QAbstractItemView::SingleSelection);
        m_lswElenco->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_lswElenco->setColumnWidth(0, manutenzione::Px(350));
        // Moving the current index to column 0 fires currentChanged again, now on column 0, so the
        // lambda stops after one hop; NoUpdate leaves the selection untouched.
        connect(m_lswElenco->selectionModel(), &QItemSelectionModel::currentChanged, this,
                [this](const QModelIndex& corrente) {
                    if (corrente.column() != 0)
                        m_lswElenco->selectionModel()->setCurrentIndex(corrente.siblingAtColumn(0),
                                                                       QItemSelectionModel::NoUpdate);
                });
        // Any change of a row, a tick included, and any click empties the comment, so step 3
        // composes it again from the new ticks; the lambdas read m_txtNote only when they fire,
        // after step 3 has created it.
        connect(m_lswElenco, &QTreeWidget::itemChanged, this, [this] { m_txtNote->clear(); });
        connect(m_lswElenco, &QTreeWidget::itemClicked, this, [this] { m_txtNote->clear(); });
        layout->addWidget(m_lswElenco);
        break;
    case 2: {
        layout->addWidget(Testo(QStringLiteral("Indicare il percorso di destinazione su cui memorizzare i dati della "
                                               "copia di sicurezza."),
                                pagina));
        // The medium is fixed: the summary shows its name.
        m_lstSupporto = new QListWidget(pagina);
        m_lstSupporto->setObjectName(QStringLiteral("lstSupporto"));
        m_lstSupporto->addItems({QStringLiteral("Floppy disk da 3,5 pollici"),
                                 QStringLiteral("Disco fisso, disco rimovibile o altro tipo di supporto")});
        // Row 1 is made current here, so currentItem is never null when the summary reads it.
        m_lstSupporto->setCurrentRow(1);
        m_lstSupporto->hide();
        layout->addWidget(Testo(QStringLiteral("Cartella di destinazione del backup:"), pagina));
        auto* riga = new QHBoxLayout;
        m_txtTarget = new QLineEdit(pagina);
        m_txtTarget->setObjectName(QStringLiteral("txtTarget"));
        // The field is disabled, so its text comes only from the registry at construction, from
        // Sfoglia, which receives it, and from the trimming in DestinazioneValida.
        m_txtTarget->setEnabled(false);
        m_cmdSfoglia = new QPushButton(QStringLiteral("&Sfoglia"), pagina);
        m_cmdSfoglia->setObjectName(QStringLiteral("cmdSfoglia"));
        connect(m_cmdSfoglia, &QPushButton::clicked, this, &frmWizardBackup::Sfoglia);
        riga->addWidget(m_txtTarget, 1);
        riga->addWidget(m_cmdSfoglia);
        layout->addLayout(riga);
        break;
    }
    case 3:
        layout->addWidget(Testo(QStringLiteral("Inserire un breve testo descrittivo da includere nella copia di "
                                               "sicurezza. E' possibile inserire un commento di lunghezza massima 256 "
                                               "caratteri."),
                                pagina));
        m_txtNote = new QPlainTextEdit(pagina);
        m_txtNote->setObjectName(QStringLiteral("txtNote"));
        m_etcCaratteri = new QLabel(Caratteri(kCaratteriCommento), pagina);
        m_etcCaratteri->setAlignment(Qt::AlignRight);
        // Every change to the text, typed or set by code, passes through CommentoCambiato, which
        // caps the text and refreshes the counter.
        connect(m_txtNote, &QPlainTextEdit::textChanged, this, &frmWizardBackup::CommentoCambiato);
        layout->addWidget(m_txtNote);
        layout->addWidget(m_etcCaratteri);
        break;
    case 4: {
        layout->addWidget(Testo(QStringLiteral("Completamento della copia di sicurezza guidata."), pagina, 12));
        layout->addWidget(Testo(QStringLiteral("La copia di sicurezza guidata è stata completata e sono state "
                                               "specificate le seguenti impostazioni:"),
                                pagina));
        const char* titoli[] = {"Dati:", "Supporto:", "Destinazione:", "Commento:"};
        for (int i = 0; i < 4; ++i) {
            auto* riga = new QHBoxLayout;
            auto* titolo = new QLabel(QString::fromUtf8(titoli[i]), pagina);
            QFont grassetto = titolo->font();
            grassetto.setBold(true);
            titolo->setFont(grassetto);
            QWidget* valore = nullptr;
            // Rows 0 to 2 are one-line labels kept in m_etcInfo; row 3 is the read-only comment
            // viewer.
            if (i < 3) {
                auto* etichetta = new QLabel(pagina);
                m_etcInfo[std::size_t(i)] = etichetta;
                valore = etichetta;
            } else {
                // Up to 256 characters on as many lines: wrapped, even inside a long word, and
                // scrolled when they do not fit, so that the whole comment can be read.
                m_etcInfoCommento = new QPlainTextEdit(pagina);
                m_etcInfoCommento->setReadOnly(true);
                m_etcInfoCommento->setFrameShape(QFrame::NoFrame);
                m_etcInfoCommento->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
                m_etcInfoCommento->document()->setDocumentMargin(0);
                // Top alignment keeps the "Commento:" title level with the first line of a comment
                // that may span many lines.
                titolo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
                valore = m_etcInfoCommento;
            }
            valore->setObjectName(QStringLiteral("etcInfo"));
            valore->setProperty("index", i);
            riga->addWidget(titolo);
            riga->addWidget(valore, 1);
            // The comment row alone gets stretch 1, so it takes the height the other rows leave.
            layout->addLayout(riga, i < 3 ? 0 : 1);
        }
        m_etcIstruzioni = Testo(QStringLiteral("Scegliere Fine per iniziare la copia di sicurezza, Indietro per "
                                               "modificare le impostazioni oppure Annulla per terminare senza "
                                               "eseguire la copia."),
                                pagina);
        // Fine shows this in place of the instructions while the backup runs, then swaps them
        // back.
        m_etcComp = new QLabel(QStringLiteral("Attendere prego, compattazione in corso..."), pagina);
        m_etcComp->setObjectName(QStringLiteral("etcComp"));
        m_etcComp->setAlignment(Qt::AlignCenter);
        m_etcComp->hide();
        layout->addWidget(m_etcIstruzioni);
        layout->addWidget(m_etcComp);
        break;
    }
    }
    // The trailing stretch keeps each page's content at the top.
    layout->addStretch();
    return pagina;
}

QString frmWizardBackup::Commento() const
{
    // Each line feed becomes CR LF. The 256 cap counts a line break as one character, so a
    // three-line comment of 256 characters comes out as 258.
    return m_txtNote->toPlainText().replace(u'\n', QStringLiteral("\r\n"));
}

// Reads the tick in column 0 of every top-level row and pairs column 1 (code) with column 2
// (description). The result is empty before step 1 has loaded the list.
QList<mBackupRestore::ArchivioDaCopiare> frmWizardBackup::ArchiviSelezionati() const
{
    QList<mBackupRestore::ArchivioDaCopiare> archivi;
    for (int i = 0; i < m_lswElenco->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* riga = m_lswElenco->topLevelItem(i);
        if (riga->checkState(0) == Qt::Checked)
            archivi.append({riga->text(1), riga->text(2)});
    }
    return archivi;
}

// indice is a button number: 1 cancels and 2 goes back without checks. 3 and 4 move on only when
// ControllaPassaggio returns false.
void frmWizardBackup::Naviga(int indice)
{
    switch (indice) {
    case 1:
        reject();
        break;
    case 2:
        VaiAlPassaggio(m_passo - 1);
        break;
    case 3:
        if (!ControllaPassaggio())
            VaiAlPassaggio(m_passo + 1);
        break;
    case 4:
        if (!ControllaPassaggio())
            Fine();
        break;
    }
}

void frmWizardBackup::VaiAlPassaggio(int passo)
{
    // Out-of-range steps are ignored, so Indietro from step 0 does nothing.
    if (passo < 0 || passo > 4)
        return;
    // m_fine drives the Fine button: it is set on the summary and cleared on step 3, the only step
    // Indietro reaches from the summary, so Fine is enabled only on step 4.
    if (passo == 3)
        m_fine = false;
    if (passo == 4)
        m_fine = true;
    m_passi->setCurrentIndex(passo);
    m_intestazione->setVisible(passo >= 1 && passo <= 3);
    // m_passo is updated before ImpostaPassaggio runs, and ControllaPassaggio later reads it to
    // decide which check applies.
    m_passo = passo;
    AggiornaPulsanti(passo);
    ImpostaPassaggio(passo);
}

void frmWizardBackup::AggiornaPulsanti(int passo)
{
    // Enter goes on: Avanti, on the summary Fine. A focused button is drawn as the default, as
    // Enter presses it: it stays so while the default of the wizard does not change, and the new
    // default is set before a focused button is disabled.
    if (QPushButton* predefinito = cmdNav(passo == 4 ? 4 : 3); predefinito != m_predefinito) {
        predefinito->setDefault(true);
        m_predefinito = predefinito;
    }
    cmdNav(2)->setEnabled(passo > 0);
    cmdNav(3)->setEnabled(passo < 4);
    cmdNav(4)->setEnabled(m_fine);
}

void frmWizardBackup::ImpostaPassaggio(int passo)
{
    m_etcTitle->setText(QString::fromUtf8(kIntestazioni[passo].titolo));
    m_etcInformazioni->setText(QString::fromUtf8(kIntestazioni[passo].informazioni));
    switch (passo) {
    case 1:
        // The list loads only once, so returning to step 1 keeps the user's ticks instead of
        // reloading the catalogue.
        if (m_caricaElenco) {
            CaricaElencoArchivi();
            m_caricaElenco = false;
        }
        m_lswElenco->setFocus();
        break;
    case 2:
        // With a folder already there Enter goes on; without one the picker is the way on.
        if (m_txtTarget->text().isEmpty())
            m_cmdSfoglia->setFocus();
        else
            cmdNav(3)->setFocus();
        break;
    case 3:
        // The comment is composed only while empty, so an edited comment survives. For example,
        // ticks on A01 Protocollo and B02 Fatture give two lines, "Archivio A01 Protocollo" and
        // "Archivio B02 Fatture", each ended by a line feed.
        if (m_txtNote->toPlainText().isEmpty()) {
            QString commento;
            for (const auto& archivio : ArchiviSelezionati())
                commento += QStringLiteral("Archivio ") + archivio.Codice + u' ' + archivio.Descrizione + u'\n';
            // setPlainText fires textChanged, so CommentoCambiato cuts a composed text longer than
            // 256 characters and sets the counter.
            m_txtNote->setPlainText(commento);
        }
        m_txtNote->moveCursor(QTextCursor::End);
        m_txtNote->setFocus();
        break;
    case 4:
        m_etcInfo[0]->setText(kDati);
        m_etcInfo[1]->setText(m_lstSupporto->currentItem()->text());
        m_etcInfo[2]->setText(m_txtTarget->text());
        // The summary shows the comment with plain line feeds; only Commento converts them for the
        // package.
        m_etcInfoCommento->setPlainText(m_txtNote->toPlainText());
        cmdNav(4)->setFocus();
        break;
    default:
        break;
    }
}

void frmWizardBackup::CaricaElencoArchivi()
{
    // Blocks the itemChanged that setCheckState raises, which would otherwise empty the comment
    // while the rows are filled.
    const QSignalBlocker blocco(m_lswElenco);
    m_lswElenco->clear();
    // An empty code ticks no row; otherwise each row whose code equals it is ticked and made
    // current, the last such row staying current.
    const QString inLinea = manutenzione::ArchivioInLinea::Codice();
    qoGestioneTabelle::GuardiaTabella tabella(QStringLiteral("TabCatalogo"));
    // If the query cannot be opened the list stays empty, and ControllaPassaggio then keeps the
    // user on step 1.
    if (qoGestioneTabelle::ApriTabella(QStringLiteral("dbCatalogoProtocolli"),
                                       QStringLiteral("SELECT * FROM ElencoProtocolli ORDER BY Codice"), tabella.alias())) {
        db::Recordset& righe = qoGestioneTabelle::colTabelle(tabella.alias());
        for (; !righe.isEOF(); righe.moveNext()) {
            const QString codice = righe.value(QStringLiteral("Codice")).toString();
            auto* riga = new QTreeWidgetItem(m_lswElenco, {QString(), codice,
                                                           righe.value(QStringLiteral("Descrizione")).toString()});
            const bool spuntata = !inLinea.isEmpty() && codice == inLinea;
            riga->setCheckState(0, spuntata ? Qt::Checked : Qt::Unchecked);
            if (spuntata)
                m_lswElenco->setCurrentItem(riga, 0);
        }
    }
    // Without the archive in line the first row is current: some row always shows where Space acts.
    if (!m_lswElenco->currentItem() && m_lswElenco->topLevelItemCount() > 0)
        m_lswElenco->setCurrentItem(m_lswElenco->topLevelItem(0), 0);
    qoSistema::AdattaColonne(m_lswElenco);
    if (m_lswElenco->currentItem())
        m_lswElenco->scrollToItem(m_lswElenco->currentItem());
}

bool frmWizardBackup::ControllaPassaggio()
{
    // Step 1 needs at least one tick and step 2 a folder that exists or has just been created;
    // every other step passes.
    if (m_passo == 1 && ArchiviSelezionati().isEmpty()) {
        qoSistema::Messaggio(QStringLiteral("E' obbligatorio selezionare almeno un Archivio !"), 16, kAvvertimento);
        m_lswElenco->setFocus();
        return true;
    }
    if (m_passo == 2 && !DestinazioneValida()) {
        qoSistema::Messaggio(QStringLiteral("Occorre inserire un percorso destinazione valido!"), 16, kAvvertimento);
        // After the warning the folder picker opens at once, and the wizard still stays on step 2.
        Sfoglia();
        return true;
    }
    return false;
}

// Every destination must be an existing folder: a missing one may be created on the spot.
bool frmWizardBackup::DestinazioneValida()
{
    // The trimmed text is written back, so the summary, the registry and the backup all use the
    // same path; " /dati/copie " becomes "/dati/copie".
    const QString destinazione = m_txtTarget->text().trimmed();
    m_txtTarget->setText(destinazione);
    if (destinazione.isEmpty())
        return false;
    if (QOFileSystem::EsisteCartella(destinazione))
        return true;
    const QString domanda = QStringLiteral("La cartella destinazione specificata '") + destinazione
                            + QStringLiteral("' non esiste! Si desidera crearla ?");
    // Short-circuit: nothing is created when the user declines, and the result is true only when
    // the answer is kSI and CreaCartella succeeds.
    return qoSistema::Messaggio(domanda, 68, QStringLiteral("Attenzione")) == qoSistema::kSI
           && QOFileSystem::CreaCartella(destinazione);
}

void frmWizardBackup::Sfoglia()
{
    manutenzione::SfogliaDestinazione(*m_txtTarget, *cmdNav(3));
}

void frmWizardBackup::CommentoCambiato()
{
    const QString testo = m_txtNote->toPlainText();
    // A paste can overshoot the cap, so the text is cut to its first 256 characters with signals
    // blocked, which keeps this slot from running again on its own change. The cursor is then
    // moved to the end.
    if (testo.size() > kCaratteriCommento) {
        const QSignalBlocker blocco(m_txtNote);
        m_txtNote->setPlainText(testo.left(kCaratteriCommento));
        m_txtNote->moveCursor(QTextCursor::End);
    }
    // The counter reads the text after the cut, so it never goes below zero: a 300-character paste
    // leaves 256 characters and shows 0.
    m_etcCaratteri->setText(Caratteri(kCaratteriCommento - m_txtNote->toPlainText().size()));
}

void frmWizardBackup::Fine()
{
    // When manutenzione::Consentito refuses, nothing happens and the wizard stays on the summary.
    if (!manutenzione::Consentito(10000019))
        return;
    // All four buttons are disabled, so no second Fine or Annulla can run while the backup is in
    // progress.
    for (QPushButton* pulsante : m_cmdNav)
        pulsante->setEnabled(false);
    m_etcIstruzioni->hide();
    m_etcComp->show();
    // Lets the wait label be drawn before the dialog hides.
    QApplication::processEvents();
    hide();

    const QString destinazione = m_txtTarget->text();
    // The destination is saved before the backup starts.
    QORegistry(kChiaveRegistro).ScriviValore(kValoreBackup, destinazione);
    // Code and description are read before Chiudi, since reopening needs them; with no archive in
    // line the code is empty and nothing is reopened.
    const QString codice = manutenzione::ArchivioInLinea::Codice();
    const QString descrizione = manutenzione::ArchivioInLinea::Descrizione();
    manutenzione::ArchivioInLinea::Chiudi();
    // The ticks and the comment are read again here; the hidden dialog's widgets still hold the
    // user's choices.
    mBackupRestore::EseguiCopiaSicurezza(kDati, destinazione, Commento(), ArchiviSelezionati(),
                                         manutenzione::FinestraPrincipale());
    if (!codice.isEmpty())
        manutenzione::ArchivioInLinea::Riapri(codice, descrizione);
    m_etcComp->hide();
    m_etcIstruzioni->show();
    accept();
}
