/*
 * Checks that filtroQt turns Windows-style filters, descriptions and patterns joined by '|', into
 * Qt filters separated by ';;'. It also checks that the folder and open-file pickers take their
 * answers from a RisposteProgrammate script in order, and that each request is recorded with its
 * title, start folder and converted filter.
 */
#include "platform/dialogs/filedialogs.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

TEST(FileDialogs, WindowsFiltersBecomeQtFilters)
{
    // Each case pairs a Windows filter with the Qt filter it must become.
    const struct
    {
        const char* windows;
        const char* qt;
    } casi[] = {
        {"Tutti i file (*.*)|*.*", "Tutti i file (*)"},
        {"Documenti PDF (*.pdf)|*.pdf|Immagini|*.jpg;*.png", "Documenti PDF (*.pdf);;Immagini (*.jpg *.png)"},
        {"", ""},
    };
    for (const auto& caso : casi)
        EXPECT_EQ(dialoghi::filtroQt(QString::fromUtf8(caso.windows)), QString::fromUtf8(caso.qt)) << caso.windows;
}

TEST(FileDialogs, AllFilesIncludesNamesWithoutADot)
{
    // The file dialog matches names against the patterns between the filter's parentheses.
    const QString modelli = dialoghi::filtroQt(QStringLiteral("Tutti i file (*.*)|*.*")).section(u'(', 1).chopped(1);
    EXPECT_TRUE(QDir::match(modelli, QStringLiteral("LEGGIMI")));
    EXPECT_TRUE(QDir::match(modelli, QStringLiteral("lettera.pdf")));
}

TEST(FileDialogs, PickersTakeScriptedAnswersInOrder)
{
    // While this object lives, the pickers answer from these two entries in turn.
    dialoghi::RisposteProgrammate risposte({QStringLiteral("/dati/copia"), QStringLiteral("/scansioni/lettera.pdf")});

    const QOFolderBrowser cartella{nullptr, QStringLiteral("/dati"), QStringLiteral("Selezionare la cartella")};
    EXPECT_EQ(cartella.Sfoglia(), QStringLiteral("/dati/copia"));

    DialogoApriFile apri;
    apri.InitDir = QStringLiteral("/scansioni");
    apri.Filter = QStringLiteral("Tutti i file (*.*)|*.*");
    EXPECT_EQ(apri.ShowOpen(), QStringLiteral("/scansioni/lettera.pdf"));
    EXPECT_EQ(apri.FileTitle, QStringLiteral("lettera.pdf"));

    // Once the script runs out the user cancels.
    EXPECT_EQ(apri.ShowOpen(), QString());
    EXPECT_EQ(apri.FileTitle, QString());

    // The cancelled request is recorded too.
    ASSERT_EQ(risposte.richieste().size(), 3);
    EXPECT_EQ(risposte.richieste()[0].titolo, QStringLiteral("Selezionare la cartella"));
    EXPECT_EQ(risposte.richieste()[1].cartellaIniziale, QStringLiteral("/scansioni"));
    // The picker receives the filter already converted to Qt form.
    EXPECT_EQ(risposte.richieste()[1].filtro, QStringLiteral("Tutti i file (*)"));
}

} // namespace
