/*
 * Shows the update-news page from the program folder in a dialog with print and close buttons and
 * a "do not show again" box. DaMostrare decides at start whether to show it. It compares the
 * page's fingerprint (size and modification time) with the fingerprint saved at the last
 * dismissal. On closing, done deletes the pages through the replaceable deleter and saves the
 * fingerprint only when the current page survives. The layout is computed in twips by Disponi and
 * converted to pixels on each resize.
 */
#include "maintenance/frmupgrade.h"

#include "framework/twips.h"
#include "maintenance/informazioni.h"
#include "platform/print/output_choice.h"
#include "shell/mainmodulo.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>

namespace {

const QString kNascoste = QStringLiteral("NovitaNascoste");
constexpr int kLarghezzaPulsante = 1095;
constexpr int kAltezzaPulsante = 375;
constexpr int kLarghezzaCasella = 4455;
constexpr int kAltezzaCasella = 255;

// The function-local static starts empty, so Elimina falls back to QFile::remove until
// ImpostaEliminatore installs something, and an empty function restores the fallback.
frmUpgrade::Eliminatore& eliminatore()
{
    static frmUpgrade::Eliminatore e;
    return e;
}

bool Elimina(const QString& percorso)
{
    return eliminatore() ? eliminatore()(percorso) : QFile::remove(percorso);
}

QString Percorso(const QString& nome)
{
    // The name is appended directly, with no separator added here.
    return MainModulo::CartellaProgramma() + nome;
}

// What identifies one version of the page: its size and modification time.
QString Impronta(const QFileInfo& pagina)
{
    // For example, a 2048-byte page modified at 5000 ms gives "2048|5000". Any change in size or
    // time gives a new value, so the page shows again.
    return QStringLiteral("%1|%2").arg(pagina.size()).arg(pagina.lastModified().toMSecsSinceEpoch());
}

QRect Px(const QRect& r)
{
    using manutenzione::Px;
    // Converts each of the four twips values separately with manutenzione::Px.
    return {Px(r.x()), Px(r.y()), Px(r.width()), Px(r.height())};
}

} // namespace

frmUpgrade::Disposizione frmUpgrade::Disponi(int larghezza, int altezza)
{
    Disposizione d;
    // The bottom 600 twips are kept for the strip with the box and the buttons. For example,
    // 9000×5000 gives html 0,0,9000,4400, Chiudi at x 7805 and y 4525, and Stampa at x 6610, which
    // leaves a 100-twip gap between the buttons.
    d.html = QRect(0, 0, larghezza, altezza - 600);
    // At the left, clear of the buttons at the right of the same strip.
    d.chkVisualizza = QRect(100, altezza - 400, kLarghezzaCasella, kAltezzaCasella);
    const int alto = altezza - kAltezzaPulsante - 100;
    d.cmdChiudi = QRect(larghezza - kLarghezzaPulsante - 100, alto, kLarghezzaPulsante, kAltezzaPulsante);
    d.cmdStampa = QRect(larghezza - 2 * kLarghezzaPulsante - 200, alto, kLarghezzaPulsante, kAltezzaPulsante);
    return d;
}

bool frmUpgrade::DaMostrare()
{
    const QFileInfo pagina(Percorso(kPagina));
    // A missing page is never shown. A page that is present is hidden only while its fingerprint
    // equals the saved one.
    return pagina.isFile() && manutenzione::Impostazione(kNascoste) != Impronta(pagina);
}

void frmUpgrade::ImpostaEliminatore(Eliminatore nuovo)
{
    eliminatore() = std::move(nuovo);
}

frmUpgrade::frmUpgrade(QWidget* parent)
    : QDialog(parent, manutenzione::kDialogoFisso)
{
    using manutenzione::Px;
    manutenzione::ImpostaFinestra(*this, QStringLiteral("frmUpgrade"), QStringLiteral("Novità aggiornamento"), 8955, 5370);

    m_html = new QTextBrowser(this);
    m_html->setObjectName(QStringLiteral("html"));
    // Links are checked here: only local pages are followed inside the window.
    m_html->setOpenLinks(false);
    connect(m_html, &QTextBrowser::anchorClicked, this,
        [this](const QUrl& indirizzo) { manutenzione::SeguiCollegamento(*m_html, indirizzo); });
    m_chkVisualizza = new QCheckBox(QStringLiteral("Non mostrare al prossimo avvio"), this);
    m_chkVisualizza->setObjectName(QStringLiteral("chkVisualizza"));
    m_cmdStampa = new QPushButton(QStringLiteral("&Stampa"), this);
    m_cmdStampa->setObjectName(QStringLiteral("cmdStampa"));
    // With auto-default off, Enter does not press these buttons.
    m_cmdStampa->setAutoDefault(false);
    m_cmdChiudi = new QPushButton(QStringLiteral("&Chiudi"), this);
    m_cmdChiudi->setObjectName(QStringLiteral("cmdChiudi"));
    m_cmdChiudi->setAutoDefault(false);
    connect(m_cmdStampa, &QPushButton::clicked, this, &frmUpgrade::Stampa);
    connect(m_cmdChiudi, &QPushButton::clicked, this, &QDialog::reject);

    m_html->setSource(QUrl::fromLocalFile(Percorso(kPagina)));
    // Lets the events queued by loading the page run before the constructor returns.
    QCoreApplication::processEvents();
}

void frmUpgrade::resizeEvent(QResizeEvent* evento)
{
    QDialog::resizeEvent(evento);
    const int perPixel = twips::PerPixel();
    // The widget size is turned from pixels into twips for Disponi, and each rectangle is turned
    // back with Px.
    const Disposizione d = Disponi(width() * perPixel, height() * perPixel);
    m_html->setGeometry(Px(d.html));
    m_chkVisualizza->setGeometry(Px(d.chkVisualizza));
    m_cmdStampa->setGeometry(Px(d.cmdStampa));
    m_cmdChiudi->setGeometry(Px(d.cmdChiudi));
}

void frmUpgrade::Stampa()
{
    qoprint::StartRequest richiesta;
    richiesta.owner = this;
    richiesta.title = windowTitle();
    richiesta.documentName = QStringLiteral("Novità aggiornamento");
    const std::optional<qoprint::OutputChoice> scelta = qoprint::chooseOutput(richiesta);
    // No choice, for example a cancelled chooser, means nothing is printed.
    if (!scelta)
        return;
    switch (scelta->kind) {
    case qoprint::OutputKind::Printer:
        if (scelta->printer)
            m_html->document()->print(scelta->printer.get());
        break;
    case qoprint::OutputKind::Pdf: {
        QPrinter stampante(QPrinter::HighResolution);
        stampante.setOutputFormat(QPrinter::PdfFormat);
        stampante.setOutputFileName(scelta->path);
        m_html->document()->print(&stampante);
        break;
    }
    case qoprint::OutputKind::Preview: {
        QPrintPreviewDialog anteprima(this);
        // The preview calls the document's print for every repaint it asks for.
        connect(&anteprima, &QPrintPreviewDialog::paintRequested, m_html->document(), &QTextDocument::print);
        anteprima.exec();
        break;
    }
    case qoprint::OutputKind::Export:
        // Export produces no output here.
        break;
    }
}

void frmUpgrade::done(int esito)
{
    // m_scaricata makes the deletion run only once even if done is called again.
    if (!m_scaricata && m_chkVisualizza->isChecked()) {
        m_scaricata = true;
        const QFileInfo pagina(Percorso(kPagina));
        // The fingerprint is taken before deletion. It is saved only if deletion fails and the
        // page still exists, so a successful deletion leaves the setting unchanged.
        const QString impronta = Impronta(pagina);
        Elimina(Percorso(kPaginaPrecedente));
        if (!Elimina(pagina.filePath()) && QFile::exists(pagina.filePath()))
            manutenzione::ScriviImpostazione(kNascoste, impronta);
    }
    QDialog::done(esito);
}
