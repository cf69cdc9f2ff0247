/*
 * Builds the tutorial window. It is a fixed-size window whose one input card holds a browser that
 * does not follow links itself; each clicked link goes to manutenzione::SeguiCollegamento instead.
 * The task panel is created last, with the window as its event receiver. Each time the card is
 * cleared, SchedaAzzera reloads Tutorial/Tutorial.htm from the program folder. SchedaVisualizza
 * hides OK and turns Annulla into a focused Chiudi.
 */
#include "maintenance/frmelencotutorial.h"

#include "maintenance/informazioni.h"
#include "shell/mainmodulo.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString kTitolo = QStringLiteral("Elenco Tutorial On Line");

} // namespace

frmElencoTutorial::frmElencoTutorial(QWidget* parent)
    : QWidget(parent, manutenzione::kDialogoFisso)
{
    manutenzione::ImpostaFinestra(*this, QStringLiteral("frmElencoTutorial"), kTitolo, 10470, 6750);
    QGroupBox* scheda = manutenzione::SchedaInput(*this, kTitolo);
    www = new QTextBrowser(scheda);
    www->setObjectName(QStringLiteral("www"));
    // The browser only reports clicks through anchorClicked, so every link, local or web, is
    // handled by the lambda below.
    www->setOpenLinks(false);
    connect(www, &QTextBrowser::anchorClicked, this,
        [this](const QUrl& indirizzo) { manutenzione::SeguiCollegamento(*www, indirizzo); });
    auto* colonna = new QVBoxLayout(scheda);
    colonna->setContentsMargins(manutenzione::Px(60), manutenzione::Px(60), manutenzione::Px(60), manutenzione::Px(60));
    colonna->addWidget(www);

    // The window is both the panel's parent and its event receiver, so the overrides below are
    // called by this panel.
    qoExplorerBar1 = new qoExplorerBar(this, *this);
}

void frmElencoTutorial::SchedaAzzera(DatiScheda& /*aDati*/, QString& /*cIntestazione*/)
{
    // A missing page leaves the viewer empty.
    const QString pagina = MainModulo::CartellaProgramma() + QStringLiteral("Tutorial/Tutorial.htm");
    if (QFileInfo(pagina).isFile())
        www->setSource(QUrl::fromLocalFile(pagina));
    else
        www->clear();
}

void frmElencoTutorial::SchedaVisualizza(DatiScheda& /*aDati*/, std::int32_t& /*nTipo*/, std::uint8_t& /*nScheda*/)
{
    qoExplorerBar1->ButtonOK()->hide();
    QPushButton* chiudi = qoExplorerBar1->ButtonANNULLA();
    chiudi->setText(QStringLiteral("&Chiudi"));
    chiudi->setFocus();
}
