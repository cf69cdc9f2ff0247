#pragma once

#include <QString>

#include <array>
#include <vector>

class QOPrint;
class QWidget;
namespace db {
class Recordset;
}

// The register print: the selected entries on A4 pages, one row each under a framed grid with
// the archive's header, and beside the pages an export table of the same entries. Portrait shows
// six columns; landscape adds the classification and the notes with the search keys.
namespace registro {

// A column of the print: where it stands (millimetres), its alignment (1 left, 3 centred), its
// title on the page and its name and format in the export (0 text, 4 date).
struct ColonnaRegistro
{
    double sinistra;
    double larghezza;
    int allineamento;
    const char* titolo;
    const char* esportazione;
    int formato;
};

// The eight columns, by number from 1 (index 0 is column 1).
const std::array<ColonnaRegistro, 8>& ColonneRegistro();

struct LineaRegistro
{
    double x1, y1, x2, y2;
    bool rettangolo;

    bool operator==(const LineaRegistro&) const = default;
};

// The page of one orientation: the engine's orientation (1 portrait, 2 landscape), the lowest
// body line (the bottom of the frame) and the right edge of the frame, the columns printed (the
// first six, or all eight) and the lines of the grid in drawing order: the frame, the line under
// the titles, the column lines from left to right.
struct GeometriaRegistro
{
    int orientamento;
    double nLimiteInferiore;
    double nLimiteDestro;
    int colonneStampate;
    std::vector<LineaRegistro> linee;
};

GeometriaRegistro Geometria(bool lOrizzontale);

// The picture of the header: with the archive's setting StampaLogo on, the archive folder's
// "LOGO.IMG", else the program folder's; empty when the setting is off or neither file exists.
QString LogoIntestazione();

// Prints the entries of `righe` (the register print's query, from its first row) in their order.
// `lRiservatiBloccati`: a reserved entry shows "Documento riservato" as its subject and no
// classification or notes. The user may refuse the job (nothing is printed) or stop it halfway
// (what was printed so far is produced). Throws db::Error when the archive cannot be read; a job
// that cannot be produced is told to the user.
void StampaRegistro(QWidget* finestra, db::Recordset& righe, bool lOrizzontale, bool lRiservatiBloccati);

} // namespace registro
