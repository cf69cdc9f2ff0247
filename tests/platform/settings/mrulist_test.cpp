/*
 * Tests QOMruList, a newest-first list capped at four: how adding reorders and trims it, how menu
 * captions are formed, and how it saves to and reloads from a QORegistry key backed by a temporary
 * file.
 */
#include "platform/settings/mrulist.h"
#include "platform/settings/registry.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Collects entries 1 to NumeroVoci in order through the 1-based accessor.
QStringList voci(const QOMruList& lista)
{
    QStringList risultato;
    for (int n = 1; n <= lista.NumeroVoci(); ++n)
        risultato.append(lista.Voce(n));
    return risultato;
}

TEST(MruList, NewestFirstWithoutRepeatsAndAtMostFour)
{
    QOMruList lista;
    // Trace: after C the list is C B A; "a - uno" replaces A regardless of case and goes first (a
    // C B); D and E push B out; the empty string adds nothing.
    for (const char* voce : {"A - Uno", "B - Due", "C - Tre", "a - uno", "D - Quattro", "E - Cinque", ""})
        lista.Aggiungi(QString::fromUtf8(voce));
    EXPECT_EQ(voci(lista), QStringList({"E - Cinque", "D - Quattro", "a - uno", "C - Tre"}));
    EXPECT_TRUE(lista.VoceValida(4));
    EXPECT_FALSE(lista.VoceValida(5));
    EXPECT_FALSE(lista.VoceValida(0));
    EXPECT_EQ(lista.Voce(5), QString());

    lista.ImpostaMaxVoci(2);
    EXPECT_EQ(voci(lista), QStringList({"E - Cinque", "D - Quattro"}));
}

TEST(MruList, CaptionsNumberTheEntriesAndKeepTheirDoubledAmpersands)
{
    // Entries are stored with "&" already doubled, so that the menu shows one.
    QOMruList lista;
    lista.Aggiungi(QStringLiteral("ABC - Uffici && Servizi Genera"));
    EXPECT_EQ(lista.TitoloVoce(1), QStringLiteral("&1 ABC - Uffici && Servizi Genera"));
    EXPECT_EQ(lista.TitoloVoce(2), QString());
}

TEST(MruList, SavesAndLoadsThroughARegistryKey)
{
    QTemporaryDir cartella;
    // ImpostaArchivio is static, so it is pointed at a temporary file here and reset at the end.
    QORegistry::ImpostaArchivio(cartella.filePath(QStringLiteral("Pelvora.ini")));
    QORegistry utente(QStringLiteral("Software\\Tavolent\\Pelvora\\00042"));

    QOMruList lunga;
    for (const char* voce : {"A", "B", "C", "D"})
        lunga.Aggiungi(QString::fromUtf8(voce));
    ASSERT_TRUE(lunga.Salva(utente));
    QOMruList corta;
    corta.Aggiungi(QStringLiteral("Z"));
    // Saving one entry over four must clear the other three, as the reload shows.
    ASSERT_TRUE(corta.Salva(utente));

    QOMruList letta;
    letta.Aggiungi(QStringLiteral("vecchia"));
    // Loading replaces the list, so "vecchia" is gone.
    letta.Carica(utente);
    EXPECT_EQ(voci(letta), QStringList({"Z"}));

    ASSERT_TRUE(lunga.Salva(utente));
    letta.Carica(utente);
    EXPECT_EQ(voci(letta), QStringList({"D", "C", "B", "A"}));

    letta.Carica(QORegistry(QStringLiteral("Software\\Tavolent\\Pelvora\\00001")));
    EXPECT_EQ(letta.NumeroVoci(), 0);
    QORegistry::ImpostaArchivio({});
}

} // namespace
