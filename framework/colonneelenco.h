#pragma once

#include <QString>

#include <functional>
#include <stdexcept>
#include <vector>

class QTableView;
class DatiElenco;

// The columns of a browse list, described by the menu page: one key "ColumnGrid" n per column,
// five parts separated by "][": caption, bound field, width, alignment ("S", "D", "C" or empty)
// and number format (between two delimiter characters). Widths are twips: a whole number, a
// quoted sample text (as wide as the text, quotes included), n "%" of the width the fixed columns
// leave, or "-" n "%" of the whole grid less 16 pixels.
namespace colonneElenco {

// A column description that cannot be used; the text says which and why.
class ColonnaNonValida : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

enum class Allineamento { Sinistra = 0, Destra = 1, Centro = 2 };

struct Colonna
{
    QString titolo;
    QString campo;
    QString larghezza;      // the width part as written
    Allineamento allineamento = Allineamento::Sinistra;
    QString formato;        // without its delimiters; empty = the grid's own
};

// Reads one description. Throws ColonnaNonValida for fewer than five parts or an alignment
// letter other than S, D, C (upper case) or nothing.
Colonna LeggiColonna(const QString& descrizione);

// What the width computation needs of the grid.
struct Griglia
{
    int larghezza = 0;          // twips
    int twipPerPixel = 15;
    std::function<int(const QString&)> misuraTesto; // width of a text in twips, in the grid's font
};

// The width in twips of one width part: 100 (provisional) for a proportional "n%", the share of
// the grid for "-n%", the measured text for a quoted sample, else the number. Throws
// ColonnaNonValida for a width in none of these forms.
int LarghezzaColonna(const QString& larghezza, const Griglia& griglia);

// The final widths of the columns, in order: the fixed, sample and "-n%" widths first, then each
// "n%" column takes n% of what the grid width less 17 pixels leaves after the fixed and sample
// columns. Whole numbers round half to even. Throws ColonnaNonValida for an impossible width (a
// negative one, when the fixed columns are wider than the grid).
std::vector<int> LarghezzeColonne(const std::vector<Colonna>& colonne, const Griglia& griglia);

// Gives the grid its read-only look and, when there are columns, puts them on the list's data
// control and sets their widths, alignment and formats. No columns: the grid keeps the fields of
// the recordset as its columns. The grid must already show `dati` (a header without sections
// ignores widths); the widths are set again after every reset of the rows (a requery).
void ImpostaGriglia(QTableView& griglia, DatiElenco& dati, const std::vector<Colonna>& colonne);

} // namespace colonneElenco
