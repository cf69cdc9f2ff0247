/*
 * Describes the protocol form in two layouts as static tables of controls: the small-screen one is
 * listed in full, and the full one is built by copying it and applying a table of per-control
 * changes. Controls are identified by name together with index, so the many etcLabel rows and the
 * per-card corInput, grdInput and corScheda rows are distinct controls. Layout builds both windows
 * once and hands out references to them; Font turns a control's Carattere into a QFont on top of a
 * base font.
 */
#include "register/disposizioneprotocollo.h"


#include <cstring>
#include <optional>

namespace disposizioneProtocollo {

namespace {

// Shared fonts, given as family, point size and then the flags that Font reads as bold and
// underline; fields left out take their defaults.
constexpr Carattere kTahoma{"Tahoma", 9.75};
constexpr Carattere kTahomaGrassetto{"Tahoma", 9.75, true};
constexpr Carattere kArial{"Arial", 12};
constexpr Carattere kArialPiccolo{"Arial", 9.75};
constexpr Carattere kSansSerif{"MS Sans Serif", 9.75};
constexpr Carattere kSansSerifGrassetto{"MS Sans Serif", 9.75, true};
constexpr Carattere kCollegamento{"MS Sans Serif", 9.75, true, true};
// No family name, so Font returns its base font unchanged for the controls that carry it.
constexpr Carattere kNessuno{};

using T = Tipo;

// The small-screen layout, complete. Card 0's controls come in the order that the task panel's
// focus rule follows: the pictures, then the fields from the last to the first, then the labels.
const std::vector<Controllo>& Controlli800()
{
    // Built once, on the first call. Rows sharing a name, such as etcLabel, are told apart only by
    // their index, so a new row must not repeat a name and index pair already present, or a change
    // meant for one would also be applied to the other.
    static const std::vector<Controllo> controlli = {
        {"dbgElenco", -1, T::Elenco, nullptr, 0, "", 3535, 1090, 8075, 5885, kNessuno, kNascosto},
        {"corInput", 0, T::Cornice, nullptr, 0, "Protocollo", 3535, 1090, 8075, 5885, kNessuno, kNascosto},
        {"pctApri", -1, T::Immagine, "corInput", 0, "", 2040, 5400, 480, 480, kNessuno, kDisabilitato},
        {"pctImporta", -1, T::Immagine, "corInput", 0, "", 5280, 5400, 480, 480, kNessuno},
        {"pctAcquisisci", -1, T::Immagine, "corInput", 0, "", 5880, 4920, 480, 480, kNessuno},
        {"chkRiservato", -1, T::Spunta, "corInput", 0, "Documento riservato", 5370, 1920, 2595, 255, kTahomaGrassetto},
        {"txtDuplicato", -1, T::Testo, "corInput", 0, "", 7560, 330, 375, 285, kArial, kAsterisco},
        {"txtDataDoc", -1, T::Testo, "corInput", 0, "", 2100, 1935, 1545, 285, kArial},
        {"chkUscita", -1, T::Spunta, "corInput", 0, "Uscita", 3960, 990, 915, 255, kTahoma},
        {"txtNote", -1, T::TestoMultiriga, "corInput", 0, "", 2100, 3720, 5865, 735, kArial},
        {"txtClassificazione", -1, T::Testo, "corInput", 0, "", 2100, 3360, 555, 285, kArial},
        {"etcLabel", 12, T::Etichetta, "corInput", 0, "", 2220, 2370, 255, 195, kNessuno, kRiquadro},
        {"txtOggetto", -1, T::TestoMultiriga, "corInput", 0, "", 2100, 2295, 5895, 870, kArial},
        {"txtMittente", -1, T::Testo, "corInput", 0, "", 2100, 1575, 555, 285, kArial},
        {"txtData", -1, T::Testo, "corInput", 0, "", 2100, 630, 1545, 285, kArial},
        {"txtNumero", -1, T::Testo, "corInput", 0, "", 2100, 270, 1545, 285, kArial, kAsterisco},
        {"chkEntrata", -1, T::Spunta, "corInput", 0, "Entrata ", 2100, 990, 1395, 255, kTahoma},
        {"etcProtocollo", -1, T::Etichetta, "corInput", 0, "Prot. nr.", 1080, 120, 5115, 375, {"Tahoma", 11.25}},
        {"etcNumero", -1, T::Etichetta, "corInput", 0, "Numero", 720, 315, 1275, 255, kTahoma, kDestra},
        {"etcDuplicato", -1, T::Etichetta, "corInput", 0, "Numero duplicato", 5580, 375, 1875, 255, kTahoma, kDestra},
        {"etcLabel", 0, T::Etichetta, "corInput", 0, "Data", 720, 675, 1275, 255, kTahoma, kDestra},
        {"etcLabel", 1, T::Etichetta, "corInput", 0, "Mittente Destinatario", 480, 1380, 1515, 495, kTahoma,
         kDestra | kACapo},
        {"etcLabel", 16, T::Etichetta, "corInput", 0, "", 2700, 1575, 3855, 285, kArial, kRiquadro},
        {"etcLabel", 7, T::Etichetta, "corInput", 0, "Data documento", 555, 1980, 1440, 255, kTahoma, kDestra},
        {"etcLabel", 2, T::Etichetta, "corInput", 0, "Oggetto", 120, 2340, 1875, 255, kTahoma, kDestra},
        {"etcLabel", 3, T::Etichetta, "corInput", 0, "Classificazione", 120, 3405, 1875, 255, kTahoma, kDestra},
        {"etcLabel", 6, T::Etichetta, "corInput", 0, "", 2700, 3360, 3855, 285, kArial, kRiquadro},
        {"etcLabel", 5, T::Etichetta, "corInput", 0, "Note", 120, 3765, 1875, 255, kTahoma, kDestra},
        {"etcLabel", 54, T::Etichetta, "corInput", 0, "Attendere prego, caricamento programma in corso...", 120, 4440,
         7935, 375, kSansSerifGrassetto, kCentro | kNascosto},
        {"lblAcquisisci", -1, T::Collegamento, "corInput", 0, "Acquisisci documento da scanner", 2280, 5040, 3525, 240,
         kCollegamento, kCentro},
        {"lblDocumento", -1, T::Collegamento, "corInput", 0, "Importa documento da file", 2550, 5520, 2715, 240,
         kCollegamento, kCentro},
        {"etcLabel", 14, T::Etichetta, "corInput", 0, "(contiene altri ", 6000, 5520, 1155, 255, kTahomaGrassetto},
        {"etcAllegati", -1, T::Collegamento, "corInput", 0, "allegati", 7140, 5520, 660, 240,
         {"MS Sans Serif", 9.75, false, true}},
        {"etcLabel", 15, T::Etichetta, "corInput", 0, ")", 7860, 5520, 195, 315, kTahomaGrassetto},

        {"corInput", 1, T::Cornice, nullptr, 0, "Chiavi di ricerca", 3535, 1090, 8075, 5885, kNessuno, kNascosto},
        {"grdInput", 1, T::Griglia, "corInput", 1, "", 120, 315, 7815, 3840, kSansSerif},
        {"corScheda", 1, T::Cornice, "corInput", 1, "", 120, 4200, 7845, 1560, kNessuno, kNascosto},
        {"txtChiave", -1, T::Testo, "corScheda", 1, "", 240, 720, 735, 285, kSansSerif, kAsterisco},
        {"etcLabel", 80, T::Etichetta, "corScheda", 1, "Chiave di ricerca", 240, 450, 1935, 225, kArialPiccolo},
        {"etcLabel", 10, T::Etichetta, "corScheda", 1, "", 1050, 720, 5295, 255, kSansSerif},

        {"corInput", 2, T::Cornice, nullptr, 0, "Lista distribuzione", 3535, 1090, 8075, 5885, kNessuno, kNascosto},
        {"grdInput", 2, T::Griglia, "corInput", 2, "", 30, 300, 7905, 3840, kSansSerif},
        {"corScheda", 2, T::Cornice, "corInput", 2, "", 30, 4200, 7965, 1560, kNessuno, kNascosto},
        {"txtNominativo", -1, T::Testo, "corScheda", 2, "", 240, 720, 735, 285, kSansSerif, kAsterisco},
        {"etcLabel", 9, T::Etichetta, "corScheda", 2, "Nominativo", 240, 450, 1935, 225, kArialPiccolo},
        {"etcLabel", 11, T::Etichetta, "corScheda", 2, "", 1050, 720, 5295, 255, kSansSerif},

        {"corInput", 3, T::Cornice, nullptr, 0, "Allegati", 3535, 1090, 8075, 5885, kNessuno, kNascosto},
        {"grdInput", 3, T::Griglia, "corInput", 3, "", 30, 300, 7995, 3105, kSansSerif},
        {"corScheda", 3, T::Cornice, "corInput", 3, "", 0, 3420, 8055, 2445, kNessuno, kNascosto},
        {"txtNomeFile", -1, T::TestoMultiriga, "corScheda", 3, "", 1080, 240, 6735, 945, kSansSerif, kAsterisco},
        {"pctApri2", -1, T::Immagine, "corScheda", 3, "", 2040, 1920, 480, 480, kNessuno},
        {"pctImporta2", -1, T::Immagine, "corScheda", 3, "", 5400, 1920, 480, 480, kNessuno},
        {"pctAcquisisci2", -1, T::Immagine, "corScheda", 3, "", 5760, 1440, 480, 480, kNessuno},
        {"etcLabel", 67, T::Etichetta, "corScheda", 3, "Note", 120, 240, 795, 255, kArialPiccolo, kDestra},
        {"etcLabel", 13, T::Etichetta, "corScheda", 3, "Attendere prego, caricamento in corso...", 120, 1200, 7815,
         375, kSansSerifGrassetto, kCentro | kNascosto},
        {"lblAcquisisci2", -1, T::Collegamento, "corScheda", 3, "Acquisisci documento da scanner", 1920, 1560, 3885,
         300, kCollegamento, kCentro},
        {"lblImporta2", -1, T::Collegamento, "corScheda", 3, "Importa documento da file", 2640, 2040, 2715, 240,
         kCollegamento, kCentro},
    };
    // Componi changes the controls inside its own Finestra, not this table, so the table keeps the
    // small-screen values for later calls.
    return controlli;
}

// What the full layout changes: geometry (x < 0 keeps it), caption and font (nullptr keeps them).
struct Variazione {
    // Compared with strcmp against Controllo::nome, together with indice; a row that matches no
    // control changes nothing and raises no error.
    const char* nome;
    int indice;
    // A negative x leaves all four geometry values as they are, so rows such as etcLabel 80 pass
    // zeros that are never used and change only the font.
    int x, y, larghezza, altezza;
    // These defaults let a row stop after the geometry when only position and size change.
    const char* didascalia = nullptr;
    std::optional<Carattere> carattere = std::nullopt;
};

// Controls not listed here, such as etcNumero, etcLabel 12 or the pictures of card 3, keep their
// small-screen values in the full layout.
const std::vector<Variazione>& VariazioniPiena()
{
    // dbgElenco and the four corInput frames go from 8075 to 9275 wide, the same 1200 by which the
    // form's width goes from 11745 to 12945.
    static const std::vector<Variazione> variazioni = {
        {"dbgElenco", -1, 3535, 1090, 9275, 5885},
        {"corInput", 0, 3535, 1090, 9275, 5885},
        {"corInput", 1, 3535, 1090, 9275, 5885},
        {"corInput", 2, 3535, 1090, 9275, 5885},
        {"corInput", 3, 3535, 1090, 9275, 5885},
        {"pctApri", -1, 2550, 5400, 480, 480},
        {"pctImporta", -1, 5790, 5400, 480, 480},
        {"pctAcquisisci", -1, 6240, 4920, 480, 480},
        {"chkRiservato", -1, 6510, 1680, 2595, 255, nullptr, kTahoma},
        {"txtDuplicato", -1, 8760, 210, 375, 360},
        {"txtDataDoc", -1, 2130, 1635, 1335, 360},
        {"chkUscita", -1, 8160, 750, 915, 255},
        {"txtNote", -1, 2100, 3510, 7065, 795},
        {"txtClassificazione", -1, 2100, 3015, 675, 360},
        {"txtOggetto", -1, 2100, 2130, 7035, 780},
        {"txtMittente", -1, 2100, 1155, 675, 360},
        {"txtData", -1, 2100, 675, 1335, 360},
        {"txtNumero", -1, 2100, 195, 1335, 360},
        {"chkEntrata", -1, 6300, 750, 1395, 255},
        {"etcProtocollo", -1, 2100, 180, 3555, 375, nullptr, Carattere{"Arial", 12, true}},
        {"etcDuplicato", -1, 6780, 255, 1875, 255, "Sigla  duplicato"},
        {"etcLabel", 0, 60, 720, 1935, 255, "Data registrazione"},
        {"etcLabel", 1, 60, 1140, 1935, 345},
        {"etcLabel", 16, 2850, 1155, 6105, 345, nullptr, kSansSerif},
        {"etcLabel", 7, 90, 1680, 1935, 255},
        {"etcLabel", 2, 150, 2160, 1875, 255},
        {"etcLabel", 3, 120, 3030, 1875, 255},
        {"etcLabel", 6, 2880, 3030, 3795, 315, nullptr, kSansSerif},
        {"etcLabel", 5, 120, 3540, 1875, 255},
        {"etcLabel", 54, 120, 4560, 9015, 375},
        {"lblAcquisisci", -1, 2580, 5040, 3525, 240},
        {"lblDocumento", -1, 3030, 5520, 2715, 240},
        {"etcLabel", 14, 6840, 5550, 1035, 255},
        {"etcAllegati", -1, 7860, 5520, 660, 240},
        {"etcLabel", 15, 8580, 5520, 195, 315},
        {"grdInput", 1, 60, 315, 9135, 3840},
        {"corScheda", 1, 60, 4200, 9165, 1560},
        {"txtChiave", -1, 240, 720, 975, 390, nullptr, kArial},
        {"etcLabel", 80, -1, 0, 0, 0, nullptr, kTahoma},
        {"etcLabel", 10, 1290, 720, 6255, 390, nullptr, kArial},
        {"grdInput", 2, 30, 300, 9195, 3840},
        {"corScheda", 2, 30, 4170, 9195, 1650},
        {"txtNominativo", -1, 240, 720, 735, 360, nullptr, kArial},
        {"etcLabel", 9, -1, 0, 0, 0, nullptr, kTahoma},
        {"etcLabel", 11, 1050, 720, 7935, 360, nullptr, kArial},
        {"grdInput", 3, 30, 300, 9195, 3135},
        {"corScheda", 3, 0, 3480, 9255, 2385},
        {"txtNomeFile", -1, 1320, 240, 7695, 945, nullptr, kArial},
        {"etcLabel", 67, 120, 240, 1155, 495, "Descrizione allegato ", kTahoma},
    };
    return variazioni;
}

// With l800 the small table is returned as it stands; otherwise each change is applied to every
// control whose name and index it matches, scanning the whole control list for each change.
Finestra Componi(bool l800)
{
    Finestra finestra{l800 ? "frmProtocollo800" : "frmProtocollo", l800 ? "Archivio Protocollo" : "Archivio Documenti",
                      l800 ? 11745 : 12945, 7770, Controlli800()};
    if (l800)
        return finestra;
    for (const Variazione& v : VariazioniPiena()) {
        for (Controllo& c : finestra.controlli) {
            // Names are compared by content, since identical literals in the two tables need not
            // share an address.
            if (std::strcmp(c.nome, v.nome) != 0 || c.indice != v.indice)
                continue;
            if (v.x >= 0) {
                c.x = v.x;
                c.y = v.y;
                c.larghezza = v.larghezza;
                c.altezza = v.altezza;
            }
            // A caption or font is replaced only when the row gives one; both tables point at
            // string literals, which live for the whole program.
            if (v.didascalia)
                c.didascalia = v.didascalia;
            if (v.carattere)
                c.carattere = *v.carattere;
            // Checked after the geometry has been applied, so the new height counts: etcLabel 67
            // gets the caption "Descrizione allegato " and height 495, above 300, so kACapo is
            // added, while etcDuplicato's new caption at height 255 gets none. The OR keeps flags
            // already set, such as kDestra.
            if (v.didascalia && c.altezza > 300)
                c.opzioni |= kACapo;
        }
    }
    return finestra;
}

} // namespace

// Both layouts are built together on the first call, whichever is asked for; the language makes
// that initialization happen once even with several threads, and the references stay valid until
// the program ends.
const Finestra& Layout(bool l800)
{
    static const Finestra piena = Componi(false);
    static const Finestra piccola = Componi(true);
    // True picks the small-screen layout, false the full one.
    return l800 ? piccola : piena;
}

// A Carattere without a family leaves base as it is; otherwise only family, point size, bold and
// underline are overridden, and every other property of base carries over. For example,
// etcProtocollo's small-screen font gives Tahoma at 11.25 points.
QFont Font(const Carattere& carattere, const QFont& base)
{
    if (!carattere.nome)
        return base;
    QFont font(base);
    font.setFamily(QString::fromLatin1(carattere.nome));
    // setPointSizeF keeps fractional sizes such as 9.75, which the integer setter would cut.
    font.setPointSizeF(carattere.punti);
    font.setBold(carattere.grassetto);
    font.setUnderline(carattere.sottolineato);
    return font;
}

} // namespace disposizioneProtocollo
