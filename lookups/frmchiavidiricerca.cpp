/*
 * Builds the search-key window on the shared table-window base. A static description supplies the
 * table, the fields, the deletion check and the list print. The constructor adds a second print
 * card with a date-range filter and a correspondent filter. InizializzaInput ties field 5 to the
 * address-book lookup, and SchedaValidate refuses keys that contain a blank. Stampa sends card 0
 * to the base list print and card 1 to StampaDocumentiScheda, which reads the filter values back
 * by index from the task panel's data.
 */
#include "lookups/frmchiavidiricerca.h"

#include "core/messaggio.h"
#include "lookups/stampadocumenti.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>

using namespace lookups;

namespace {

const DescrizioneFinestra& ChiaviDiRicerca()
{
    // The description is built once, on the first call, and the same reference is returned
    // afterwards. The order of the field list fixes the indexes the methods below use: 0 is the
    // key, 2 and 3 are the dates, and 5 is the correspondent's code.
    static const DescrizioneFinestra descrizione{
        "frmChiaviDiRicerca", "Chiavi di ricerca", 8940, 5820, 5270, 3935, "Chiavi", "TabChiavi", 6,
        {{"txtChiave", "Chiave di ricerca", 0, 20, true, "Descrizione"},
            {"chkSeleziona", "Seleziona intervallo date", std::nullopt, 0, false},
            {"txtDallaData", "Dalla data", 2, 0, false}, {"txtAllaData", "Alla data", 2, 0, false},
            {"chkMittente", "Seleziona nominativo", std::nullopt, 0, false},
            {"txtMittente", "Nominativo", 6, 0, false}},
        "Confermi l'eliminazione della chiave ", true, "SELECT Count(*) FROM ChiaviLink WHERE IDChiave = ",
        BloccoCampo::TranneAmministratore, true,
        ImpostazioniElenco{"SELECT * FROM Chiavi ORDER BY Descrizione", "TabChiavi", "Elenco chiavi di ricerca",
            "Elenco Chiavi di Ricerca", {{"CODICE", "Id", 15, 15}, {"DESCRIZIONE", "Descrizione", 35, 150}}}};
    return descrizione;
}

// Small print-card font: plain for the labels, bold for the check boxes.
QFont Piccolo(bool grassetto)
{
    QFont carattere(QStringLiteral("Tahoma"));
    carattere.setPointSizeF(6.75);
    carattere.setBold(grassetto);
    return carattere;
}

// The two controls that a print-card check box governs follow its tick; a tick gives the first the focus.
void AbilitaDaSpunta(const QCheckBox& spunta, QWidget* primo, QWidget* secondo)
{
    const bool spuntata = spunta.isChecked();
    primo->setEnabled(spuntata);
    secondo->setEnabled(spuntata);
    if (spuntata)
        primo->setFocus();
}

// Only text in dd/MM/yyyy form parses; an empty value or any other shape gives an invalid QDate,
// which is passed on as is.
QDate Data(const QVariant& valore)
{
    return QDate::fromString(valore.toString(), QStringLiteral("dd/MM/yyyy"));
}

} // namespace

frmChiaviDiRicerca::frmChiaviDiRicerca()
    : FinestraTabella(ChiaviDiRicerca())
{
    CampoPrincipale(QStringLiteral("Chiave di ricerca"), "txtChiave", 4790);

    // Card 1 is the documents print; its filled background gives the boxes and labels below a
    // solid ground.
    QWidget* stampa = SchedaStampa(1);
    stampa->setAutoFillBackground(true);
    // Each of the two boxes frames one filter group, and each check box sits just above its box's
    // top line: 585 over 705, and 1890 over 2025.
    const auto riquadro = [&](const char* nome, int y, int altezza) {
        auto* forma = new QFrame(stampa);
        forma->setObjectName(QString::fromUtf8(nome));
        forma->setFrameShape(QFrame::Box);
        Posiziona(forma, 120, y, 5055, altezza);
    };
    riquadro("Shape1", 705, 840);
    riquadro("Shape2", 2025, 975);
    const auto etichetta = [&](int indice, const QString& testo, int x, int y, int larghezza) {
        QLabel* label = Etichetta(stampa, testo, x, y, larghezza, 255);
        label->setObjectName(QStringLiteral("etcLabel"));
        label->setProperty("index", indice);
        label->setFont(Piccolo(false));
        return label;
    };
    const auto spunta = [&](const char* nome, const QString& testo, int y, int larghezza) {
        auto* casella = new QCheckBox(testo, stampa);
        casella->setObjectName(QString::fromUtf8(nome));
        casella->setFont(Piccolo(true));
        // It sits on its box's top line, which must not show through its text.
        casella->setAutoFillBackground(true);
        Posiziona(casella, 240, y, larghezza, 255);
        return casella;
    };
    m_seleziona = spunta("chkSeleziona", QStringLiteral("Selezionare un intervallo di date"), 585, 2745);
    m_seleziona->setProperty("Tag", QStringLiteral("*"));
    etichetta(14, QStringLiteral("Dalla data"), 480, 915, 1275);
    m_dallaData = Casella(stampa, "txtDallaData", 480, 1110, 1395, 285);
    etichetta(16, QStringLiteral("Alla data"), 2820, 945, 1275);
    m_allaData = Casella(stampa, "txtAllaData", 2820, 1125, 1395, 285);
    m_mittente = spunta("chkMittente", QStringLiteral("Seleziona nominativo"), 1890, 1935);
    etichetta(1, QStringLiteral("Mittente"), 300, 2295, 735);
    m_codiceMittente = Casella(stampa, "txtMittente", 300, 2475, 735, 285);
    // The correspondent's name goes in a boxed label rather than an edit; InizializzaInput hands
    // this label to the lookup and to the decoding.
    m_nomeMittente = etichetta(2, QString(), 1080, 2475, 4035);
    m_nomeMittente->setFrameShape(QFrame::Box);
    // All four filter controls start disabled to match the unticked boxes; only the two click
    // handlers enable them.
    for (QWidget* campo : {static_cast<QWidget*>(m_dallaData), static_cast<QWidget*>(m_allaData),
             static_cast<QWidget*>(m_codiceMittente), static_cast<QWidget*>(m_nomeMittente)})
        campo->setEnabled(false);
    // QCheckBox::clicked fires on user clicks but not on setChecked, so setting a box from code
    // leaves its fields' enabled state as it is.
    connect(m_seleziona, &QCheckBox::clicked, this, [this] { chkSeleziona_Click(); });
    connect(m_mittente, &QCheckBox::clicked, this, [this] { chkMittente_Click(); });
    // Avvia is called once every control of both cards exists.
    Avvia();
}

void frmChiaviDiRicerca::InizializzaInput(DatiScheda& aDati)
{
    // The base runs first, so aDati already holds its rows when row 5 is read.
    FinestraTabella::InizializzaInput(aDati);
    DatoScheda& mittente = *aDati[5];
    // Field 5, the correspondent's code, is tied to the lookup named ElencoIndirizzi, with the
    // code box and the name label as its controls.
    mittente.ImpostaRicerca(nullptr, QStringLiteral("ElencoIndirizzi"), m_codiceMittente, m_nomeMittente);
    // Decoding runs the Indirizzi query, where @VALORE takes the typed code, and shows
    // DescrizioneUtente in the name label.
    mittente.ParametriDecodifica({QStringLiteral("VerificaCodice"), QStringLiteral("dbProtocollo"),
        QStringLiteral("SELECT DescrizioneUtente FROM Indirizzi WHERE ID=@VALORE"),
        QVariant::fromValue<QObject*>(m_nomeMittente), QStringLiteral("DescrizioneUtente")});
    // Leaving the key or the correspondent's code checks that field (its Valido flag follows).
    qoExplorerBar1->ImpostaValidate(0);
    qoExplorerBar1->ImpostaValidate(5);
}

void frmChiaviDiRicerca::SchedaValidate(DatiScheda& aDati, bool& Annulla, std::uint8_t& nControllo)
{
    // Only the check with nControllo 255 is handled here; any other value returns at once.
    if (nControllo != 255)
        return;
    const QString chiave = aDati[0]->Valore().toString();
    // A key with a blank anywhere is refused. For example, "fattura" passes, while "fattura pro
    // forma" shows the message and sets Annulla.
    if (!chiave.isEmpty() && chiave.contains(u' ')) {
        qoSistema::Messaggio(QStringLiteral("La chiave di ricerca dev'essere una singola parola"), 0, QString());
        Annulla = true;
    }
}

void frmChiaviDiRicerca::chkSeleziona_Click()
{
    AbilitaDaSpunta(*m_seleziona, m_dallaData, m_allaData);
}

void frmChiaviDiRicerca::chkMittente_Click()
{
    AbilitaDaSpunta(*m_mittente, m_codiceMittente, m_nomeMittente);
}

void frmChiaviDiRicerca::Stampa(std::uint8_t& nScheda)
{
    // Card 0 goes to the base list print and card 1 to the documents print; any other number does
    // nothing.
    if (nScheda == 0)
        FinestraTabella::Stampa(nScheda);
    else if (nScheda == 1)
        StampaDocumentiScheda();
}

void frmChiaviDiRicerca::StampaDocumentiScheda()
{
    // The same rows the card's fields feed: 2 and 3 are the two dates, and 5 is the
    // correspondent's code.
    DatiScheda& aDati = qoExplorerBar1->aDatis();
    const std::optional<QString> date =
        CondizioneDate(m_seleziona->isChecked(), Data(aDati[2]->Valore()), Data(aDati[3]->Valore()));
    // When CondizioneDate gives no value, the print stops after the message.
    if (!date) {
        qoSistema::Messaggio(QStringLiteral("Intervallo date errato!"), 48, windowTitle());
        return;
    }
    // The code is trimmed and then converted. Text that is not a whole number gives 0: " 12 "
    // gives 12, but "abc" gives 0.
    const QString nominativo =
        CondizioneNominativo(m_mittente->isChecked(), aDati[5]->Valore().toString().trimmed().toInt(), *date);
    StampaDocumenti(this, *date, nominativo);
}
