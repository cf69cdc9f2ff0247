#pragma once

#include <QList>
#include <QString>

// The main window's menu and main toolbar as data: what the window builds, in its order. No
// widgets, so that build tools can read the commands too.
namespace shell {

// One item of the main menu. A top-level header has an empty `cIntestazione`; the items under it
// carry the header's key there. A caption "-" is a separator; "-" followed by words is a
// separator that carries them.
struct VoceMenuPrincipale {
    QString cIntestazione;
    QString cTitolo;
    QString cChiave;   // empty for separators
    long nCodice = 0;  // 8-digit item code: five rights digits, then the position in the rights string
    int nIcona = -1;   // index of the item's icon, -1 none
    bool lAbilitata = true;

    bool Intestazione() const { return cIntestazione.isEmpty(); }
    bool Separatore() const { return cTitolo.startsWith(QLatin1Char('-')); }
};

// The menu in its order; the development rows (the register's other layout, the development
// services) only with `lSviluppo`.
QList<VoceMenuPrincipale> VociMenuPrincipale(bool lSviluppo);

// Number of recently-used archive items ("MRUList1" ...) of the File menu.
inline constexpr int kVociMRU = 4;
QString ChiaveMRU(int n);

// One button of the main toolbar; an empty key is a separator.
struct PulsanteToolbar {
    QString cChiave;
    int nImmagine = -1;
    QString cSuggerimento;
};
QList<PulsanteToolbar> PulsantiToolbar();

} // namespace shell
