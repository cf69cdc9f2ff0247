// The main menu as data and the menu object built from it.
#include "shell/barramenu.h"
#include "shell/menuprincipale.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMap>
#include <QMenuBar>

using shell::VoceMenuPrincipale;

namespace {

// Joins key and caption as "key|caption" in list order, so a comparison catches a moved row as
// well as a changed caption.
QStringList Chiavi(const QList<VoceMenuPrincipale>& voci)
{
    QStringList chiavi;
    for (const VoceMenuPrincipale& voce : voci)
        chiavi << voce.cChiave + QLatin1Char('|') + voce.cTitolo;
    return chiavi;
}

} // namespace

TEST(MenuPrincipale, EveryRightsPositionBelongsToOneCommandButTheRegistersTwoLayouts)
{
    QMap<long, QStringList> posizioni;
    for (const VoceMenuPrincipale& voce : shell::VociMenuPrincipale(true)) {
        // The rights position is the last three digits of nCodice; for example, 11110007 for
        // Indirizzi gives 7. Headers must have "mnu" keys; only positions 1 to 254 are collected.
        const long posizione = voce.nCodice % 1000;
        if (voce.Intestazione())
            EXPECT_TRUE(voce.cChiave.startsWith(QStringLiteral("mnu"))) << voce.cChiave.toStdString();
        else if (posizione >= 1 && posizione <= 254)
            posizioni[posizione] << voce.cChiave;
    }
    for (auto it = posizioni.cbegin(); it != posizioni.cend(); ++it) {
        // Position 8 is the only one shared, by the two archive layouts Protocollo and
        // Protocollo800; every other position belongs to one key.
        if (it.key() == 8)
            EXPECT_EQ(it.value(), QStringList({"Protocollo", "Protocollo800"}));
        else
            EXPECT_EQ(it.value().size(), 1) << it.key();
    }
    // The highest position in use is 22.
    EXPECT_EQ(posizioni.lastKey(), 22);
    EXPECT_EQ(posizioni.value(7), QStringList{"Indirizzi"});
}

TEST(MenuPrincipale, DevelopmentRowsComeAndGoInPlace)
{
    // The flag switches the development rows on (true) or off (false).
    const QStringList sviluppo = Chiavi(shell::VociMenuPrincipale(true));
    const QStringList normale = Chiavi(shell::VociMenuPrincipale(false));
    const QStringList righeSviluppo{"Protocollo800|&Archivio Documenti Altra Risoluzione", "|-Servizi solo in sviluppo",
                                    "AggiornaBeta|Aggiornamento versione &Beta", "NoteTecnicheMaker|Crea &Note tecniche"};
    for (const QString& riga : righeSviluppo) {
        EXPECT_TRUE(sviluppo.contains(riga)) << riga.toStdString();
        EXPECT_FALSE(normale.contains(riga)) << riga.toStdString();
    }
    // Removing the four development rows must give exactly the normal list, so no other row
    // differs or changes place.
    QStringList senza = sviluppo;
    senza.removeIf([&](const QString& riga) { return righeSviluppo.contains(riga); });
    EXPECT_EQ(senza, normale);
    // Each development row sits right after its anchor: Protocollo800 follows Protocollo, and the
    // development separator follows CambioPassword.
    EXPECT_EQ(sviluppo.indexOf("Protocollo800|&Archivio Documenti Altra Risoluzione"),
              sviluppo.indexOf("Protocollo|&Archivio Documenti") + 1);
    EXPECT_EQ(sviluppo.indexOf("|-Servizi solo in sviluppo"), sviluppo.indexOf("CambioPassword|&Cambio password") + 1);
}

TEST(MenuPrincipale, CaptionsAndStatesAsTheWindowMakesThem)
{
    const QList<VoceMenuPrincipale> voci = shell::VociMenuPrincipale(false);
    // The result of find_if is dereferenced unchecked, so every key looked up must be in the list.
    const auto voce = [&](const QString& chiave) {
        return *std::find_if(voci.begin(), voci.end(), [&](const VoceMenuPrincipale& v) { return v.cChiave == chiave; });
    };
    // The caption pads the shortcut with 51 spaces; BarraMenu turns this into a tab, as the
    // menu-object test shows.
    EXPECT_EQ(voce("Guida").cTitolo, "&Guida utente" + QString(51, ' ') + "F1");
    EXPECT_EQ(voce("Informazioni").cTitolo, "&Informazioni su Pelvora");
    EXPECT_EQ(voce("Proprieta").cTitolo, QString::fromUtf8("&Proprietà"));
    // Header codes differ: 0 for mnuHelp and 255 for mnuFile.
    EXPECT_EQ(voce("mnuHelp").nCodice, 0);
    EXPECT_EQ(voce("mnuFile").nCodice, 255);
    // Every recent-list slot starts with an empty caption and disabled.
    for (int n = 1; n <= shell::kVociMRU; ++n) {
        EXPECT_TRUE(voce(shell::ChiaveMRU(n)).cTitolo.isEmpty());
        EXPECT_FALSE(voce(shell::ChiaveMRU(n)).lAbilitata);
    }
    EXPECT_TRUE(voce("Esci").lAbilitata);
    EXPECT_EQ(voci.first().cChiave, "mnuFile");
    EXPECT_EQ(voci.last().cChiave, "Informazioni");
}

TEST(MenuPrincipale, TheMenuObjectFindsItemsByTheirExactKey)
{
    QMenuBar barra;
    QStringList eseguiti;
    // The callback records the key of each item that runs.
    BarraMenu menu(shell::VociMenuPrincipale(false), &barra, [&](const QString& chiave) { eseguiti << chiave; });

    const int indirizzi = menu.Indice("Indirizzi");
    ASSERT_GE(indirizzi, 0);
    EXPECT_EQ(menu.Codice(indirizzi), 11110007);
    EXPECT_EQ(menu.Titolo(indirizzi), "&Rubrica Indirizzi");
    EXPECT_TRUE(menu.Abilitata(indirizzi));
    const int guida = menu.Indice("Guida");
    ASSERT_GE(guida, 0);
    EXPECT_EQ(menu.Codice(guida), 0);
    EXPECT_EQ(menu.Azione(guida)->text(), "&Guida utente\tF1");
    // Lookup is exact: a lower-case key, an unknown key and an empty key all give -1. Index -1
    // gives code 0 and reads as disabled.
    for (const QString& assente : {QStringLiteral("indirizzi"), QStringLiteral("Inesistente"), QString()}) {
        EXPECT_EQ(menu.Indice(assente), -1) << assente.toStdString();
        EXPECT_EQ(menu.Codice(-1), 0);
        EXPECT_FALSE(menu.Abilitata(-1));
    }

    // The bar holds 7 actions, one per top-level header.
    EXPECT_EQ(barra.actions().size(), 7) << "one header per top-level item";
    // Triggering the mnuFile header reports nothing; only Indirizzi is recorded, and disabling it
    // afterwards does not undo that.
    menu.Azione(menu.Indice("mnuFile"))->trigger();
    menu.Azione(indirizzi)->trigger();
    menu.ImpostaAbilitata(indirizzi, false);
    EXPECT_FALSE(menu.Azione(indirizzi)->isEnabled());
    EXPECT_EQ(eseguiti, QStringList{"Indirizzi"});
}
