/*
 * Implements the look-up table window and the twips helpers that the filter dialogs also use. A
 * derived window passes a static DescrizioneFinestra, builds its controls on Scheda() and then
 * calls Avvia. InizializzaInput binds field i to campi[i]. SchedaCarica reads one row by Id from
 * dbProtocollo into the fields and keeps it as loaded in m_caricata, which SchedaConferma passes
 * to ScriviRecord when writing the fields back. SchedaElimina asks for confirmation, warning about
 * register entries that use the row, and deletes inside a transaction; only fields with a colonna
 * touch the table.
 */
#include "lookups/finestratabella.h"

#include "core/database.h"
#include "core/datiglobali.h"
#include "core/messaggio.h"
#include "core/percorsi.h"
#include "core/tabelle.h"
#include "framework/datielenco.h"
#include "framework/finestrafissa.h"
#include "framework/twips.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

#include <exception>

namespace lookups {
namespace {

const QString kArchivio = QStringLiteral("dbProtocollo");
// Line break for the message texts.
const QString kACapo = QStringLiteral("\r\n");

// For example, ("Indirizzi", 12) gives "SELECT * FROM Indirizzi WHERE ID=12".
QString Selezione(const char* tabella, std::int32_t id)
{
    return QStringLiteral("SELECT * FROM %1 WHERE ID=%2").arg(QString::fromUtf8(tabella)).arg(id);
}

} // namespace

void FinestraFissa(QWidget& finestra, const char* nome, const char* titolo, int larghezza, int altezza)
{
    finestra.setObjectName(QString::fromUtf8(nome));
    finestra.setWindowTitle(QString::fromUtf8(titolo));
    // Twips per pixel is read once and used for both sides.
    const int perPixel = twips::PerPixel();
    finestre::FinestraFissa(finestra, QSize(twips::InPixel(larghezza, perPixel), twips::InPixel(altezza, perPixel)));
}

FinestraTabella::FinestraTabella(const DescrizioneFinestra& descrizione)
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_descrizione(descrizione)
{
    FinestraFissa(*this, descrizione.nome, descrizione.titolo, descrizione.larghezza, descrizione.altezza);
    (new QTableView(this))->setObjectName(QStringLiteral("dbgElenco"));
    auto* scheda = new QGroupBox(this);
    scheda->setObjectName(QStringLiteral("corInput"));
    scheda->setProperty("index", 0);
    // The card sits at the window's top-left corner and is sized larghezzaScheda by altezzaScheda
    // twips.
    Posiziona(scheda, 0, 0, descrizione.larghezzaScheda, descrizione.altezzaScheda);
    m_scheda = scheda;
}

void FinestraTabella::Avvia()
{
    qoExplorerBar1 = new qoExplorerBar(this, *this);
    qoExplorerBar1->setObjectName(QStringLiteral("qoExplorerBar1"));
}

void PosizionaTwips(QWidget* controllo, int x, int y, int larghezza, int altezza)
{
    const int perPixel = twips::PerPixel();
    controllo->setGeometry(twips::InPixel(x, perPixel), twips::InPixel(y, perPixel), twips::InPixel(larghezza, perPixel),
        twips::InPixel(altezza, perPixel));
}

void FinestraTabella::Posiziona(QWidget* controllo, int x, int y, int larghezza, int altezza) const
{
    PosizionaTwips(controllo, x, y, larghezza, altezza);
}

QLabel* FinestraTabella::Etichetta(QWidget* padre, const QString& testo, int x, int y, int larghezza, int altezza)
{
    auto* etichetta = new QLabel(testo, padre);
    QFont carattere(QStringLiteral("Tahoma"));
    carattere.setPointSizeF(9.75);
    carattere.setBold(true);
    etichetta->setFont(carattere);
    Posiziona(etichetta, x, y, larghezza, altezza);
    return etichetta;
}

QLineEdit* FinestraTabella::Casella(QWidget* padre, const char* nome, int x, int y, int larghezza, int altezza)
{
    auto* casella = new QLineEdit(padre);
    casella->setObjectName(QString::fromUtf8(nome));
    casella->setFont(QFont(QStringLiteral("Arial"), 12));
    Posiziona(casella, x, y, larghezza, altezza);
    return casella;
}

QLineEdit* FinestraTabella::CampoPrincipale(const QString& etichetta, const char* nome, int larghezza)
{
    // Fixed places: the label at 240,360 twips and the box 255 twips lower at 615, 360 twips high.
    Etichetta(m_scheda, etichetta, 240, 360, 4000, 255);
    QLineEdit* casella = Casella(m_scheda, nome, 240, 615, larghezza, 360);
    // Tag "*" marks the card's focus field.
    casella->setProperty("Tag", QStringLiteral("*"));
    return casella;
}

QWidget* FinestraTabella::SchedaStampa(int indice)
{
    auto* stampa = new QFrame(this);
    stampa->setObjectName(QStringLiteral("corStampa"));
    stampa->setProperty("index", indice);
    Posiziona(stampa, 0, 0, m_descrizione.larghezzaScheda, m_descrizione.altezzaScheda);
    return stampa;
}

QWidget* FinestraTabella::Controllo(const CampoTabella& campo) const
{
    // Searches all descendants by objectName and returns nullptr when none matches.
    return findChild<QWidget*>(QString::fromUtf8(campo.controllo));
}

void FinestraTabella::InizializzaForm(QString& cDatabase, std::uint8_t& nInput)
{
    cDatabase = qoSistema::Percorso(5) + QStringLiteral("Protocollo");
    nInput = m_descrizione.nInput;
}

void FinestraTabella::InizializzaInput(DatiScheda& aDati)
{
    // Field i is campi[i], so the order of campi is the order of the task panel's fields.
    for (std::size_t i = 0; i < m_descrizione.campi.size(); ++i) {
        const CampoTabella& campo = m_descrizione.campi[i];
        DatoScheda& dato = *aDati[i];
        dato.setControllo(Controllo(campo));
        dato.Descrizione = QString::fromUtf8(campo.titolo);
        // tipo and lunghezza are set only when given; otherwise DatoScheda keeps its own values.
        if (campo.tipo)
            dato.Tipo = *campo.tipo;
        dato.Obbligatorio = campo.obbligatorio;
        if (campo.lunghezza > 0)
            dato.setLunghezza(campo.lunghezza);
    }
}

void FinestraTabella::SchedaAzzera(DatiScheda&, QString&)
{
    m_caricata = qoGestioneTabelle::RigaCaricata(Colonne()); // a new row: once saved, held as written
    // With azzera set, a new card enables the first field again, which SchedaCarica may have
    // disabled for the previous row.
    if (m_descrizione.azzera)
        Controllo(m_descrizione.campi.front())->setEnabled(true);
}

void FinestraTabella::SchedaCarica(DatiScheda& aDati, std::int32_t& IDRecord, QString&, std::uint8_t&)
{
    QWidget* primo = Controllo(m_descrizione.campi.front());
    switch (m_descrizione.blocco) {
    case BloccoCampo::Mai:
        break;
    case BloccoCampo::TranneAmministratore: {
        const auto& dati = mDittaInLinea::colDatiGlobali();
        const QString tipo = QStringLiteral("TipoUtente");
        // Enabled only when the session data holds TipoUtente with value 0; a missing key leaves
        // the field disabled.
        primo->setEnabled(dati.Contiene(tipo) && dati.Item(tipo).toInt() == 0);
        break;
    }
    case BloccoCampo::Sempre:
        primo->setEnabled(false);
        break;
    }
    // Reset before the read, so a failed open leaves an empty snapshot of the columns rather than
    // the previous row's.
    m_caricata = qoGestioneTabelle::RigaCaricata(Colonne());
    qoGestioneTabelle::GuardiaTabella tabella(QString::fromUtf8(m_descrizione.alias));
    if (!qoGestioneTabelle::ApriTabella(kArchivio, Selezione(m_descrizione.tabella, IDRecord), tabella.alias()))
        return;
    db::Recordset& riga = qoGestioneTabelle::colTabelle(tabella.alias());
    // The row as read, which SchedaConferma passes to ScriviRecord.
    m_caricata = qoGestioneTabelle::RigaCaricata(riga, Colonne());
    // A row that another workstation deleted meanwhile loads as an empty card.
    for (std::size_t i = 0; i < m_descrizione.campi.size(); ++i)
        if (const char* colonna = m_descrizione.campi[i].colonna)
            aDati[i]->setValore(riga.isEOF() ? QString() : QString() + riga.value(QString::fromUtf8(colonna)).toString());
}

void FinestraTabella::SchedaConferma(DatiScheda& aDati, std::int32_t& IDRecord)
{
    try {
        // IDRecord takes the Id that ScriviRecord returns. The lambda writes each field that has a
        // column, as text, into the row.
        IDRecord = qoGestioneTabelle::ScriviRecord(kArchivio, QString::fromUtf8(m_descrizione.tabella), IDRecord,
            QString::fromUtf8(m_descrizione.alias), [&](db::Recordset& riga) {
                for (std::size_t i = 0; i < m_descrizione.campi.size(); ++i)
                    if (const char* colonna = m_descrizione.campi[i].colonna)
                        riga.setValue(QString::fromUtf8(colonna), QString() + aDati[i]->Valore().toString());
            },
            &m_caricata);
    } catch (const std::exception& errore) {
        // Marks the confirm as failed on the task-panel control, then shows the error text under
        // the window's caption.
        qoExplorerBar1->ConfermaFallita = true;
        qoSistema::Messaggio(QStringLiteral("Impossibile salvare i dati:") + kACapo + QString::fromUtf8(errore.what()), 16,
            windowTitle());
    }
}

QStringList FinestraTabella::Colonne() const
{
    QStringList colonne;
    for (const CampoTabella& campo : m_descrizione.campi)
        if (campo.colonna)
            colonne << QString::fromUtf8(campo.colonna);
    return colonne;
}

QString FinestraTabella::TestoRigaCorrente() const
{
    const auto* griglia = findChild<QTableView*>(QStringLiteral("dbgElenco"));
    const auto* modello = griglia ? qobject_cast<const DatiElenco*>(griglia->model()) : nullptr;
    // With no grid, a model that is not a DatiElenco, or no current row, the text is empty.
    const int riga = modello ? modello->RigaCorrente() : -1;
    if (riga < 0)
        return {};
    const auto cella = [&](int colonna) { return modello->index(riga, colonna).data().toString().trimmed(); };
    // With dueColonneElimina, cells "X" and "Y" give "X - Y"; otherwise only the first column is
    // used.
    return m_descrizione.dueColonneElimina ? cella(0) + QStringLiteral(" - ") + cella(1) : cella(0);
}

int FinestraTabella::Utilizzi(std::int32_t IDRecord) const
{
    // With no usage query the count is 0, so the question carries no warning.
    if (!m_descrizione.sqlUtilizzo)
        return 0;
    qoGestioneTabelle::GuardiaTabella conteggio(QStringLiteral("TabUtilizzi"));
    if (!qoGestioneTabelle::ApriTabella(kArchivio, QString::fromUtf8(m_descrizione.sqlUtilizzo) + QString::number(IDRecord),
            conteggio.alias()))
        return 0;
    // The count is the first column of the first row.
    return qoGestioneTabelle::colTabelle(conteggio.alias()).value(0).toInt();
}

void FinestraTabella::SchedaElimina(DatiScheda&, std::int32_t& IDRecord, bool& Annulla)
{
    // The question is the prefix, a new line, the current row's text and "?". Uses add a warning
    // line, in singular form for one entry and plural for more.
    QString domanda = QString::fromUtf8(m_descrizione.prefissoElimina) + kACapo + TestoRigaCorrente() + u'?';
    if (const int utilizzi = Utilizzi(IDRecord); utilizzi > 0)
        domanda += kACapo
            + (utilizzi == 1 ? QStringLiteral("Attenzione: presente in 1 protocollo.")
                             : QStringLiteral("Attenzione: presente in %1 protocolli.").arg(utilizzi));
    // Any answer other than kSI sets Annulla and deletes nothing.
    if (qoSistema::Messaggio(domanda, 292, windowTitle()) != qoSistema::kSI) {
        Annulla = true;
        return;
    }
    try {
        // The DELETE runs inside the guard's transaction and is confirmed after execute returns.
        // On an exception, Annulla is set and the error is shown.
        qoGestioneTabelle::GuardiaTransazione transazione(kArchivio);
        qoGestioneTabelle::colDatabase(kArchivio).execute(
            QStringLiteral("DELETE * FROM %1 WHERE ID = %2").arg(QString::fromUtf8(m_descrizione.tabella)).arg(IDRecord));
        transazione.Conferma();
        Annulla = false;
    } catch (const std::exception& errore) {
        Annulla = true;
        qoSistema::Messaggio(QStringLiteral("Impossibile eliminare il dato:") + kACapo + QString::fromUtf8(errore.what()),
            16, windowTitle());
    }
}

void FinestraTabella::Stampa(std::uint8_t&)
{
    // With no list print configured, Stampa does nothing.
    if (m_descrizione.elenco)
        StampaTabella(this, *m_descrizione.elenco);
}

} // namespace lookups
