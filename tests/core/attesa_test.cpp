/*
 * Checks the wait window. frmAttesa::Pagina builds an HTML page from a message and a number. Msg
 * on a window writes that page to working.htm in the temporary folder. A second label shows an
 * animation only when working.gif is present in that folder.
 */
#include "core/attesa.h"
#include "core/sistema.h"
#include "platform/text/ansi.h"

#include <QFile>
#include <QLabel>
#include <QMovie>

#include <gtest/gtest.h>

namespace {

// Reads working.htm back from the temporary folder through ansi::decodifica. A missing file gives
// an empty string, so the comparison fails instead of the test stopping.
QString paginaScritta()
{
    QFile pagina(qoVersioni::CartellaTemp() + QStringLiteral("working.htm"));
    return pagina.open(QIODevice::ReadOnly) ? ansi::decodifica(pagina.readAll()) : QString();
}

TEST(Attesa, PageHoldsTheLastMessageUnchangedAndTheBarShowsWhenThere)
{
    EXPECT_EQ(frmAttesa::Pagina(QStringLiteral("Attendere prego..."), 2),
        QStringLiteral("<html><body><p align=\"center\" style=\"margin-top: 0; margin-bottom: 0\">"
                       "<font face=\"Tahoma\" size=\"2\">Attendere prego...</font></p>"
                       "<p align=\"center\" style=\"margin-top: 0; margin-bottom: 0\">"
                       "<img border=\"0\" src=\"working.gif\" width=\"300\" height=\"10\"></p></body></html>\r\n"));

    // Removing working.gif first makes the first window come up without the animated bar.
    QFile::remove(qoVersioni::CartellaTemp() + QStringLiteral("working.gif"));
    frmAttesa attesa;
    ASSERT_TRUE(attesa.Msg(QStringLiteral("Attendere prego, apertura protocollo DEMO in corso...")));
    attesa.show();
    ASSERT_TRUE(attesa.Msg(QStringLiteral("Archivio <Prova> & copia perché")));
    // The message holds "<", "&" and an accented letter. The written page must still match Pagina
    // of the same text, after decoding.
    EXPECT_EQ(paginaScritta(), frmAttesa::Pagina(QStringLiteral("Archivio <Prova> & copia perché"), 2));
    // Integer division: 800 / 15 = 53.
    EXPECT_EQ(attesa.height(), 800 / 15);
    EXPECT_TRUE(attesa.isVisible());

    // Without the animated bar the text shows alone.
    const auto etichette = attesa.findChildren<QLabel*>();
    ASSERT_EQ(etichette.size(), 2);
    EXPECT_TRUE(etichette[0]->text().contains(QStringLiteral("copia perché")));
    // With no GIF on disk, the second label stays hidden.
    EXPECT_FALSE(etichette[1]->isVisible());

    // A one-pixel GIF is enough to stand for the unpacked picture.
    const QByteArray gif = QByteArray::fromBase64("R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw==");
    // The GIF is written before the second window is created and shown. The first window was built
    // while it was absent.
    QFile barra(qoVersioni::CartellaTemp() + QStringLiteral("working.gif"));
    ASSERT_TRUE(barra.open(QIODevice::WriteOnly));
    barra.write(gif);
    barra.close();

    frmAttesa conBarra;
    conBarra.Msg(QStringLiteral("Attendere prego..."));
    conBarra.show();
    const auto conAnimazione = conBarra.findChildren<QLabel*>();
    ASSERT_EQ(conAnimazione.size(), 2);
    EXPECT_TRUE(conAnimazione[1]->isVisible());
    EXPECT_NE(conAnimazione[1]->movie(), nullptr);
    // Removing the file keeps it from leaking into later tests that expect no bar.
    QFile::remove(barra.fileName());
}

} // namespace
