#pragma once

#include <QRect>

#include <array>
#include <optional>

// Where the task-panel control puts its elements and the host's list and card frames. Every
// measure is in twips; a pixel is `twipPerPixel` twips.
namespace disposizione {

inline constexpr int kLarghezzaPannello = 3400;
inline constexpr int kLatoImmagine = 285;
inline constexpr int kAltezzaLinea = 15;

struct Ingresso
{
    int larghezza = 0;            // W: inner width of the host
    int altezza = 0;              // H: inner height of the host
    int twipPerPixel = 15;
    bool controlBox = true;       // the host has its own control box
    int finestreCaricate = 0;     // loaded windows of the program, the main window included
    bool apertoDaComandoMenu = false;
    bool mostraTitoliScheda = true;
};

struct Risultato
{
    QRect picHelp, barHelp, barButton, barTitle, etcTitolo, etcAttendere, lineButton;
    std::array<QRect, 3> cmdButton;
    QRect areaSchede;             // dbgElenco, corInput(i) and corStampa(i)
    QRect imgChiudi, imgMinimizza;
    bool chiudiVisibile = false;
    bool minimizzaVisibile = false;
    int nLarghezzaImmagini = 0;   // room kept right of the title text for the title images
};

// The layout of DisponiBarra. A negative size in the result (a host smaller than the fixed
// margins) is left to the caller, which then leaves that element where it was.
Risultato Calcola(const Ingresso& ingresso);

// AllineaMenu: the left edge, in pixels, that the task panel's browser takes for a page body
// `larghezzaCorpo` pixels wide; nothing when it stays where it is.
std::optional<int> SinistraBrowser(int larghezzaCorpo);

} // namespace disposizione
