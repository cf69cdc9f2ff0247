#pragma once

#include <QString>

namespace shell {

// The menu search window (registered as "frmRicerca", a QDialog): it reads the words from the main
// window's search box, and when the user picks an entry it keeps that command key and hides itself.
class RicercaMenu
{
public:
    virtual ~RicercaMenu() = default;
    // The chosen command key; "" when the window closed without a choice.
    virtual QString cMenu() const = 0;
};

} // namespace shell
