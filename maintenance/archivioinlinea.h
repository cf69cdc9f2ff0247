#pragma once

#include <QString>

#include <functional>

// The archive in line as the maintenance windows see it: what they read of it and the two moves
// they make (close it before a backup or a restore, open it again afterwards). By default it is
// the shell's own archive in line; tests install a recorder in its place.
namespace manutenzione::ArchivioInLinea {

struct Operazioni {
  std::function<QString()> Codice;
  std::function<QString()> Descrizione;
  std::function<void()> Chiudi;
  std::function<void(const QString& cCodice, const QString& cDescrizione)> Riapri;
};

QString Codice();
QString Descrizione();
// Closes the archive in line, clearing it and its commands.
void Chiudi();
// Sets `cCodice` as the archive in line with `cDescrizione` and opens it (with messages, with the
// wait cursor, the main window left as it is).
void Riapri(const QString& cCodice, const QString& cDescrizione);

// Replaces the operations (an empty member keeps the shell's own); `Ripristina` puts them back.
void Installa(Operazioni operazioni);
void Ripristina();

}  // namespace manutenzione::ArchivioInLinea
