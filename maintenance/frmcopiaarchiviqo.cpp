/*
 * Dialog that copies the whole Archivi.qo folder. It shows the source folder, a help page loaded
 * after construction, an optional online-guide link, the target path and the last copy's date and
 * estimated time. The target can only be filled from the registry or through Sfoglia. accept
 * validates the target, stores it in the registry, runs EseguiCopia synchronously behind a
 * progress dialog, then closes. closeEvent, reject, accept and ConsentiUscita all refuse to act
 * while m_copia reports a copy in progress.
 */
#include "maintenance/frmcopiaarchiviqo.h"

#include "core/messaggio.h"
#include "core/percorsi.h"
#include "maintenance/abilitazione.h"
#include "maintenance/cartelladestinazione.h"
#include "maintenance/informazioni.h"
#include "maintenance/manutenzione.h"
#include "platform/desktop/opener.h"
#include "platform/desktop/schermo.h"
#include "platform/dialogs/collegamento.h"
#include "platform/dialogs/pulsanti.h"
#include "platform/files/filesystem.h"
#include "platform/settings/registry.h"
#include "shell/mainmodulo.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Registry key and value that remember the last target path between sessions.
const QString kChiave = QStringLiteral("Software/Tavolent");
const QString kValore = QStringLiteral("CopiaArchiviQO");
const QString kTitolo = QStringLiteral("Copia Archivi.QO");
const QString kAttenzione = QStringLiteral("Attenzione");

// Every text label here is bold MS Sans Serif and word-wrapped; only the size changes.
QLabel* Etichetta(const QString& testo, QWidget* genitore, double punti)
{
    auto* etichetta = new QLabel(testo, genitore);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(punti);
    font.setBold(true);
    etichetta->setFont(font);
    etichetta->setWordWrap(true);
    return etichetta;
}

} // namespace

frmCopiaArchiviQo::frmCopiaArchiviQo(QWidget* parent)
    : QDialog(parent, manutenzione::kDialogoFisso)
{
    QString titolo = QStringLiteral("Copia Completa Archivi.qo");
    // Development mode adds the class name to the title.
    if (MainModulo::lSviluppo)
        titolo += QStringLiteral(" - frmCopiaArchiviQo");
    manutenzione::ImpostaFinestra(*this, QStringLiteral("frmCopiaArchiviQo"), titolo, 12720, 8700);
    setStyleSheet(QStringLiteral("frmCopiaArchiviQo { background: white; }"));

    // The source is worked out once and shared by the display, the validation and the copy.
    m_origine = copiaArchivi::CartellaOrigine(qoSistema::Percorso(2));
    auto* layout = new QVBoxLayout(this);
    m_etcLabel[1] = Etichetta(QStringLiteral("Questa funzione esegue il salvataggio (copia-incolla) dei dati di tutti i "
                                             "programmi localizzati nella cartella:"),
                              this, 12);
    m_etcOrigine = Etichetta(QDir::toNativeSeparators(m_origine), this, 9.75);
    m_etcOrigine->setObjectName(QStringLiteral("etcOrigine"));
    m_etcOrigine->setFrameShape(QFrame::Box);
    m_etcOrigine->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_etcLabel[1]);
    layout->addWidget(m_etcOrigine);

    // The help page stays hidden, with the waiting text in its place, until it has loaded.
    auto* pagina = new QStackedWidget(this);
    m_etcLabel[2] = Etichetta(QStringLiteral("Attendere prego, caricamento in corso..."), pagina, 24);
    m_etcLabel[2]->setAlignment(Qt::AlignCenter);
    m_html = new QTextBrowser(pagina);
    m_html->setObjectName(QStringLiteral("html"));
    m_html->setOpenLinks(false);
    pagina->addWidget(m_etcLabel[2]);
    pagina->addWidget(m_html);
    // Loading is queued, so it starts only after the constructor returns to the event loop. The
    // waiting text can therefore show first, and sourceChanged swaps it for the page.
    connect(m_html, &QTextBrowser::sourceChanged, pagina, [pagina, this] { pagina->setCurrentWidget(m_html); });
    QMetaObject::invokeMethod(
        m_html,
        [this] {
            m_html->setSource(QUrl::fromLocalFile(MainModulo::CartellaProgramma() + QStringLiteral("help/CopiaArchiviQO.htm")));
        },
        Qt::QueuedConnection);
    layout->addWidget(pagina, 1);
    // The maker's page on the same subject, when the installation names one.
    const QString guida = manutenzione::Impostazione(QStringLiteral("IndirizzoGuidaCopia"));
    auto* collegamento = new dialoghi::Collegamento(QStringLiteral("Guida in linea alla copia completa"), this);
    collegamento->setObjectName(QStringLiteral("etcGuida"));
    dialoghi::Collegamento::AspettoCollegamento(collegamento);
    // With no IndirizzoGuidaCopia setting, the link stays hidden.
    collegamento->setVisible(!guida.isEmpty());
    connect(collegamento, &dialoghi::Collegamento::clicked, this, [guida] { apertura::ApriIndirizzo(QUrl(guida)); });
    m_etcGuida = collegamento;
    layout->addWidget(m_etcGuida);

    m_etcLabel[0] = Etichetta(QStringLiteral("Indicare il percorso dove si desidera copiare la cartella Archivi.qo"), this, 12);
    layout->addWidget(m_etcLabel[0]);
    auto* riga = new QHBoxLayout;
    m_txtTarget = new QLineEdit(this);
    m_txtTarget->setObjectName(QStringLiteral("txtTarget"));
    // Disabled, so the path cannot be typed and only Sfoglia or the registry fill it.
    m_txtTarget->setEnabled(false);
    m_DatoScheda.setControllo(m_txtTarget);
    m_DatoScheda.Descrizione = QStringLiteral("Percorso destinazione");
    m_cmdSfoglia = new QPushButton(QStringLiteral("&Sfoglia"), this);
    m_cmdSfoglia->setObjectName(QStringLiteral("cmdSfoglia"));
    m_cmdSfoglia->setAutoDefault(false);
    connect(m_cmdSfoglia, &QPushButton::clicked, this, &frmCopiaArchiviQo::Sfoglia);
    riga->addWidget(m_txtTarget, 1);
    riga->addWidget(m_cmdSfoglia);
    layout->addLayout(riga);
    // Label 3 reads "NOTE:"; labels 4 and 5 start empty and MostraUltimaCopia fills them.
    for (int i = 3; i <= 5; ++i) {
        m_etcLabel[std::size_t(i)] = Etichetta(i == 3 ? QStringLiteral("NOTE:") : QString(), this, 12);
        layout->addWidget(m_etcLabel[std::size_t(i)]);
    }
    // All six labels share the object name etcLabel and are told apart by their "index" property.
    for (std::size_t i = 0; i < m_etcLabel.size(); ++i) {
        m_etcLabel[i]->setObjectName(QStringLiteral("etcLabel"));
        m_etcLabel[i]->setProperty("index", int(i));
    }
    m_QOButton1 = dialoghi::PulsantiOkAnnulla(*this);
    m_QOButton1->setObjectName(QStringLiteral("QOButton1"));
    layout->addWidget(m_QOButton1, 0, Qt::AlignRight);

    m_txtTarget->setText(QORegistry(kChiave).Valore(kValore));
    // The tooltip on label 0 repeats the full target path. Sfoglia keeps it current.
    m_etcLabel[0]->setToolTip(m_txtTarget->text());
    MostraUltimaCopia();
}

void frmCopiaArchiviQo::MostraUltimaCopia()
{
    // These defaults stay when no last-copy record exists. The date needs a valid start; the
    // estimate needs both start and end.
    QString ultimaData = QStringLiteral("Ultima copia eseguita in data non disponibile");
    QString stima = QStringLiteral("Tempo stimato per la copia, non disponibile");
    if (const auto ultima = copiaArchivi::LeggiUltimaCopia()) {
        if (ultima->inizio.isValid())
            ultimaData = QStringLiteral("Ultima copia eseguita in data ") + ultima->inizio.toString(QStringLiteral("dd/MM/yyyy"));
        if (ultima->inizio.isValid() && ultima->fine.isValid())
            stima = QStringLiteral("Tempo stimato per la copia, circa ")
                    + QString::number(copiaArchivi::Minuti(ultima->inizio, ultima->fine)) + QStringLiteral(" min.");
    }
    m_etcLabel[4]->setText(ultimaData);
    m_etcLabel[5]->setText(stima);
}

void frmCopiaArchiviQo::Sfoglia()
{
    // The tooltip changes only when SfogliaDestinazione reports success. That call also receives
    // the OK button.
    if (manutenzione::SfogliaDestinazione(*m_txtTarget, *m_QOButton1->button(QDialogButtonBox::Ok)))
        m_etcLabel[0]->setToolTip(m_txtTarget->text());
}

// Checks run in order (empty, missing folder, inside the source) and the first failure's message
// is returned. An empty string means the target passed.
QString frmCopiaArchiviQo::ControllaDestinazione(const QString& destinazione) const
{
    if (destinazione.isEmpty())
        return QStringLiteral("È obbligatorio indicare il percorso dove si desidera copiare la cartella Archivi.qo!");
    if (!QOFileSystem::EsisteCartella(destinazione))
        return QStringLiteral("La cartella destinazione specificata '") + destinazione + QStringLiteral("' non esiste!");
    if (copiaArchivi::DentroOrigine(m_origine, destinazione))
        return QStringLiteral("La cartella destinazione non può trovarsi all'interno della cartella ") + m_origine
               + u'!';
    return {};
}

void frmCopiaArchiviQo::accept()
{
    // A second accept during a copy, or a failed permission check, does nothing.
    if (m_copia.InCorso() || !manutenzione::Consentito(10000022))
        return;
    const QString destinazione = m_txtTarget->text();
    if (const QString messaggio = ControllaDestinazione(destinazione); !messaggio.isEmpty()) {
        qoSistema::Messaggio(messaggio, 64, kAttenzione);
        return;
    }
    // The target is stored before copying, so it is remembered even when the copy fails.
    QORegistry(kChiave).ScriviValore(kValore, destinazione);
    EseguiCopia(destinazione);
    // The dialog closes after EseguiCopia whatever the outcome; the result is reported by the
    // message boxes shown inside it.
    QDialog::accept();
}

void frmCopiaArchiviQo::EseguiCopia(const QString& destinazione)
{
    const QDateTime inizio = manutenzione::Adesso();
    const QString copia = copiaArchivi::CartellaCopia(destinazione, inizio);
    // Remembers whether the copy folder was already there, so a failed copy deletes only a folder
    // it created itself.
    const bool esisteva = QFileInfo::exists(copia);

    // A range of 0..0 makes the progress bar a busy indicator without a percentage.
    QProgressDialog avanzamento(QStringLiteral("Copia in corso..."), QStringLiteral("Annulla"), 0, 0, this);
    avanzamento.setWindowTitle(kTitolo);
    avanzamento.setWindowModality(Qt::WindowModal);
    avanzamento.setMinimumDuration(0);
    // Over the copy window, and of one width whatever the path it shows: a long path is shortened
    // in the middle rather than stretching the window off its place.
    auto* percorso = new QLabel;
    avanzamento.setLabel(percorso);
    // At least half the copy window's width, or more if the dialog's own hint asks for it.
    avanzamento.setFixedWidth(std::max(avanzamento.sizeHint().width(), width() / 2));
    schermo::CentraSopraAllaComparsa(avanzamento, *this);
    // The progress dialog's "Annulla" stops the copy through CopiaAlbero::Annulla.
    connect(&avanzamento, &QProgressDialog::canceled, &m_copia, &copiaArchivi::CopiaAlbero::Annulla);
    connect(&m_copia, &copiaArchivi::CopiaAlbero::Avanzamento, &avanzamento, [percorso](int, const QString& file) {
        percorso->setText(percorso->fontMetrics().elidedText(file, Qt::ElideMiddle, percorso->width()));
    });
    avanzamento.show();

    // A missing source counts as a failed copy, with "cartella ... non trovata" as the reason.
    bool completata = QFileInfo(m_origine).isDir();
    QString motivo = QStringLiteral("cartella ") + m_origine + QStringLiteral(" non trovata");
    if (completata) {
        // The source is passed with a trailing slash; Motivo gives the reason the message reports
        // on failure.
        completata = m_copia.Esegui(m_origine + u'/', copia);
        motivo = m_copia.Motivo();
    }
    // Both directions are disconnected before the stack-local progress dialog is destroyed,
    // because m_copia outlives it.
    avanzamento.disconnect(&m_copia);
    m_copia.disconnect(&avanzamento);
    avanzamento.close();

    if (completata) {
        // Start and end are stored for the next estimate.
        copiaArchivi::ScriviUltimaCopia(inizio, manutenzione::Adesso());
        QString testo = QStringLiteral("COPIA COMPLETATA!");
        // Links that were not copied are listed one per line below the completion notice.
        if (!m_copia.Collegamenti().isEmpty())
            testo += QStringLiteral("\r\n\r\nCollegamenti non copiati:\r\n") + m_copia.Collegamenti().join(QStringLiteral("\r\n"));
        qoSistema::Messaggio(testo, 64, kTitolo);
        return;
    }
    // A failure clears the last-copy record, so the next MostraUltimaCopia shows "non
    // disponibile".
    if (!esisteva)
        QDir(copia).removeRecursively();
    copiaArchivi::ScriviUltimaCopia({}, {});
    qoSistema::Messaggio(QStringLiteral("Copia non completata: ") + motivo, 48, kTitolo);
}

// Returns true when no copy is running. Otherwise it shows a warning and returns false.
bool frmCopiaArchiviQo::ConsentiUscita()
{
    if (!m_copia.InCorso())
        return true;
    qoSistema::Messaggio(QStringLiteral("Copia di Archivi.QO in corso: attendere la fine della copia o annullarla."), 48,
                         kTitolo);
    return false;
}

void frmCopiaArchiviQo::closeEvent(QCloseEvent* evento)
{
    // During a copy the close is always ignored. Only an end of session also cancels the copy.
    if (m_copia.InCorso()) {
        // An end of session stops the copy as "Annulla" does; the window closes once it has stopped.
        if (MainModulo::UscitaInCorso())
            m_copia.Annulla();
        evento->ignore();
        return;
    }
    QDialog::closeEvent(evento);
}

// During a copy, Esc and the Cancel button are ignored.
void frmCopiaArchiviQo::reject()
{
    if (!m_copia.InCorso())
        QDialog::reject();
}
