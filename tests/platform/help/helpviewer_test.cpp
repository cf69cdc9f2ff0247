/*
 * Tests QOHelpViewer, which shows HTML help pages from a set folder in a window holding a text
 * browser. A topic is named by file name, found in any letter case and allowed a trailing anchor.
 * A topic can also be a numeric context looked up in the folder's contesti.ini map. Missing pages,
 * pages outside the folder and requests to a disabled viewer are refused. F1 on a widget shows its
 * nearest context, else its window's topic, else the viewer's current topic.
 */
#include "platform/help/helpviewer.h"

#include "../file_helpers.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

class HelpViewer : public ::testing::Test
{
protected:
    // Each test gets a cover page, a second page and a context map. In the map, 12 names the
    // second page in another case and 13 names a missing page. The viewer is enabled because a
    // disabled one refuses to show anything.
    void SetUp() override
    {
        ASSERT_TRUE(cartella.isValid());
        pagina(QStringLiteral("__Copertina.htm"), "<html><head><title>Guida di Pelvora</title></head><body>Benvenuti</body></html>");
        pagina(QStringLiteral("protocollo.htm"), "<html><body>Registro di protocollo</body></html>");
        pagina(QStringLiteral("contesti.ini"), "[Contesti]\r\n12=Protocollo.HTM\r\n13=Manca.htm\r\n");
        guida.ImpostaCartellaGuida(cartella.path());
        guida.ImpostaAttivo(true);
    }

    void pagina(const QString& nome, const QByteArray& testo) { writeFile(cartella.filePath(nome), testo); }

    // Empty while no window has been made.
    QString testoMostrato() const { return guida.finestra() ? guida.finestra()->toPlainText() : QString(); }

    QTemporaryDir cartella;
    QOHelpViewer guida;
};

TEST_F(HelpViewer, ShowsATopicByItsFileNameInAnyCase)
{
    guida.ImpostaArgomento(QStringLiteral("__COPERTINA.HTM"));
    ASSERT_TRUE(guida.Mostra());
    EXPECT_TRUE(guida.finestra()->isVisible());
    EXPECT_EQ(testoMostrato(), QStringLiteral("Benvenuti"));
    // The window title comes from the page's title element.
    EXPECT_EQ(guida.finestra()->window()->windowTitle(), QStringLiteral("Guida di Pelvora"));

    guida.ImpostaArgomento(QStringLiteral("Protocollo.HTM#nuovo"));
    ASSERT_TRUE(guida.Mostra());
    EXPECT_EQ(testoMostrato(), QStringLiteral("Registro di protocollo"));
}

TEST_F(HelpViewer, TheWindowClosesWithEscOrItsCloseButton)
{
    guida.ImpostaArgomento(QStringLiteral("protocollo.htm"));
    for (const bool esc : {true, false}) {
        SCOPED_TRACE(esc ? "Esc" : "Chiudi");
        ASSERT_TRUE(guida.Mostra());
        QWidget* finestra = guida.finestra()->window();
        // Waiting for the window to be exposed lets the key click reach a shown window.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(finestra));
        if (esc)
            QTest::keyClick(guida.finestra(), Qt::Key_Escape);
        else
            finestra->findChild<QPushButton*>(QStringLiteral("cmdChiudi"))->click();
        EXPECT_FALSE(finestra->isVisible());
    }
}

TEST_F(HelpViewer, ReportsMissingTopicsAndStaysInsideItsFolder)
{
    QTemporaryDir fuori;
    const QString esterno = fuori.filePath(QStringLiteral("segreto.htm"));
    writeFile(esterno, "<html><body>fuori</body></html>");

    const QString relativo = QDir(cartella.path()).relativeFilePath(esterno);
    // Refused: a missing page, no topic at all, and a page outside the folder named by relative or
    // absolute path.
    for (const QString& argomento : {QStringLiteral("Upgrade.htm"), QString(), relativo, esterno}) {
        guida.ImpostaArgomento(argomento);
        EXPECT_FALSE(guida.Mostra()) << argomento.toStdString();
    }
    // No window is created while every request has failed.
    EXPECT_EQ(guida.finestra(), nullptr);

    guida.ImpostaArgomento(QStringLiteral("protocollo.htm"));
    // A disabled viewer refuses even a valid topic.
    guida.ImpostaAttivo(false);
    EXPECT_FALSE(guida.Mostra());
}

TEST_F(HelpViewer, ShowsHelpContextsThroughTheMap)
{
    EXPECT_TRUE(guida.MostraContesto(12));
    EXPECT_EQ(testoMostrato(), QStringLiteral("Registro di protocollo"));
    // 13 maps to a missing page, and 99 is not in the map.
    EXPECT_FALSE(guida.MostraContesto(13));
    EXPECT_FALSE(guida.MostraContesto(99));
}

TEST_F(HelpViewer, F1ShowsTheNearestContextOrWindowTopicElseTheCurrentTopic)
{
    QWidget finestra;
    auto* campo = new QLineEdit(&finestra);
    auto* altro = new QLineEdit(&finestra);
    auto* layout = new QVBoxLayout(&finestra);
    layout->addWidget(campo);
    layout->addWidget(altro);
    QOHelpViewer::ImpostaContesto(campo, 12);
    guida.ImpostaArgomento(QStringLiteral("__Copertina.htm"));
    finestra.show();

    QTest::keyClick(campo, Qt::Key_F1);
    EXPECT_EQ(testoMostrato(), QStringLiteral("Registro di protocollo"));
    // The other field has no context, so F1 falls back to the viewer's current topic, the cover
    // page.
    QTest::keyClick(altro, Qt::Key_F1);
    EXPECT_EQ(testoMostrato(), QStringLiteral("Benvenuti"));

    // A window's own topic wins over the topic another window left behind; a nearer context still
    // wins over it.
    QOHelpViewer::ImpostaArgomentoWidget(&finestra, QStringLiteral("__Copertina.htm"));
    guida.ImpostaArgomento(QStringLiteral("protocollo.htm"));
    QTest::keyClick(altro, Qt::Key_F1);
    EXPECT_EQ(testoMostrato(), QStringLiteral("Benvenuti"));
    QTest::keyClick(campo, Qt::Key_F1);
    EXPECT_EQ(testoMostrato(), QStringLiteral("Registro di protocollo"));
}

} // namespace
