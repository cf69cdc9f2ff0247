#pragma once

#include <QList>
#include <QSize>
#include <QString>

#include <cstdint>
#include <optional>

// The layout of the program's message box, computed apart from any widget so that its rules can be
// checked with made-up text measurements. All measures are in twips (15 to a pixel).
namespace finestraMessaggio {

// A button of the box; its value is the answer it gives.
enum class Pulsante : std::uint8_t { OK = 1, Annulla = 2, Interrompi = 3, Riprova = 4, Ignora = 5, SI = 6, NO = 7 };

// The code in the layout of the Windows message-box flags.
struct Codice
{
    int icona;       // 0 none, 1 error, 2 question, 3 warning, 4 information
    int pulsanti;    // 0 OK; 1 OK, Annulla; 2 Interrompi, Riprova, Ignora; 3 SI, NO, Annulla; 4 SI, NO; 5 Riprova, Annulla
    int predefinito; // 1 the first button, 2 the second, 3 the third
};

// nullopt for a code that cannot be split: outside 16 bits, or with a low byte of 128 or more.
std::optional<Codice> DecodificaCodice(long nParametri);

// The buttons of a buttons number, left to right; none for a number above 5.
QList<Pulsante> PulsantiDelCodice(int pulsanti);

// The button that a lower-case letter presses: "s" SI, "n" NO, "o" OK, "a" Annulla, "t"
// Interrompi, "r" Riprova, "i" Ignora.
std::optional<Pulsante> PulsanteDelTasto(QChar tasto);

// How the box measures texts.
class Misure
{
public:
    virtual ~Misure() = default;
    // The width of the widest line of the text.
    virtual int larghezza(const QString& testo, int punti, bool grassetto) const = 0;
    // The height of one line of text.
    virtual int altezzaRiga(int punti) const = 0;
    // How many lines the text takes when wrapped at that width.
    virtual int righe(const QString& testo, int punti, int larghezza) const = 0;
};

struct Disposizione
{
    QString didascalia; // the window caption
    QString titolo;     // shown as it stands (an "&" is not an access key)
    QString testo;      // likewise
    int puntiTesto = 12;
    Codice codice{};
    int larghezza = 0;
    int altezza = 0;
    int larghezzaTitolo = 0;
    int larghezzaTesto = 0;
    int righeTesto = 0;
    int altezzaRiga = 0;
    int alloPulsanti = 0; // top of the buttons
    int alloBanda = 0;    // top of the grey button band
    QList<Pulsante> pulsanti;
    QList<int> sinistra; // left of each button, in the order of `pulsanti`
    QList<Pulsante> ordineTab; // the default button first
};

inline constexpr int kSinistraTesto = 855;
inline constexpr int kAlloTesto = 690;
inline constexpr int kLarghezzaPulsante = 1410;
inline constexpr int kAltezzaPulsante = 465;
inline constexpr int kAltezzaBanda = 810;

// The layout for a text, code, title and font size (0 means 12 points) on a screen of that size
// in pixels. Throws std::invalid_argument for a code that DecodificaCodice refuses.
Disposizione Disponi(const QString& testo, long codice, const QString& titolo, long puntiTesto, QSize schermo,
    const Misure& misure);

} // namespace finestraMessaggio
