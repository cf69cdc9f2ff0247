#pragma once

#include <QString>

#include <functional>

// The procedures of the archive in line that the dispatcher and the accounts call, as slots: by
// default the archive module's own procedures; tests put recording fakes in their place.
namespace mDittaInLinea {

struct ProcedureArchivio {
    // Closes the archive in line; `bAzzera` also sets the state without an archive, `bMenu` turns
    // the archive commands off.
    std::function<void(bool bAzzera, bool bMenu)> ChiudiArchivio;
    // Shows the archive in line (or none) in the status bar.
    std::function<void()> AggiornaBarraStato;
    // Opens the archive of a recently-used entry ("CODICE - Descrizione").
    std::function<void(const QString& cVoce)> ApriArchivioDaMRU;
};
ProcedureArchivio& Procedure();

} // namespace mDittaInLinea
