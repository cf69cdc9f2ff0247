/*
 * Builds the remote-assistance window: a read-only statement of guarantees and a consent box whose
 * ticking enables the task panel's OK button. The task panel drives the window through its
 * callbacks. SchedaVisualizza resets OK to "&Connetti" and disables it, and Ctrl+F12 relabels it
 * "&Collega". Collega() reads that label, which is the only record of the mode, so SchedaValidate
 * and SchedaConferma choose between starting the remote-assistance program and opening the
 * download address.
 */
#include "maintenance/frmteleassistenza.h"

#include "core/messaggio.h"
#include "core/processi.h"
#include "framework/comandopagina.h"
#include "maintenance/informazioni.h"
#include "platform/desktop/opener.h"
#include "shell/teleassistenza.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QTextEdit>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString kTitolo = QStringLiteral("TeleAssistenza");
// These labels also serve as the mode flag that Collega() compares against, so changing their text
// changes both at once.
const QString kConnetti = QStringLiteral("&Connetti");
const QString kCollega = QStringLiteral("&Collega");

// The statement of guarantees, its bold words marked.
const char* const kDichiarazione =
    "<p>A <b>garanzia del cliente</b>, si dichiara quanto segue:</p>"
    "<p></p>"
    "<p>1. Il monitor del cliente non verrà <b>mai oscurato</b>, per cui il cliente, sul proprio monitor, vedrà "
    "sempre tutte le operazioni che il supporter eseguirà.</p>"
    "<p>2. Il cliente potrà sempre utilizzare <b>mouse e tastiera</b>, anche se, a volte, sarà invitato a non "
    "usarli.</p>"
    "<p>3. Eventuali trasferimenti di file che dovessero rendersi necessari, dovranno essere <b>esplicitamente "
    "autorizzati</b> dal cliente.</p>"
    "<p>4. Non verrà <b>mai</b> eseguita alcuna <b>registrazione</b> nè rimarrà alcuna <b>traccia</b>, dopo la "
    "disconnessione, delle operazioni effettuate.</p>"
    "<p></p>"
    "<p><b>Ogni operazione eseguita ha il solo scopo di rispondere alle esigenze del cliente.</b></p>";

} // namespace

frmTeleAssistenza::frmTeleAssistenza(QWidget* parent)
    : QWidget(parent, manutenzione::kDialogoFisso)
{
    manutenzione::ImpostaFinestra(*this, QStringLiteral("frmTeleAssistenza"), kTitolo, 9540, 6045);
    QGroupBox* scheda = manutenzione::SchedaInput(*this, kTitolo);
    rtfInfo = new QTextEdit(scheda);
    rtfInfo->setObjectName(QStringLiteral("rtfInfo"));
    rtfInfo->setReadOnly(true);
    QFont arial(QStringLiteral("Arial"));
    arial.setPointSize(10);
    rtfInfo->document()->setDefaultFont(arial);
    rtfInfo->setHtml(QString::fromUtf8(kDichiarazione));
    chkAccetto = new QCheckBox(QStringLiteral("Autorizzo l'intervento di assistenza sul mio Pc"), scheda);
    chkAccetto->setObjectName(QStringLiteral("chkAccetto"));
    QPalette bianco = chkAccetto->palette();
    bianco.setColor(QPalette::Window, Qt::white);
    chkAccetto->setPalette(bianco);
    chkAccetto->setAutoFillBackground(true);
    // OK follows the box. SchedaVisualizza disables OK again without touching the box.
    connect(chkAccetto, &QCheckBox::toggled, this, [this](bool barrata) { qoExplorerBar1->ButtonOK()->setEnabled(barrata); });
    auto* colonna = new QVBoxLayout(scheda);
    colonna->addWidget(rtfInfo, 1);
    colonna->addWidget(chkAccetto, 0, Qt::AlignHCenter);

    qoExplorerBar1 = new qoExplorerBar(this, *this);
}

bool frmTeleAssistenza::Collega() const
{
    // Only keyPressEvent puts kCollega on the button, and SchedaVisualizza puts kConnetti back, so
    // the mode lasts until the card is shown again.
    return qoExplorerBar1->ButtonOK()->text() == kCollega;
}

void frmTeleAssistenza::InizializzaForm(QString& cDatabase, std::uint8_t& nInput)
{
    cDatabase.clear();
    // One input card and an empty database name.
    nInput = 1;
    manutenzione::TitoloSviluppo(*this);
}

void frmTeleAssistenza::InizializzaInput(DatiScheda& aDati)
{
    // The consent box is the card's only field.
    aDati[0]->setControllo(chkAccetto);
}

void frmTeleAssistenza::SchedaVisualizza(DatiScheda& /*aDati*/, std::int32_t& /*nTipo*/, std::uint8_t& /*nScheda*/)
{
    QPushButton* ok = qoExplorerBar1->ButtonOK();
    ok->setText(kConnetti);
    ok->setEnabled(false);
}

void frmTeleAssistenza::keyPressEvent(QKeyEvent* evento)
{
    // Ctrl+F12 is consumed here and not passed to the base class. Every other key goes on to
    // QWidget.
    if (evento->key() == Qt::Key_F12 && evento->modifiers().testFlag(Qt::ControlModifier)) {
        qoExplorerBar1->ButtonOK()->setText(kCollega);
        return;
    }
    QWidget::keyPressEvent(evento);
}

void frmTeleAssistenza::SchedaModificata(DatiScheda& /*aDati*/, bool& lModificata)
{
    lModificata = false; // closing never asks to save
}

void frmTeleAssistenza::SchedaValidate(DatiScheda& /*aDati*/, bool& Annulla, std::uint8_t& nControllo)
{
    // Only a start ends a running session; the download address leaves it alone.
    if (nControllo != 255 || Collega())
        return;
    // With no process name set, or that process not running, there is nothing to end and nothing
    // to ask.
    const QString processo = MainModulo::ProcessoTeleAssistenza();
    if (processo.isEmpty() || !qoSistema::ProcessoAttivo(processo))
        return;
    const QString domanda = QStringLiteral("È già attiva una sessione di TeamViewer.\r\n"
                                           "Verrà chiusa automaticamente e attivata la TeleAssistenza compatibile.\r\n"
                                           "Al riavvio del computer verrà ripristinata la situazione attuale.\r\n"
                                           "Vuoi continuare?");
    // Any answer other than kSI cancels the confirmation, so SchedaConferma does not start the
    // program.
    if (qoSistema::Messaggio(domanda, 36, windowTitle()) != qoSistema::kSI)
        Annulla = true;
}

void frmTeleAssistenza::SchedaConferma(DatiScheda& /*aDati*/, std::int32_t& /*IDRecord*/)
{
    // In "&Connetti" mode this is the same start the page command makes, but it passes true where
    // MenuComando passes false.
    if (!Collega()) {
        MainModulo::AvviaTeleAssistenza(this, true);
        return;
    }
    // An empty setting produces a warning instead of an attempt to open an empty address.
    const QString indirizzo = manutenzione::Impostazione(QStringLiteral("IndirizzoTeleAssistenza"));
    if (indirizzo.isEmpty())
        qoSistema::Messaggio(QStringLiteral("Indirizzo di TeleAssistenza non configurato."), 48, windowTitle());
    else
        apertura::ApriIndirizzo(QUrl(indirizzo));
}

void frmTeleAssistenza::MenuComando(std::int32_t& nTipo, QString& cComando, std::uint8_t& /*nScheda*/,
    bool& AnnullaComando)
{
    if (nTipo != comandoPagina::kComando || cComando != kTitolo)
        return;
    // The command is marked as handled on both branches, whether or not the box is ticked.
    AnnullaComando = true;
    if (chkAccetto->isChecked())
        MainModulo::AvviaTeleAssistenza(this, false);
    else
        qoSistema::Messaggio(QStringLiteral("Per avviare la TeleAssistenza barrare la casella di autorizzazione."), 48,
            windowTitle());
}

void frmTeleAssistenza::PrimaDellaChiusura(bool /*daUtente*/)
{
    // The task panel refuses a close while OK is disabled: the window can always be closed.
    qoExplorerBar1->ButtonOK()->setEnabled(true);
}
