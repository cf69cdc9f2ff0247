#pragma once

#include "platform/page/document.h"

#include <QString>
#include <QStringList>

#include <stdexcept>

// The menu page of a host window: where it is found, and its keys.
namespace paginaMenu {

// A page that cannot be found, or lacks a key the control needs; the text names the page and
// the key, in Italian, for the program's message box.
class ErrorePagina : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// "mnu" + the window name with every "frm" removed (case-sensitive) + ".HTM".
QString NomeFile(const QString& nomeFinestra);

// Where a page was found. `estratti` lists the files unpacked for it from the page archive
// (the page and its style sheet), to delete once the page has loaded; empty for a page of the
// program's "Menu/" folder.
struct Pagina
{
    QString percorso;
    QStringList estratti;
};

// Looks for the page in the "Menu/" folder of the program folder (the name compared without
// regard to case), else unpacks it from the page archive "Pelvora.dll" of the program folder into
// the folder "Pelvora/" of the temporary folder, with every entry whose name does not end in
// "HTM" (style sheet and pictures). Folders end with "/". Throws ErrorePagina when the page is in
// neither place.
Pagina Trova(const QString& nomeFinestra, const QString& cartellaProgramma, const QString& cartellaTemp);

// Deletes the files unpacked for the page; errors are ignored (a file already gone).
void EliminaEstratti(const Pagina& pagina);

// Keys of a loaded page (an element whose id is the key and whose outer text is the value).
class Chiavi
{
public:
    Chiavi(const platform::page::Document& documento, QString nomePagina);

    bool Esiste(const QString& chiave) const;
    // The value; throws ErrorePagina when the page has no such key.
    QString Testo(const QString& chiave) const;
    // A count 0 to 255; throws ErrorePagina when the key is missing or holds something else.
    int Numero(const QString& chiave) const;
    // Any whole number (IDHelp).
    int Intero(const QString& chiave) const;
    // The leading whole number of the value ("3*" gives 3; no digits give 0).
    int NumeroIniziale(const QString& chiave) const;

    [[noreturn]] void Errore(const QString& testo) const;

private:
    const platform::page::Document& m_documento;
    QString m_nomePagina;
};

// What a page lacks for the task-panel control, one line per problem (empty: the page can be
// set up): the keys read at every set-up, the keys of each card, list, order option and column,
// the column descriptions, and "txtInterfaceHost".
QStringList Verifica(const platform::page::Document& documento, const QString& nomePagina);

} // namespace paginaMenu
