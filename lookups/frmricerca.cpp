/*
 * Shows the menu-search results in a tool dialog. Crea binds the dialog to the main window's
 * search box and menu bar. The constructor fixes its size, centres it and runs Carica at once, and
 * exec shows the dialog only when Carica succeeded. Carica cuts the search text, queries the
 * search archive, writes the composed page to a temporary file and loads that file back into the
 * browser. A click on a link reaches Segui, which keeps the part after "#" as the chosen menu key
 * and accepts the dialog.
 */
#include "lookups/frmricerca.h"

#include "core/messaggio.h"
#include "core/sistema.h"
#include "framework/finestrafissa.h"
#include "framework/twips.h"
#include "lookups/archivioricerca.h"
#include "platform/desktop/schermo.h"
#include "platform/text/ansi.h"
#include "shell/barramenu.h"
#include "shell/frmmain.h"
#include "shell/mainmodulo.h"

#include <QFile>
#include <QLineEdit>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

const QString kTitolo = QStringLiteral("Trova Menù");

// A negative index means the bar has no such key; otherwise the bar's own enabled flag decides
// between Abilitata and Disabilitata.
paginaRicerca::StatoVoce StatoInBarra(const BarraMenu& barra, const QString& cChiave)
{
    const int indice = barra.Indice(cChiave);
    if (indice < 0)
        return paginaRicerca::StatoVoce::Assente;
    return barra.Abilitata(indice) ? paginaRicerca::StatoVoce::Abilitata : paginaRicerca::StatoVoce::Disabilitata;
}

} // namespace

frmRicerca::frmRicerca(QLineEdit& txtRicerca, paginaRicerca::StatoVoceFn statoVoce, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_webRicerca(new QTextBrowser(this))
{
    setObjectName(QStringLiteral("frmRicerca"));
    setWindowTitle(MainModulo::lSviluppo ? kTitolo + QStringLiteral(" - frmRicerca") : kTitolo);
    const int perPixel = twips::PerPixel();
    // The fixed size is given in twips and turned into pixels with the current per-pixel factor.
    finestre::DimensioneFissa(*this, QSize(twips::InPixel(10530, perPixel), twips::InPixel(5640, perPixel)));
    schermo::CentraAllaComparsa(*this);

    m_webRicerca->setObjectName(QStringLiteral("webRicerca"));
    // The browser follows no link itself, so each click arrives as anchorClicked and goes to
    // Segui.
    m_webRicerca->setOpenLinks(false);
    m_webRicerca->setOpenExternalLinks(false);
    auto* disposizione = new QVBoxLayout(this);
    disposizione->setContentsMargins(0, 0, 0, 0);
    disposizione->addWidget(m_webRicerca);
    connect(m_webRicerca, &QTextBrowser::anchorClicked, this, &frmRicerca::Segui);

    // This is the only place m_caricata is set; exec relies on it.
    m_caricata = Carica(txtRicerca, statoVoce);
}

frmRicerca* frmRicerca::Crea()
{
    frmMain* principale = frmMain::Istanza();
    const BarraMenu& barra = principale->barMenu();
    return new frmRicerca(*principale->txtRicerca(),
        [&barra](const QString& cChiave) { return StatoInBarra(barra, cChiave); });
}

bool frmRicerca::Carica(QLineEdit& txtRicerca, const paginaRicerca::StatoVoceFn& statoVoce)
{
    const QString cTesto = paginaRicerca::TagliaTestoRicerca(txtRicerca.text());
    // The cut text is written back, so the box shows exactly what was searched.
    txtRicerca.setText(cTesto);
    const auto righe = archivioRicerca::Cerca(cTesto);
    if (!righe) {
        qoSistema::Messaggio(QStringLiteral("Impossibile aprire l'archivio della ricerca nei menu."), 16, kTitolo);
        return false;
    }

    const QString file = qoVersioni::CartellaTemp() + QStringLiteral("Pelvora.htm");
    // The old page is removed first, so a failed write cannot show the page from an earlier
    // search.
    QFile::remove(file);
    QFile pagina(file);
    if (pagina.open(QIODevice::WriteOnly))
        pagina.write(ansi::codifica(paginaRicerca::ComponiPagina(*righe, statoVoce, cTesto)));
    pagina.close();
    if (pagina.open(QIODevice::ReadOnly))
        m_webRicerca->setHtml(ansi::decodifica(pagina.readAll()));
    return true;
}

int frmRicerca::exec()
{
    return m_caricata ? QDialog::exec() : int(QDialog::Rejected);
}

void frmRicerca::Segui(const QUrl& indirizzo)
{
    const QString testo = indirizzo.toString();
    // Only the text after the first "#" is kept, so "#Chiave" gives "Chiave". A link without "#"
    // is ignored and the dialog stays open.
    const qsizetype cancelletto = testo.indexOf(QLatin1Char('#'));
    if (cancelletto < 0)
        return;
    m_cMenu = testo.mid(cancelletto + 1);
    hide();
    accept();
}
