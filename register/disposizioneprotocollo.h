#pragma once

#include <QFont>
#include <QString>

#include <vector>

// The two layouts of the register window as data: every control with its name, index, kind,
// container, caption, geometry in twips and font. The window builds itself from one of them; no
// behaviour looks at which one it was given.
namespace disposizioneProtocollo {

enum class Tipo {
    Elenco,         // the browse list (a table view)
    Cornice,        // a card frame or an internal card
    Etichetta,      // a label
    Collegamento,   // a blue underlined label that works like a link
    Immagine,       // a clickable picture
    Testo,          // a one-line text box
    TestoMultiriga, // a multi-line text box with a vertical scroll bar
    Spunta,         // a check box with its box on the right
    Griglia,        // a row grid of an internal card
};

// Option bits.
inline constexpr unsigned kDestra = 1;      // text aligned right
inline constexpr unsigned kCentro = 2;      // text centred
inline constexpr unsigned kNascosto = 4;    // hidden at design
inline constexpr unsigned kDisabilitato = 8; // disabled at design
inline constexpr unsigned kAsterisco = 16;  // Tag "*": preferred for a card's first focus
inline constexpr unsigned kACapo = 32;      // the caption wraps on several lines
inline constexpr unsigned kRiquadro = 64;   // an opaque box in the window-background colour

struct Carattere {
    const char* nome = nullptr; // nullptr: the window's font
    double punti = 0;
    bool grassetto = false;
    bool sottolineato = false;
};

struct Controllo {
    const char* nome;
    int indice;                // -1: not part of a control array
    Tipo tipo;
    const char* contenitore;   // nullptr: the window
    int indiceContenitore;
    const char* didascalia;
    int x, y, larghezza, altezza; // twips
    Carattere carattere;
    unsigned opzioni = 0;
};

struct Finestra {
    const char* nome;          // objectName: "frmProtocollo" or "frmProtocollo800"
    const char* didascalia;    // design caption
    int larghezza, altezza;    // client area in twips
    std::vector<Controllo> controlli; // in creation order
};

// The layout for small screens (l800) or the full one.
const Finestra& Layout(bool l800);

// The font of a layout, by its name: the program loads Tahoma and MS Sans Serif at start, and
// fontconfig maps Arial to a metric-compatible face.
QFont Font(const Carattere& carattere, const QFont& base);

} // namespace disposizioneProtocollo
