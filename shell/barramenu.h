#pragma once

#include "shell/menuprincipale.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QMenuBar;

// The main window's menu object (`frmMain::barMenu`): the items of the menu table in their order,
// each with a QAction that the menu bar shows. Items are read by index, 0-based; -1 stands for
// "no item" and reads as code 0, empty key and caption, disabled. The command dispatcher, the menu
// search and the user accounts read it.
class BarraMenu : public QObject
{
    Q_OBJECT
public:
    // Builds the items and their actions; `ToolbarMenu` gets one header per top-level item.
    // `esegui` runs the key of a clicked item (headers and separators run nothing).
    BarraMenu(const QList<shell::VoceMenuPrincipale>& voci, QMenuBar* ToolbarMenu,
              std::function<void(const QString&)> esegui);

    int Conteggio() const { return int(m_voci.size()); }
    // The first item carrying the key (compared exactly), -1 when none does.
    int Indice(const QString& chiave) const;
    long Codice(int indice) const;
    QString Chiave(int indice) const;
    // The caption as set ("&" marks the access letter).
    QString Titolo(int indice) const;
    bool Abilitata(int indice) const;

    void ImpostaAbilitata(int indice, bool abilitata);
    // An empty caption hides the item.
    void ImpostaTitolo(int indice, const QString& titolo);
    // The item's on/off mark, shown bold.
    void ImpostaSegno(int indice, bool segno);
    bool Segno(int indice) const;

    // The item's action (a header's is the action of its menu); nullptr for -1.
    QAction* Azione(int indice) const;

private:
    struct Voce {
        shell::VoceMenuPrincipale dati;
        QAction* azione = nullptr;
    };
    bool valido(int indice) const { return indice >= 0 && indice < Conteggio(); }

    QList<Voce> m_voci;
};
