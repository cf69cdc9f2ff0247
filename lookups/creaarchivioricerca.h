#pragma once

#include "shell/menuprincipale.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The menu-search database "Pelvora.mdb", made at build time from the main menu model and the menu
// pages of the commands. Table Voci (ID, Ordine, Menu, NomeForm, NomeScheda, Scheda, Titolo) holds
// what the result page shows, table Chiavi (ID, Chiave, Peso, IDVoce) the stems that lead to it, and
// the view Risultati the rows of Voci whose stems weigh, in menu order.
namespace creaArchivioRicerca {

// One row of Voci with the texts whose stems lead to it.
struct VoceRicerca {
    QString Menu;
    QString NomeForm;
    std::optional<QString> NomeScheda;
    bool Scheda = false;
    std::optional<QString> Titolo;
    QStringList testi;
};

// The rows for the menu items that carry a command, in menu order: per item its own row (the menu
// path, its page's list title) and, from the page "mnu<key>.HTM" of `cartellaPagine` when there is
// one, a row per link of the page that sends a task-panel command other than a card switch (the
// link's text) and a row per input and print card (the card's title, also found by the path).
QList<VoceRicerca> Voci(const QList<shell::VoceMenuPrincipale>& menu, const QString& cartellaPagine);

// Writes the database at `percorso` (replacing a file there) under the build's database key.
// Throws db::Error, or platform::page::PageError for a page that cannot be read.
void Crea(const QString& percorso, const QList<VoceRicerca>& voci);

} // namespace creaArchivioRicerca
