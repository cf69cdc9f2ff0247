#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// Opening documents and web addresses with the user's default programs, in place of the shell's
// open action. Only documents are opened: programs, scripts, desktop entries and the like are
// refused, whatever their name says, because a document comes from outside the program.
namespace apertura {

enum class Esito {
    Aperto,
    FileMancante,    // no regular file at the path
    TipoRifiutato,   // a program, a script or another kind of file that runs something
    IndirizzoRifiutato, // a scheme other than http, https and mailto
    NonAperto,       // the desktop could not open it
};

// Opens the document (the caller's private copy) with its default program.
Esito ApriDocumento(const QString& percorso);

// True when the file would be refused as something that runs rather than a document.
bool TipoEseguibile(const QString& percorso);

// Opens an http, https or mailto address with the default program.
Esito ApriIndirizzo(const QUrl& indirizzo);

// What hands a checked URL to the desktop: QDesktopServices in the program. Tests put a recorder
// in place so that nothing is launched; an empty function restores the desktop.
using Lanciatore = std::function<bool(const QUrl&)>;
void ImpostaLanciatore(Lanciatore lanciatore);

} // namespace apertura
