/*
 * Builds the properties window and handles its task-panel events. The constructor lays out four
 * framed value boxes and the reminder line. InizializzaForm opens the support database
 * "dbSupporto" and remembers whether this window did so. InizializzaInput binds the days box as a
 * required number from 0 to 999. SchedaAzzera fills the boxes and reads Giorni, and SchedaConferma
 * writes it back through Salva inside a transaction. closeEvent closes the database only when this
 * window opened it and the close is accepted.
 */
#include "maintenance/frmproprieta.h"

#include "core/database.h"
#include "core/messaggio.h"
#include "core/percorsi.h"
#include "core/tabelle.h"
#include "core/versione.h"
#include "maintenance/archivioinlinea.h"
#include "maintenance/informazioni.h"
#include "platform/db/error.h"
#include "platform/db/recordset.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QLineEdit>

#include <stdexcept>

namespace {

const QString kTitolo = QStringLiteral("Proprietà");
const QString kSupporto = QStringLiteral("dbSupporto");
const QString kSql = QStringLiteral("SELECT * FROM CopiaArchiviQO");
const QString kGiorni = QStringLiteral("Giorni");
const QString kDescrizioneGiorni = QStringLiteral("Avvisa quando sono trascorsi più di giorni");
// Shown when the support database is not open, the table has no row, Giorni is null or reading
// fails.
constexpr int kGiorniPredefiniti = 30;
// Indexes into m_valori, in the order of the rows the constructor builds.
constexpr int kValoreVersione = 0, kValoreProgramma = 1, kValoreDati = 2, kValoreArchivio = 3;

// Every title uses Tahoma 9.75 point; only the section heading passes grassetto as true.
QLabel* Titolo(QWidget* scheda, const QString& testo, bool grassetto = false)
{
    auto* etichetta = new QLabel(testo, scheda);
    QFont carattere(QStringLiteral("Tahoma"));
    carattere.setPointSizeF(9.75);
    carattere.setBold(grassetto);
    etichetta->setFont(carattere);
    return etichetta;
}

// A value box that shows a value too long for it (a deep folder) shortened in the middle, the
// whole value in its tool tip; its text stays the whole value.
class EtichettaValore : public QLabel
{
public:
    using QLabel::QLabel;

    // The box never asks for more width than it has, so a long value cannot widen the layout.
    QSize sizeHint() const override
    {
        const QSize intera = QLabel::sizeHint();
        return {std::min(intera.width(), width()), intera.height()};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter pittore(this);
        drawFrame(&pittore);
        const QRect area = contentsRect().adjusted(2, 0, -2, 0);
        // Shortens the text in the middle to the width inside the frame less 2 pixels on each
        // side, so a deep folder keeps its start and its end with an ellipsis between.
        const QString mostrato = fontMetrics().elidedText(text(), Qt::ElideMiddle, area.width());
        // The tool tip is set only when the text was shortened, and it is recomputed on each
        // paint, so it follows both resizes and new text.
        setToolTip(mostrato == text() ? QString() : text());
        pittore.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, mostrato);
    }
};

QLabel* Valore(QWidget* scheda)
{
    auto* etichetta = new EtichettaValore(scheda);
    etichetta->setFrameShape(QFrame::Box);
    etichetta->setBackgroundRole(QPalette::Base);
    etichetta->setAutoFillBackground(true);
    QFont carattere(QStringLiteral("Arial"));
    carattere.setPointSizeF(11.25);
    etichetta->setFont(carattere);
    // As high as a line of its face with the box around it.
    etichetta->setFixedSize(manutenzione::Px(4605), etichetta->fontMetrics().height() + 2 * etichetta->frameWidth());
    return etichetta;
}

} // namespace

frmProprieta::frmProprieta(QWidget* parent)
    : QWidget(parent, manutenzione::kDialogoFisso)
{
    using manutenzione::Px;
    manutenzione::ImpostaFinestra(*this, QStringLiteral("frmProprieta"), kTitolo, 10680, 6375);
    QGroupBox* scheda = manutenzione::SchedaInput(*this, kTitolo);
    auto* griglia = new QGridLayout(scheda);
    // Narrow margins: the titles keep the room left of the value boxes, as the design has it.
    const QMargins margini = griglia->contentsMargins();
    griglia->setContentsMargins(4, margini.top(), 4, margini.bottom());
    griglia->setHorizontalSpacing(6);
    const char* titoli[] = {"Versione del programma", "Percorso programma", "Percorso archivi", "Archivio in linea"};
    // Row i holds title i in column 0 and value box m_valori[i] spanning columns 1 to 3.
    for (int i = 0; i < 4; ++i) {
        griglia->addWidget(Titolo(scheda, QString::fromUtf8(titoli[i])), i, 0);
        m_valori[i] = Valore(scheda);
        griglia->addWidget(m_valori[i], i, 1, 1, 3);
    }
    griglia->addWidget(Titolo(scheda, QStringLiteral("Impostazioni di Copia Completa Archivi.QO"), true), 4, 0, 1, 4);
    // The reminder's line, on its own: its text does not share the value boxes' columns.
    auto* riga = new QHBoxLayout;
    riga->addWidget(Titolo(scheda, kDescrizioneGiorni));
    txtNumGiorni = new QLineEdit(scheda);
    txtNumGiorni->setObjectName(QStringLiteral("txtNumGiorni"));
    txtNumGiorni->setAlignment(Qt::AlignCenter);
    txtNumGiorni->setFixedSize(Px(585), Px(315));
    riga->addWidget(txtNumGiorni);
    riga->addWidget(Titolo(scheda, QStringLiteral("(0 per non essere avvisato)")));
    riga->addStretch();
    griglia->addLayout(riga, 5, 0, 1, 4);
    // The empty row 6 takes all extra height, so the filled rows stay at the top of the card.
    griglia->setRowStretch(6, 1);

    qoExplorerBar1 = new qoExplorerBar(this, *this);
}

// Maps the form's label numbers to the boxes. Any other number throws std::out_of_range instead of
// returning null.
QLabel* frmProprieta::etcLabel(int indice) const
{
    switch (indice) {
    case 9:
        return m_valori[kValoreVersione];
    case 11:
        return m_valori[kValoreProgramma];
    case 12:
        return m_valori[kValoreDati];
    case 13:
        return m_valori[kValoreArchivio];
    default:
        throw std::out_of_range("frmProprieta has no value label " + std::to_string(indice));
    }
}

void frmProprieta::InizializzaForm(QString& cDatabase, std::uint8_t& nInput)
{
    cDatabase.clear();
    // One input datum, the days box, which InizializzaInput sets up as aDati[0].
    nInput = 1;
    manutenzione::TitoloSviluppo(*this);
    // Another window may hold the support database already: it stays theirs.
    m_supportoAperto = !qoGestioneTabelle::DatabaseAperto(kSupporto);
    bool aperto = false;
    try {
        // An out_of_range thrown by ApriDatabase counts as a failure to open, just like a false
        // result.
        aperto = qoGestioneTabelle::ApriDatabase(9, QStringLiteral("Supporto"), kSupporto);
    } catch (const std::out_of_range&) {
    }
    // On failure the flag is cleared, so closeEvent will not close a database this window does not
    // hold. The close is queued, so it runs after initialisation has returned.
    if (!aperto) {
        m_supportoAperto = false;
        qoSistema::Messaggio(QStringLiteral("Impossibile aprire il database di supporto."), 16, kTitolo);
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
}

void frmProprieta::InizializzaInput(DatiScheda& aDati)
{
    DatoScheda& giorni = *aDati[0];
    giorni.setControllo(txtNumGiorni);
    giorni.Descrizione = kDescrizioneGiorni;
    giorni.Tipo = DatoScheda::kNumero;
    // Three digits cover the whole range from 0 to 999.
    giorni.setLunghezza(3);
    giorni.Decimali = 0;
    giorni.ValoreMinimo = 0;
    giorni.ValoreMassimo = 999;
    giorni.Obbligatorio = true;
}

void frmProprieta::SchedaAzzera(DatiScheda& aDati, QString& /*cIntestazione*/)
{
    // A version that cannot be read leaves the label as it was.
    const QString versione = manutenzione::VersioneConData(MainModulo::VersioneProgramma(), manutenzione::DataEseguibile());
    if (!versione.isEmpty())
        m_valori[kValoreVersione]->setText(versione);
    m_valori[kValoreProgramma]->setText(qoSistema::Percorso(0));
    m_valori[kValoreDati]->setText(qoSistema::Percorso(2));
    const QString codice = manutenzione::ArchivioInLinea::Codice();
    // With no archive in line the box shows a notice; otherwise it shows "code - description".
    m_valori[kValoreArchivio]->setText(codice.isEmpty()
            ? QStringLiteral("** NESSUN ARCHIVIO IN LINEA **")
            : codice + QStringLiteral(" - ") + manutenzione::ArchivioInLinea::Descrizione());

    int giorni = kGiorniPredefiniti;
    // The table is read only when the database is open, so a failed InizializzaForm leaves the
    // default of 30.
    if (qoGestioneTabelle::DatabaseAperto(kSupporto)) {
        try {
            qoGestioneTabelle::GuardiaTabella tabella(QStringLiteral("rsCopia"));
            if (qoGestioneTabelle::ApriTabella(kSupporto, kSql, tabella.alias())) {
                const db::Recordset& rs = qoGestioneTabelle::colTabelle(tabella.alias());
                // An empty table or a null Giorni keeps the default.
                if (!rs.isEOF() && !rs.value(kGiorni).isNull())
                    giorni = rs.value(kGiorni).toInt();
            }
        } catch (const db::Error&) {
        }
    }
    // Any db::Error raised while reading also leaves the default, so the box always receives a
    // number.
    aDati[0]->setValore(QString::number(giorni));
}

void frmProprieta::SchedaConferma(DatiScheda& aDati, std::int32_t& /*IDRecord*/)
{
    try {
        // The value is trimmed before conversion, because the box may hold spaces around the
        // digits.
        Salva(aDati[0]->Valore().toString().trimmed().toInt());
    } catch (const std::exception& errore) {
        // Every exception from Salva ends here, including its runtime_error for a table that
        // cannot be opened. The panel is told the confirm failed, and the user gets the reason.
        qoExplorerBar1->ConfermaFallita = true;
        qoSistema::Messaggio(QStringLiteral("Impostazione NON salvata: ") + QString::fromUtf8(errore.what()), 16, kTitolo);
    }
}

void frmProprieta::Salva(int giorni)
{
    // Only Giorni is written: the times of the last complete copy stay as they are.
    qoGestioneTabelle::GuardiaTransazione transazione(kSupporto);
    qoGestioneTabelle::GuardiaTabella tabella(QStringLiteral("rsScriviCopia"));
    if (!qoGestioneTabelle::ApriTabella(kSupporto, kSql, tabella.alias(), true))
        throw std::runtime_error("la tabella CopiaArchiviQO non si può aprire.");
    db::Recordset& rs = qoGestioneTabelle::colTabelle(tabella.alias());
    // A table with no row gets a new one, which receives only Giorni.
    if (rs.isEOF())
        qoGestioneTabelle::NuovoRecordTabella(tabella.alias());
    rs.setValue(kGiorni, giorni);
    qoGestioneTabelle::AggiornaRecordTabella(tabella.alias());
    qoGestioneTabelle::ChiudiTabella(tabella.alias());
    // The commit comes only after the update and the close have succeeded; an exception before it
    // skips the commit.
    transazione.Conferma();
}

void frmProprieta::closeEvent(QCloseEvent* evento)
{
    // The base handler runs first, so the database is closed only when the close is actually
    // accepted.
    QWidget::closeEvent(evento);
    // Closing only what this window opened leaves a database held by another window open.
    if (evento->isAccepted() && m_supportoAperto && qoGestioneTabelle::DatabaseAperto(kSupporto)) {
        qoGestioneTabelle::ChiudiDatabase(kSupporto);
        m_supportoAperto = false;
    }
}
