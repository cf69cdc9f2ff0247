/*
 * Computes, from the host's inner size and a few flags, the rectangles of the task panel, title
 * bar, buttons and card area, and the browser offset for a page-body width. Calcola reads only its
 * input and constants and returns every rectangle at once for the caller to apply.
 */
#include "framework/disposizione.h"

namespace disposizione {

Risultato Calcola(const Ingresso& in)
{
    const int W = in.larghezza;
    const int H = in.altezza;
    const int px = in.twipPerPixel;
    Risultato r;
    r.picHelp = QRect(0, 0, kLarghezzaPannello, H);
    // The help bar overhangs the panel by pixel amounts turned into twips: at 15 twips per pixel
    // it starts at -150,-30 and is 180 twips wider than the panel.
    r.barHelp = QRect(-10 * px, -2 * px, kLarghezzaPannello + 12 * px, H + 4 * px);

    r.chiudiVisibile = !in.controlBox;
    r.nLarghezzaImmagini = in.controlBox ? 0 : 670;
    // A window opened from a menu command is not counted, so minimise shows only when the host has
    // no control box and exactly two windows count.
    const int finestre = in.finestreCaricate - (in.apertoDaComandoMenu ? 1 : 0);
    r.minimizzaVisibile = r.chiudiVisibile && finestre == 2;
    if (!r.minimizzaVisibile)
        r.nLarghezzaImmagini /= 2;
    r.imgChiudi = QRect(W - kLatoImmagine - 50, 95, kLatoImmagine, kLatoImmagine);
    r.imgMinimizza = QRect(W - 2 * kLatoImmagine - 100, 95, kLatoImmagine, kLatoImmagine);

    const int altezzaTitolo = 32 * px;
    r.barButton = QRect(kLarghezzaPannello, 0, W - kLarghezzaPannello, altezzaTitolo);
    r.barTitle = QRect(kLarghezzaPannello, 0, W - kLarghezzaPannello - r.nLarghezzaImmagini, altezzaTitolo);
    r.etcTitolo = QRect(kLarghezzaPannello, altezzaTitolo + 100, W - kLarghezzaPannello, 375);
    r.etcAttendere = QRect(r.etcTitolo.left(), H / 2, r.etcTitolo.width(), r.etcTitolo.height());

    r.cmdButton[0] = QRect(W - 2430, H - 510, 1095, 375);
    r.cmdButton[1] = QRect(W - 1230, H - 510, 1095, 375);
    r.cmdButton[2] = QRect(3535, H - 510, 1095, 375);
    r.lineButton = QRect(3535, H - 645, W - 3670, kAltezzaLinea);

    // For example, with H 6000, 15 twips per pixel and titles shown, the line sits at 5355; the
    // card area starts at 480+100+375+135=1090 and is 5355-480-100-375-15-270=4115 tall.
    const int T = in.mostraTitoliScheda ? 375 : 0;
    r.areaSchede = QRect(3535, altezzaTitolo + 100 + T + 135, W - 3670,
                         r.lineButton.top() - altezzaTitolo - 100 - T - kAltezzaLinea - 270);
    return r;
}

std::optional<int> SinistraBrowser(int larghezzaCorpo)
{
    // Only these body widths move the browser; any other width gives nothing.
    if (larghezzaCorpo == 235)
        return -2;
    if (larghezzaCorpo == 218 || larghezzaCorpo == 219)
        return -10;
    return std::nullopt;
}

} // namespace disposizione
