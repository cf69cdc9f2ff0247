/*
 * Computes the message box layout. The code is split into icon, buttons and default button, and
 * the texts are measured through Misure. The width, height, button positions and tab order then
 * follow from fixed twip offsets. Disponi ties these steps together, while DecodificaCodice,
 * PulsantiDelCodice and PulsanteDelTasto can also be called alone.
 */
#include "core/disposizionemessaggio.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace finestraMessaggio {
namespace {

// Halves go to the even number, as the layout's arithmetic has always rounded.
int arrotonda(double valore)
{
    // std::nearbyint follows the default rounding mode, so 2.5 gives 2 and 3.5 gives 4.
    return static_cast<int>(std::nearbyint(valore));
}

int larghezzaMinima(int pulsanti, int larghezza)
{
    // The minimum is 1450 more than the buttons need at 1450 each: one button needs 2900, two need
    // 4350 and three need 5800.
    switch (pulsanti) {
    case 0:
        return std::max(larghezza, 2900);
    case 1:
    case 4:
    case 5:
        return std::max(larghezza, 4350);
    case 2:
    case 3:
        return std::max(larghezza, 5800);
    default:
        return larghezza;
    }
}

QList<int> posizioni(int quanti, int w)
{
    // The buttons are centred 1450 apart plus a gap. For w = 5800 and three buttons this gives
    // 565, 2175 and 3785.
    switch (quanti) {
    case 1:
        return {arrotonda((w - 1450) / 2.0)};
    case 2:
        return {arrotonda((w - 2900) / 2.0 - 80), arrotonda(w / 2.0)};
    case 3:
        return {arrotonda((w - 4350) / 2.0 - 160), arrotonda((w - 1450) / 2.0), arrotonda((w + 1450) / 2.0 + 160)};
    default:
        return {};
    }
}

QString didascalia(int icona)
{
    switch (icona) {
    case 0:
    case 2:
        return QStringLiteral("Pelvora");
    case 1:
        return QStringLiteral("  E R R O R E!");
    case 3:
        return QStringLiteral("  A T T E N Z I O N E!");
    case 4:
        return QStringLiteral("  I N F O R M A Z I O N E");
    default:
        return QStringLiteral("Finestra Messaggio");
    }
}

// A title that names a window ("Indirizzi - frmIndirizzi") shows only the part before the name.
QString titoloMostrato(const QString& titolo)
{
    const qsizetype p = titolo.indexOf(QStringLiteral("frm"));
    // The two characters just before "frm" are dropped as well; when "frm" starts the title, the
    // title shows empty.
    return p < 0 ? titolo : titolo.left(std::max<qsizetype>(p - 2, 0));
}

} // namespace

std::optional<Codice> DecodificaCodice(long nParametri)
{
    if (nParametri < -32768 || nParametri > 32767)
        return std::nullopt;
    // The quotient is rounded, not floored, so a low byte of 128 or more gives a negative
    // remainder that is refused. For 292, 292/256 = 1.14 rounds to 1, the remainder 36 gives icon
    // 2 and buttons 4, and the default button is 2.
    const int quoziente = arrotonda(nParametri / 256.0);
    const long resto = nParametri - 256L * quoziente;
    if (resto < 0 || resto > 127)
        return std::nullopt;
    return Codice{static_cast<int>(resto >> 4), static_cast<int>(resto & 0x0F), quoziente + 1};
}

QList<Pulsante> PulsantiDelCodice(int pulsanti)
{
    using enum Pulsante;
    switch (pulsanti) {
    case 0:
        return {OK};
    case 1:
        return {OK, Annulla};
    case 2:
        return {Interrompi, Riprova, Ignora};
    case 3:
        return {SI, NO, Annulla};
    case 4:
        return {SI, NO};
    case 5:
        return {Riprova, Annulla};
    default:
        return {};
    }
}

std::optional<Pulsante> PulsanteDelTasto(QChar tasto)
{
    using enum Pulsante;
    switch (tasto.unicode()) {
    case u's':
        return SI;
    case u'n':
        return NO;
    case u'o':
        return OK;
    case u'a':
        return Annulla;
    case u't':
        return Interrompi;
    case u'r':
        return Riprova;
    case u'i':
        return Ignora;
    default:
        return std::nullopt;
    }
}

Disposizione Disponi(const QString& testo, long codice, const QString& titolo, long puntiTesto, QSize schermo,
    const Misure& misure)
{
    const auto decodificato = DecodificaCodice(codice);
    if (!decodificato)
        throw std::invalid_argument("message box code " + std::to_string(codice) + " cannot be split");

    Disposizione d;
    d.codice = *decodificato;
    d.testo = testo;
    d.titolo = titoloMostrato(titolo);
    d.puntiTesto = puntiTesto == 0 ? 12 : static_cast<int>(puntiTesto);
    d.didascalia = didascalia(d.codice.icona);

    // Either dimension alone marks the screen as small.
    const bool schermoPiccolo = schermo.height() <= 768 || schermo.width() <= 1024;
    const int massimaTesto = schermoPiccolo ? 10000 : 16000;
    const int ripiego = schermoPiccolo ? 7000 : 10135;

    const int larghezzaTitolo = misure.larghezza(QString(d.titolo).replace(QStringLiteral("\r\n"), QStringLiteral(" ")), 12, true);
    const int larghezzaTesto = misure.larghezza(testo, d.puntiTesto, false);
    const int daAdattare = std::max(larghezzaTesto, larghezzaTitolo);
    // For example, a text 3000 wide and a title 2500 wide give 4700; with buttons code 1 the
    // minimum of 4350 leaves 4700. A text too wide takes the fixed fallback width and relies on
    // wrapping.
    d.larghezza = daAdattare < massimaTesto ? daAdattare + 1700 : ripiego;
    if (daAdattare < massimaTesto && d.larghezza < 5800)
        d.larghezza = larghezzaMinima(d.codice.pulsanti, d.larghezza);
    d.larghezzaTitolo = d.larghezza - 200;
    d.larghezzaTesto = d.larghezza - 1700;

    d.altezzaRiga = misure.altezzaRiga(d.puntiTesto);
    d.righeTesto = misure.righe(testo, d.puntiTesto, d.larghezzaTesto);
    // A fixed 2100 holds the margins and the buttons; the buttons sit 1000 above the bottom and
    // the band 150 above them.
    d.altezza = d.righeTesto * d.altezzaRiga + 2100;
    d.alloPulsanti = d.altezza - 1000;
    d.alloBanda = d.altezza - 1150;

    d.pulsanti = PulsantiDelCodice(d.codice.pulsanti);
    d.sinistra = posizioni(static_cast<int>(d.pulsanti.size()), d.larghezza);
    d.ordineTab = d.pulsanti;
    // The order is rotated so the default button comes first: a default of 2 with SI, NO, Annulla
    // gives NO, Annulla, SI. A default outside the buttons leaves the order as it is.
    if (d.codice.predefinito >= 1 && d.codice.predefinito <= d.pulsanti.size())
        std::rotate(d.ordineTab.begin(), d.ordineTab.begin() + (d.codice.predefinito - 1), d.ordineTab.end());
    return d;
}

} // namespace finestraMessaggio
