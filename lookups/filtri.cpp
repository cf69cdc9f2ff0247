/*
 * Implements the register's filter dialogs, each of which stores its condition and its description
 * through ImpostaFiltro. The two table filters share FiltroTabella, which lists a look-up table of
 * the archive in line. On a pick, FiltroTabella builds "column=Id" and a detail query from a
 * static Descrizione. The key dialog has no list: SchedaCarica fills the key list and resets the
 * options, and SchedaConferma turns the ticked keys into a subquery condition. The subject window
 * is a plain tool dialog whose button strip stores an Instr condition and then hides the window.
 */
#include "lookups/filtri.h"

#include "core/datiglobali.h"
#include "core/percorsi.h"
#include "core/sistema.h"
#include "core/tabelle.h"
#include "framework/controlli.h"
#include "framework/qobutton.h"
#include "framework/sqlelenco.h"
#include "lookups/finestratabella.h"
#include "platform/db/recordset.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

using mDittaInLinea::ImpostaDatoGlobale;

namespace {

const QString kFiltro = QStringLiteral("Filtro");
const QString kFiltroDettaglio = QStringLiteral("FiltroDettaglio");

// Entries by search key: one row per entry that carries keys, one column per key (named after its
// Id). Kept in the archive for whoever reads the keys that way.
const QString kChiaviPivot = QStringLiteral(
    "TRANSFORM Count(IDProtocollo) SELECT IDProtocollo FROM Chiavi LEFT JOIN ChiaviLink ON "
    "ChiaviLink.IDChiave=Chiavi.Id GROUP BY IDProtocollo PIVOT Chiavi.Id");

// Both keys are written together, so the condition and its description refer to the same choice.
void ImpostaFiltro(const QString& cFiltro, const QString& cDettaglio)
{
    ImpostaDatoGlobale(kFiltro, cFiltro);
    ImpostaDatoGlobale(kFiltroDettaglio, cDettaglio);
}

QFont SansSerif()
{
    QFont carattere(QStringLiteral("MS Sans Serif"));
    carattere.setPointSizeF(9.75);
    return carattere;
}

// FiltroTabella keeps a reference to these, so they live for the whole program. The detail strings
// end in "ID=" so that the chosen Id completes them.
const lookups::FiltroTabella::Descrizione kIndirizzi{"frmIndirizziF4", "Mittente - Destinatari", 10035, 6570,
    "IDIndirizzo", "SELECT DescrizioneUtente FROM Indirizzi WHERE ID="};
const lookups::FiltroTabella::Descrizione kClassificazioni{"frmClassificazioniF4", "Classificazioni", 9015, 6225,
    "IDClassificazione", "SELECT Descrizione FROM Classificazioni WHERE ID="};

} // namespace

namespace lookups {

FiltroTabella::FiltroTabella(const Descrizione& descrizione)
    : DialogoF4(descrizione.nome, descrizione.titolo, descrizione.larghezza, descrizione.altezza, true)
    , m_descrizione(descrizione)
{
    // Runs after the base constructor has built the browse grid, as Avvia requires.
    Avvia();
}

void FiltroTabella::InizializzaForm(QString& cDatabase, std::uint8_t& nInput)
{
    ArchivioInLinea(cDatabase, nInput);
}

void FiltroTabella::SelezioneValidate(std::int32_t& IDRecord, bool& /*Annulla*/, std::int32_t /*Operazione*/)
{
    if (IDRecord == 0)
        return; // an empty list: nothing chosen
    // For example, Id 42 with kIndirizzi stores Filtro "IDIndirizzo=42" and FiltroDettaglio
    // "SELECT DescrizioneUtente FROM Indirizzi WHERE ID=42".
    const QString id = QString::number(IDRecord);
    ImpostaFiltro(QString::fromLatin1(m_descrizione.colonna) + u'=' + id, QString::fromLatin1(m_descrizione.dettaglio) + id);
}

} // namespace lookups

frmIndirizziF4::frmIndirizziF4()
    : FiltroTabella(kIndirizzi)
{
}

frmClassificazioniF4::frmClassificazioniF4()
    : FiltroTabella(kClassificazioni)
{
}

// --- Search keys ----------------------------------------------------------------------------------

frmChiaviRicercaF4::frmChiaviRicercaF4()
    : DialogoF4("frmChiaviRicercaF4", "Chiavi ricerca", 10530, 7425, false)
{
    // The single card corInput with index 0, which holds both the key list and the two options.
    auto* scheda = new QGroupBox(this);
    scheda->setObjectName(QStringLiteral("corInput"));
    scheda->setProperty("index", 0);
    lookups::PosizionaTwips(scheda, 0, 0, 6855, 5535);

    lswChiavi = new QTreeWidget(scheda);
    lswChiavi->setObjectName(QStringLiteral("lswChiavi"));
    lswChiavi->setRootIsDecorated(false);
    lswChiavi->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lswChiavi->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Below the card's title, the list as much shorter.
    lookups::PosizionaTwips(lswChiavi, 120, controlli::kSottoIlTitolo, 6615, 4215 - controlli::kSottoIlTitolo);

    auto* etcSeleziona = new QLabel(QStringLiteral("Seleziona tutti i documenti che contengono"), scheda);
    etcSeleziona->setObjectName(QStringLiteral("etcSeleziona"));
    etcSeleziona->setFont(SansSerif());
    lookups::PosizionaTwips(etcSeleziona, 120, 4335, 6615, 285);

    chkTutte = new QCheckBox(QStringLiteral("Tutte le chiavi indicate"), scheda);
    chkTutte->setObjectName(QStringLiteral("chkTutte"));
    // Tag "*" marks the card's focus field, as CampoPrincipale does for the look-up cards.
    chkTutte->setProperty("Tag", QStringLiteral("*"));
    chkTutte->setFont(SansSerif());
    lookups::PosizionaTwips(chkTutte, 360, 4680, 6375, 315);

    chkUna = new QCheckBox(QStringLiteral("Almeno una delle chiavi indicate"), scheda);
    chkUna->setObjectName(QStringLiteral("chkUna"));
    chkUna->setFont(SansSerif());
    lookups::PosizionaTwips(chkUna, 360, 5040, 6375, 315);

    // The two options exclude each other, and one of them is always ticked.
    connect(chkTutte, &QCheckBox::clicked, this, [this] { chkUna->setChecked(!chkTutte->isChecked()); });
    // Both use clicked rather than toggled, which setChecked does not emit. The setChecked calls
    // here and in SchedaCarica therefore never trigger each other.
    connect(chkUna, &QCheckBox::clicked, this, [this] { chkTutte->setChecked(!chkUna->isChecked()); });

    Avvia();
}

void frmChiaviRicercaF4::InizializzaForm(QString& cDatabase, std::uint8_t& nInput)
{
    cDatabase.clear(); // no list: the card opens at once
    // Two fields, bound in InizializzaInput to the two options.
    nInput = 2;
}

void frmChiaviRicercaF4::InizializzaInput(DatiScheda& aDati)
{
    // The key list is not a field: its ticks are read straight from lswChiavi when OK is pressed.
    aDati[0]->setControllo(chkTutte);
    aDati[1]->setControllo(chkUna);
}

void frmChiaviRicercaF4::SchedaCarica(DatiScheda& /*aDati*/, std::int32_t& /*IDRecord*/, QString& /*cIntestazione*/,
    std::uint8_t& /*nScheda*/)
{
    // The list is rebuilt from table Chiavi at every load, so ticks from a previous opening are
    // dropped.
    lswChiavi->clear();
    lswChiavi->setColumnCount(2);
    lswChiavi->setHeaderLabels({QString(), QStringLiteral("Descrizione")});
    {
        // The inner block limits the rsChiavi guard to the reading of the rows.
        qoGestioneTabelle::GuardiaTabella tabella(QStringLiteral("rsChiavi"));
        if (qoGestioneTabelle::ApriTabella(QStringLiteral("dbProtocollo"), QStringLiteral("SELECT * FROM Chiavi"),
                tabella.alias())) {
            db::Recordset& chiavi = qoGestioneTabelle::colTabelle(tabella.alias());
            // n counts rows from 1. At rows 100, 200 and so on, processEvents keeps the window
            // responsive during a long read.
            for (int n = 1; !chiavi.isEOF(); chiavi.moveNext(), ++n) {
                auto* riga = new QTreeWidgetItem(lswChiavi);
                riga->setCheckState(0, Qt::Unchecked);
                // This Id in column 0 is what SchedaConferma reads back for a ticked row.
                riga->setData(0, Qt::UserRole, chiavi.value(QStringLiteral("Id")).toInt());
                riga->setText(1, chiavi.value(QStringLiteral("DESCRIZIONE")).toString());
                if (n % 100 == 0)
                    QCoreApplication::processEvents();
            }
        }
    }
    qoSistema::AdattaColonne(lswChiavi);
    // Every opening starts on the every-key option.
    chkTutte->setChecked(true);
    chkUna->setChecked(false);
}

void frmChiaviRicercaF4::SchedaModificata(DatiScheda& /*aDati*/, bool& lModificata)
{
    lModificata = false; // closing never asks whether to save
}

void frmChiaviRicercaF4::SchedaConferma(DatiScheda& /*aDati*/, std::int32_t& /*IDRecord*/)
{
    const bool tutte = chkTutte->isChecked();
    ImpostaDatoGlobale(QStringLiteral("TutteChiavi"), tutte);
    // The ChiaviPivot query is written into Protocollo.mdb only for the every-key option.
    if (tutte)
        qoGestioneTabelle::CreaVista(qoSistema::Percorso(5) + QStringLiteral("Protocollo.mdb"),
            QStringLiteral("ChiaviPivot"), kChiaviPivot);

    QStringList chiavi;
    for (int i = 0; i < lswChiavi->topLevelItemCount(); ++i)
        if (const QTreeWidgetItem* riga = lswChiavi->topLevelItem(i); riga->checkState(0) == Qt::Checked)
            chiavi << QString::number(riga->data(0, Qt::UserRole).toInt());
    // With nothing ticked, "True" lets every entry through and the detail is empty. TutteChiavi
    // has already been stored by this point.
    if (chiavi.isEmpty()) {
        ImpostaFiltro(QStringLiteral("True"), QString());
        return;
    }
    // Subqueries rather than chains of OR: a condition keeps its size whatever the number of
    // entries that carry the keys.
    const QString elenco = chiavi.join(QStringLiteral(", "));
    QString filtro = QStringLiteral(" Protocollo.ID IN (SELECT IDProtocollo FROM ChiaviLink WHERE IDChiave IN (") + elenco
                     + u')';
    // With the every-key option, only entries linked to all n ticked keys reach the count n. For
    // example, keys 3 and 7 give "... IDChiave IN (3, 7) GROUP BY IDProtocollo HAVING
    // Count(DISTINCT IDChiave) = 2". The bracket added when storing closes the outer IN.
    if (tutte)
        filtro += QStringLiteral(" GROUP BY IDProtocollo HAVING Count(DISTINCT IDChiave) = ") + QString::number(chiavi.size());
    ImpostaFiltro(filtro + u')', QStringLiteral("SELECT Descrizione FROM Chiavi WHERE ID IN (") + elenco + u')');
}

// --- Subject ---------------------------------------------------------------------------------------

frmOggettoFiltro::frmOggettoFiltro()
    : QDialog(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    // A tool window rather than a DialogoF4: it has no task panel, and it paints a white
    // background behind its controls.
    lookups::FinestraFissa(*this, "frmOggettoFiltro", "Oggetto", 3345, 1725);
    QPalette bianco = palette();
    bianco.setColor(QPalette::Window, Qt::white);
    setPalette(bianco);
    setAutoFillBackground(true);

    auto* etcOggetto = new QLabel(QStringLiteral("Oggetto"), this);
    etcOggetto->setObjectName(QStringLiteral("etcOggetto"));
    lookups::PosizionaTwips(etcOggetto, 120, 165, 780, 255);
    txtOggetto = new QLineEdit(this);
    txtOggetto->setObjectName(QStringLiteral("txtOggetto"));
    lookups::PosizionaTwips(txtOggetto, 900, 120, 2310, 315);
    auto* Label1 = new QLabel(QStringLiteral("Saranno filtrati tutti i documenti che conterrano nella descrizione "
                                             "dell'oggetto, esattamente, i caratteri digitati."),
        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    QFont piccolo = Label1->font();
    piccolo.setPointSizeF(7);
    Label1->setFont(piccolo);
    lookups::PosizionaTwips(Label1, 120, 495, 3090, 570);

    QOButton1 = new QOButton(this);
    QOButton1->setObjectName(QStringLiteral("QOButton1"));
    // Only OK and Annulla remain on the strip; the apply, print and delete buttons are hidden and
    // disabled.
    QOButton1->LeggiProprieta({{QStringLiteral("qoapplicavisible"), false}, {QStringLiteral("qostampavisible"), false},
        {QStringLiteral("qoeliminavisible"), false}, {QStringLiteral("qoapplicaenabled"), false},
        {QStringLiteral("qostampaenabled"), false}, {QStringLiteral("qoeliminaenabled"), false},
        {QStringLiteral("qobackcolor"), 16777215}});
    lookups::PosizionaTwips(QOButton1, 120, 1110, 3090, 420);
    connect(QOButton1, &QOButton::Click, this, &frmOggettoFiltro::QOButton1_Click);

    // m_oggetto binds the text box as a text field of at most 20 characters, and its Valore is
    // what the click reads.
    m_oggetto.setControllo(txtOggetto);
    m_oggetto.Descrizione = QStringLiteral("Oggetto");
    m_oggetto.Tipo = DatoScheda::kTesto;
    m_oggetto.setLunghezza(20);
}

void frmOggettoFiltro::QOButton1_Click(int Index)
{
    const QString cOggetto = m_oggetto.Valore().toString();
    // Annulla, or OK with an empty box, leaves the store untouched. Letterale doubles apostrophes,
    // so O'Neil gives " Instr(Oggetto,'O''Neil')".
    if (Index == QOButton::kOK && !cOggetto.isEmpty())
        ImpostaFiltro(QStringLiteral(" Instr(Oggetto,") + sqlElenco::Letterale(cOggetto) + u')', cOggetto);
    // The window is hidden, not closed: the opener reads the store and then deletes the window.
    hide();
}
