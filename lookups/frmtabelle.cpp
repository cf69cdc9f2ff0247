/*
 * Defines the descriptions and constructors of four look-up table windows on the shared
 * FinestraTabella base. Each description function builds a static description once and passes the
 * same reference to its window's base constructor. Each constructor then places its card's extra
 * widgets and calls Avvia last. Only frmDestinatariInterni keeps state of its own: a multi-line
 * folder path, which it clears together with the card and fills from a folder picker.
 */
#include "lookups/frmtabelle.h"

#include "core/sistema.h"
#include "platform/dialogs/collegamento.h"
#include "platform/dialogs/filedialogs.h"

#include <QFrame>
#include <QLineEdit>
#include <QPlainTextEdit>

using namespace lookups;

namespace {

// Multi-line edit with a large font and an always-visible vertical scroll bar; it is used for the
// folder path and for the frequent description.
QPlainTextEdit* Multiriga(QWidget* padre, const char* nome)
{
    auto* testo = new QPlainTextEdit(padre);
    testo->setObjectName(QString::fromUtf8(nome));
    testo->setFont(QFont(QStringLiteral("Arial"), 12));
    testo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return testo;
}

// Six fields: five optional address lines, then the user description, which the constructor makes
// the main search field. No list print is set (std::nullopt).
const DescrizioneFinestra& Indirizzi()
{
    static const DescrizioneFinestra descrizione{
        "frmIndirizzi", "Rubrica Indirizzi", 12045, 6000, 8375, 4115, "Indirizzi", "TabIndirizzi", 6,
        {{"txtRiga1", "Riga 1", 0, 50, false, "Riga1"}, {"txtRiga2", "Riga 2", 0, 50, false, "Riga2"},
            {"txtRiga3", "Riga 3", 0, 50, false, "Riga3"}, {"txtRiga4", "Riga 4", 0, 50, false, "Riga4"},
            {"txtRiga5", "Riga 5", 0, 50, false, "Riga5"},
            {"txtDescrizioneUtente", "Descrizione utente", 0, 50, true, "DescrizioneUtente"}},
        "Confermi l'eliminazione del Mittente / Destinatario", false,
        "SELECT Count(*) FROM Protocollo WHERE IDIndirizzo = ", BloccoCampo::Mai, false, std::nullopt};
    return descrizione;
}

// A single field, the category; its deletion count runs on Protocollo by IDClassificazione.
const DescrizioneFinestra& Classificazioni()
{
    static const DescrizioneFinestra descrizione{
        "frmClassificazioni", "Classificazioni", 8910, 5640, 5240, 3755, "Classificazioni", "TabClassificazioni", 1,
        {{"txtDescrizione", "Categoria documento", 0, 50, true, "Descrizione"}},
        "Confermi l'eliminazione della categoria ", false,
        "SELECT Count(*) FROM Protocollo WHERE IDClassificazione = ", BloccoCampo::TranneAmministratore, true,
        ImpostazioniElenco{"SELECT * FROM Classificazioni ORDER BY Descrizione", "TabTabella", "Elenco Classificazioni",
            "Elenco Classificazioni", {{"CODICE", "Id", 15, 15}, {"DESCRIZIONE", "Descrizione", 35, 150}}}};
    return descrizione;
}

const DescrizioneFinestra& DestinatariInterni()
{
    // The folder column is 65 mm wide, so that it ends on the page (at 200 mm, with the rule).
    static const DescrizioneFinestra descrizione{
        "frmDestinatariInterni", "Destinatari interni", 9480, 5940, 5810, 4055, "Nominativi", "TabNominativo", 2,
        {{"txtNominativo", "Nominativo", 0, 25, true, "Nominativo"},
            {"txtPercorso", "Percorso cartella", 0, 250, false, "PercorsoCartella"}},
        "Confermi l'eliminazione del nominativo ", true, "SELECT Count(*) FROM NominativiLink WHERE IDNominativo = ",
        BloccoCampo::Sempre, true,
        ImpostazioniElenco{"SELECT * FROM Nominativi ORDER BY Nominativo", "TabTabella", "Elenco destinatari interni",
            "Elenco destinatari interni",
            {{"CODICE", "Id", 15, 15}, {"NOMINATIVO", "Nominativo", 35, 100},
                {"PERCORSO CARTELLA", "PercorsoCartella", 135, 65}}}};
    return descrizione;
}

const DescrizioneFinestra& DescrizioniFrequenti()
{
    // This description passes nullptr where the other three pass a count query on a referencing
    // table.
    static const DescrizioneFinestra descrizione{
        "frmDescrizioniFrequenti", "Descrizioni frequenti", 9480, 5940, 5810, 4055, "DescrizioniFrequenti",
        "TabDescrizioni", 1, {{"txtDescrizione", "Descrizione", 0, 80, false, "DescrizioneOggetto"}},
        "Confermi l'eliminazione della descrizione", false, nullptr, BloccoCampo::Mai, true,
        ImpostazioniElenco{"SELECT * FROM DescrizioniFrequenti ORDER BY DescrizioneOggetto", "TabTabella",
            "Elenco descrizioni frequenti", "Elenco descrizioni frequenti",
            {{"CODICE", "Id", 15, 15}, {"DESCRIZIONE", "DescrizioneOggetto", 35, 100}}}};
    return descrizione;
}

} // namespace

frmIndirizzi::frmIndirizzi()
    : FinestraTabella(Indirizzi())
{
    // Scheda() is the data card; the extra address widgets are placed below the main field.
    QWidget* scheda = Scheda();
    CampoPrincipale(QStringLiteral("Nominativo di ricerca"), "txtDescrizioneUtente", 7900);
    auto* riga = new QFrame(scheda);
    riga->setFrameShape(QFrame::HLine);
    // The horizontal rule under the main field separates it from the optional address block.
    Posiziona(riga, 240, 1110, 7900, 30);
    Etichetta(scheda, QStringLiteral("Indirizzo completo opzionale"), 240, 1230, 4000, 255);
    // Rows are 480 apart: row 1 sits at 1530 and row 5 at 1530 + 4 × 480 = 3450. Each label sits
    // 60 lower so it lines up inside its 360-high box.
    for (int i = 1; i <= 5; ++i) {
        const int y = 1530 + (i - 1) * 480;
        Etichetta(scheda, QStringLiteral("Riga %1").arg(i), 240, y + 60, 900, 255);
        // The object names are built to match the description's field names, txtRiga1 to txtRiga5.
        Casella(scheda, QStringLiteral("txtRiga%1").arg(i).toUtf8().constData(), 1200, y, 6940, 360);
    }
    Avvia();
}

frmClassificazioni::frmClassificazioni()
    : FinestraTabella(Classificazioni())
{
    CampoPrincipale(QStringLiteral("Categoria"), "txtDescrizione", 4760);
    SchedaStampa(0); // "Stampa categorie" has no fields of its own
    Avvia();
}

frmDestinatariInterni::frmDestinatariInterni()
    : FinestraTabella(DestinatariInterni())
{
    QWidget* scheda = Scheda();
    CampoPrincipale(QStringLiteral("Nominativo"), "txtNominativo", 5330);
    // The link label opens the folder picker through lblDocumento_Click.
    auto* link = new dialoghi::Collegamento(QStringLiteral("Percorso cartella"), scheda);
    QFont carattere(QStringLiteral("MS Sans Serif"));
    carattere.setPointSizeF(9.75);
    link->setFont(carattere);
    dialoghi::Collegamento::AspettoCollegamento(link);
    link->setObjectName(QStringLiteral("lblDocumento"));
    connect(link, &dialoghi::Collegamento::clicked, this, &frmDestinatariInterni::lblDocumento_Click);
    Posiziona(link, 240, 1170, 4000, 255);
    // m_percorso is kept because both the click handler and SchedaAzzera use it.
    m_percorso = Multiriga(scheda, "txtPercorso");
    Posiziona(m_percorso, 240, 1425, 5330, 1500);
    Avvia();
}

void frmDestinatariInterni::SchedaAzzera(DatiScheda& aDati, QString& cIntestazione)
{
    // After the base clearing, the path box made by this class is also emptied.
    FinestraTabella::SchedaAzzera(aDati, cIntestazione);
    m_percorso->clear();
}

void frmDestinatariInterni::lblDocumento_Click()
{
    // The picker opens on the path currently in the box.
    QOFolderBrowser cartella{this, m_percorso->toPlainText(), QStringLiteral("Selezionare la cartella")};
    QString scelta = cartella.Sfoglia();
    // A cancelled or empty choice leaves the path box as it was.
    if (scelta.isEmpty())
        return;
    // The chosen folder passes through qoSistema::AggiungiBarra before it is shown.
    qoSistema::AggiungiBarra(scelta);
    m_percorso->setPlainText(scelta);
}

frmDescrizioniFrequenti::frmDescrizioniFrequenti()
    : FinestraTabella(DescrizioniFrequenti())
{
    Etichetta(Scheda(), QStringLiteral("Descrizione"), 240, 360, 4000, 255);
    // Frequent descriptions use a multi-line box in place of a main field; its Tag property is set
    // to "*".
    QPlainTextEdit* descrizione = Multiriga(Scheda(), "txtDescrizione");
    descrizione->setProperty("Tag", QStringLiteral("*"));
    Posiziona(descrizione, 240, 615, 5330, 2300);
    Avvia();
}
