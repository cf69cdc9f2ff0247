/*
 * Checks that the protocol numbers of the archive in line run without gaps. It walks them in date
 * and number order and writes each finding to the read-only text box, and also to a print job when
 * the run starts from the print command. OK (SchedaConferma) and print (Stampa) both set lStampa
 * and call EseguiVerifica, which prepares the print job when one is needed and calls Percorri for
 * the walk. Each written line lets pending events run, so the window may close in the middle of a
 * walk. Percorri therefore checks after lines that the window still lives and that Attiva() holds,
 * and m_inCorso keeps a second run from starting meanwhile.
 */
#include "shell/frmverificasequenza.h"

#include "core/messaggio.h"
#include "core/tabelle.h"
#include "framework/finestrafissa.h"
#include "framework/twips.h"
#include "platform/db/error.h"
#include "platform/db/recordset.h"
#include "platform/print/qoprint.h"
#include "shell/dittainlinea.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDate>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include <memory>

namespace {

const QString kTitolo = QStringLiteral("Verifica Sequenza Protocolli");
const QString kInCorso = QStringLiteral(" IN CORSO...");
// Alias of the walk's table, closed by its guard when Percorri returns.
const QString kAlias = QStringLiteral("rsSequenza");

// One row of the walk: its number and date as the report writes them; a Null number counts as 0
// and a Null date is written empty.
struct Riga
{
    qint64 numero = 0;
    QString data;
};

Riga LeggiRiga(const db::Recordset& rs)
{
    const QVariant numero = rs.value(QStringLiteral("Numero"));
    // Dates are written as dd/MM/yyyy.
    const QVariant data = rs.value(QStringLiteral("Data"));
    return {numero.isNull() ? 0 : numero.toLongLong(),
            data.isNull() ? QString() : data.toDate().toString(QStringLiteral("dd/MM/yyyy"))};
}

// For example, number 12 gives "12 del " followed by the date; a Null date leaves just "12 del ".
QString Descrivi(const Riga& riga)
{
    return QString::number(riga.numero) + QStringLiteral(" del ") + riga.data;
}

} // namespace

frmVerificaSequenza::frmVerificaSequenza(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmVerificaSequenza"));
    setWindowTitle(kTitolo);
    // Sizes are given in twips and turned into pixels with the factor from twips::PerPixel, which
    // is read once.
    const int perPixel = twips::PerPixel();
    finestre::DimensioneFissa(*this, QSize(twips::InPixel(10860, perPixel), twips::InPixel(6765, perPixel)));

    auto* scheda = new QGroupBox(QStringLiteral("Verifica sequenza"), this);
    scheda->setObjectName(QStringLiteral("corInput"));
    scheda->setProperty("index", 0);
    scheda->setStyleSheet(QStringLiteral("QGroupBox { background-color: #E0E0E0; }"));
    rtfInfo = new QTextEdit(scheda);
    rtfInfo->setObjectName(QStringLiteral("rtfInfo"));
    rtfInfo->setReadOnly(true);
    // As wide as the card the task panel leaves.
    rtfInfo->setMinimumHeight(twips::InPixel(4215, perPixel));
    auto* disposizione = new QVBoxLayout(scheda);
    disposizione->addWidget(rtfInfo);

    auto* stampa = new QGroupBox(QStringLiteral("Stampa della verifica"), this);
    stampa->setObjectName(QStringLiteral("corStampa"));
    stampa->setProperty("index", 0);
    auto* spiegazione = new QLabel(QStringLiteral("La verifica viene eseguita e il suo esito stampato."), stampa);
    spiegazione->setWordWrap(true);
    (new QVBoxLayout(stampa))->addWidget(spiegazione);

    qoExplorerBar1 = new qoExplorerBar(this, *this);
}

frmVerificaSequenza::~frmVerificaSequenza() = default;

void frmVerificaSequenza::closeEvent(QCloseEvent* evento)
{
    if (evento->isAccepted())
        m_chiusa = true;
    QWidget::closeEvent(evento);
}

void frmVerificaSequenza::InizializzaInput(DatiScheda& /*aDati*/)
{
    qoExplorerBar1->ContinuaSuConferma = true;
}

void frmVerificaSequenza::SchedaAzzera(DatiScheda& /*aDati*/, QString& /*cIntestazione*/)
{
    // Skipped while lStampa is set, because ScriviRiga could also send the prompt to the print
    // job.
    if (lStampa)
        return;
    ScriviRiga(QStringLiteral("Premere Ok per iniziare la verifica..."), true, true, false);
    ScriviRiga(QString(), true, false, false);
}

void frmVerificaSequenza::SchedaConferma(DatiScheda& /*aDati*/, std::int32_t& /*IDRecord*/)
{
    // Ignored while a run is going, for example when OK is pressed again during a line's
    // processEvents.
    if (m_inCorso)
        return;
    lStampa = false;
    EseguiVerifica();
}

void frmVerificaSequenza::Stampa(std::uint8_t& /*nScheda*/)
{
    if (m_inCorso)
        return;
    lStampa = true;
    EseguiVerifica();
}

void frmVerificaSequenza::ScriviRiga(const QString& cTesto, bool lACapo, bool bTitolo, bool bTogliInCorso)
{
    // Titles are written in capitals and navy blue; other lines are written in black.
    const QString testo = bTitolo ? cTesto.toUpper() : cTesto;
    if (lStampa && objStampa) {
        objStampa->Carattere().Bold(bTitolo);
        // The printed copy drops " IN CORSO..." from the line; bold follows bTitolo and is reset
        // afterwards.
        objStampa->Testo(QString(testo).remove(kInCorso), 0, 0, 0, true);
        objStampa->Carattere().Bold(false);
    }
    if (bTogliInCorso) {
        // Only the words go: each line keeps its colour.
        QTextCursor cerca(rtfInfo->document());
        // Each search starts from the cursor left by the last removal, so every occurrence in the
        // box is removed.
        while (!(cerca = rtfInfo->document()->find(kInCorso, cerca, QTextDocument::FindCaseSensitively)).isNull())
            cerca.removeSelectedText();
    }
    QTextCursor cursore(rtfInfo->document());
    cursore.movePosition(QTextCursor::End);
    QTextCharFormat formato;
    formato.setForeground(bTitolo ? QColor(0, 0, 128) : QColor(Qt::black));
    cursore.insertText(lACapo ? testo + u'\n' : testo, formato);
    rtfInfo->setTextCursor(cursore);
    // Lets the box repaint during the walk. It also lets the user close the window or press
    // buttons, which is why callers check continua after each line.
    QCoreApplication::processEvents();
}

void frmVerificaSequenza::EseguiVerifica()
{
    if (m_inCorso)
        return;
    m_inCorso = true;
    // Percorri may end with the window destroyed, so members are touched afterwards only if the
    // window still lives.
    QPointer<frmVerificaSequenza> vivo(this);
    // The job belongs to this function, not to the window, so it outlives a window deleted in the
    // middle of a run; objStampa only borrows it.
    std::unique_ptr<QOPrint> stampa;
    if (lStampa) {
        stampa = std::make_unique<QOPrint>();
        objStampa = stampa.get();
        PreparaStampa();
    }
    Percorri();
    if (vivo) {
        objStampa = nullptr;
        m_inCorso = false;
    }
    // A run cut short by the window's close still ends its job, with the lines written so far.
    if (stampa)
        stampa->Fine();
}

void frmVerificaSequenza::Percorri()
{
    QPointer<frmVerificaSequenza> vivo(this);
    // True while the window exists and Attiva() holds; it is checked after each written line.
    const auto continua = [&] { return vivo && vivo->Attiva(); };
    // Each run starts with an empty box.
    rtfInfo->clear();
    if (!lStampa) {
        ScriviRiga(QStringLiteral("Preparazione Verifica Sequenza Protocolli in corso..."), true, false, false);
        if (!continua())
            return;
        ScriviRiga(QString(), true, false, false);
        if (!continua())
            return;
    }
    // Writes an empty line that also removes " IN CORSO..." wherever it appears in the box.
    ScriviRiga(QString(), true, false, true);
    if (!continua())
        return;

    qoGestioneTabelle::GuardiaTabella tabella(kAlias);
    bool aperta = false;
    // A database error is treated like a table that could not be opened.
    try {
        aperta = qoGestioneTabelle::ApriTabella(QStringLiteral("dbProtocollo"),
            QStringLiteral("SELECT Data, Numero FROM Protocollo ORDER BY Data,Numero"), tabella.alias());
    } catch (const db::Error&) {
    }
    if (!aperta) {
        qoSistema::Messaggio(QStringLiteral("Impossibile leggere i protocolli dell'archivio in linea."), 16, kTitolo);
        return;
    }
    db::Recordset& rs = qoGestioneTabelle::colTabelle(tabella.alias());
    if (rs.isEOF()) {
        ScriviRiga(QStringLiteral("Nessun Protocollo presente!"), true, true, false);
        return;
    }

    Riga riga = LeggiRiga(rs);
    ScriviRiga(QStringLiteral("Primo protocollo: nr. ") + Descrivi(riga), true, true, false);
    if (!continua())
        return;
    // The expected number starts at the first row's number, so the first row always matches.
    qint64 nAtteso = riga.numero;
    bool lAnomalia = false;
    while (true) {
        // A repeat of the previous number is accepted by moving the expected number back by one.
        // For example, with 7, 8, 8, 9 the second 8 meets an expected 9, which drops to 8 and
        // matches; 9 then matches.
        if (riga.numero == nAtteso - 1)
            --nAtteso; // the previous number again
        // A gap resynchronises on the row's number. For example, with 7, 8, 11 the 11 is reported
        // against an expected 9, and the expected number becomes 11. A number lower than the
        // previous one by more than one is reported the same way.
        if (riga.numero != nAtteso) {
            ScriviRiga(QStringLiteral("Errore di sequenza sul Protocollo: nr. ") + Descrivi(riga)
                    + QStringLiteral("; Valore atteso: ") + QString::number(nAtteso),
                true, false, false);
            if (!continua())
                return;
            nAtteso = riga.numero;
            lAnomalia = true;
            ScriviRiga(QStringLiteral("Ricomincio dal nr. ") + QString::number(riga.numero), true, true, false);
            if (!continua())
                return;
        }
        // The walk ends after the last row, and riga still holds that row for the closing line.
        rs.moveNext();
        if (rs.isEOF())
            break;
        ++nAtteso;
        riga = LeggiRiga(rs);
    }
    ScriviRiga(QStringLiteral("Ultimo protocollo: nr. ") + Descrivi(riga), true, true, false);
    if (!continua())
        return;
    // The all-clear line appears only when no gap was reported.
    if (!lAnomalia)
        ScriviRiga(QStringLiteral("Nessuna anomalia riscontrata!"), true, true, false);
}

// Builds the report's layout on objStampa: a header with the archive code and description, the
// page marker and the title, then an empty footer, and finally starts the job, titled like the
// window. Font settings made through carattere apply to the Testo calls that follow them.
void frmVerificaSequenza::PreparaStampa()
{
    QOPrint& stampa = *objStampa;
    QOPrintFont& carattere = stampa.Carattere();
    stampa.Proprietario(this);
    stampa.Orientamento(1);
    stampa.NuovoModello();
    carattere.Name(QStringLiteral("Arial"));
    stampa.InizioIntestazione();
    carattere.Size(8);
    carattere.Bold(false);
    stampa.Testo(mDittaInLinea::Codice + QStringLiteral(" - ") + mDittaInLinea::Descrizione, 6, 0, -1, false);
    stampa.FineRiga();
    carattere.Bold(true);
    carattere.Size(7);
    stampa.Testo(QStringLiteral("Pag. [.PAGINA.]"), 5, 0, 0, true);
    carattere.Size(15);
    stampa.Testo(kTitolo, 6, 13, 0, true);
    carattere.Size(8);
    stampa.Testo(QStringLiteral(" "), 1, 20, 5, false);
    stampa.FineRiga();
    stampa.FineIntestazione();
    stampa.InizioPiede();
    stampa.FinePiede();
    carattere.Size(8);
    carattere.Bold(false);
    stampa.IniziaStampa(kTitolo, 10, 10, 10, 10, 0);
    stampa.OpzioneAvvio(false);
}
