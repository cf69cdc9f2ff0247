/*
 * Finds help pages by topic or by numeric context inside the help folder and shows them in a
 * single help dialog, which the viewer builds on first use and keeps. Turning the viewer on
 * installs it as an application-wide event filter. F1 on any widget then walks from that widget up
 * through its parents, reading the properties set by the static setters, and falls back to the
 * current topic. A context goes through contesti.ini to a topic, and a topic goes through
 * PaginaArgomento to a file. mostraPagina loads that file, plus any anchor, into the browser.
 */
#include "platform/help/helpviewer.h"

#include "platform/desktop/opener.h"
#include "platform/desktop/schermo.h"
#include "platform/settings/inifile.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <QDir>
#include <QKeyEvent>
#include <QTextBrowser>

namespace {

// Dynamic property names stored on widgets by the static setters and read back by eventFilter
// while it walks the parent chain.
const char* const kProprietaContesto = "pelvoraContestoGuida";
const char* const kProprietaArgomento = "pelvoraArgomentoGuida";

} // namespace

QOHelpViewer::QOHelpViewer(QObject* parent)
    : QObject(parent)
{
}

QOHelpViewer::~QOHelpViewer()
{
    // The dialog is created without a parent, so the viewer deletes it; the QPointer is null if
    // the dialog was already destroyed.
    delete m_cornice;
}

void QOHelpViewer::ImpostaAttivo(bool attivo)
{
    // Skipping an unchanged state means each installation of the filter is matched by exactly one
    // removal.
    if (attivo == m_attivo)
        return;
    m_attivo = attivo;
    if (attivo)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

QString QOHelpViewer::PaginaArgomento(const QString& argomento) const
{
    // Only the part before '#' names the file, so "Protocollo.htm#uso" looks up "Protocollo.htm".
    // Names with path separators, and the "." and ".." entries, are refused, so a topic cannot
    // reach outside the help folder.
    const QString nome = argomento.section(u'#', 0, 0).trimmed();
    if (m_cartella.isEmpty() || nome.isEmpty() || nome.contains(u'/') || nome.contains(u'\\') || nome == u".."
        || nome == u".")
        return {};
    const QDir cartella(m_cartella);
    // The folder is listed and compared without regard to case, so "protocollo.HTM" finds
    // "Protocollo.htm" even on a case-sensitive file system.
    for (const QString& file : cartella.entryList(QDir::Files)) {
        if (file.compare(nome, Qt::CaseInsensitive) == 0)
            return cartella.filePath(file);
    }
    return {};
}

bool QOHelpViewer::Mostra()
{
    return m_attivo && mostraPagina(m_argomento);
}

bool QOHelpViewer::MostraContesto(int contesto)
{
    return m_attivo && mostraPagina(argomentoContesto(contesto));
}

QString QOHelpViewer::argomentoContesto(int contesto) const
{
    // Context 0 means none; it is also what toInt() gives for a widget that has no context
    // property.
    if (contesto == 0 || m_cartella.isEmpty())
        return {};
    // Context 12 reads key "12" of section "Contesti"; the value is then used as a topic, so it
    // may carry an anchor too.
    return QOIniFile(QDir(m_cartella).filePath(QStringLiteral("contesti.ini")))
        .Valore(QStringLiteral("Contesti"), QString::number(contesto));
}

bool QOHelpViewer::mostraPagina(const QString& argomento)
{
    const QString pagina = PaginaArgomento(argomento);
    if (pagina.isEmpty())
        return false;
    // The window is built only when none exists; both pointers are QPointers, so if the dialog is
    // destroyed they become null and the next call builds a new one.
    if (!m_finestra) {
        // A modeless dialog: Esc and its "Chiudi" button close it, as in every other window.
        m_cornice = new QDialog(nullptr, Qt::Window);
        schermo::Adatta(*m_cornice, QSize(720, 560), schermo::Misura::Variabile);
        schermo::CentraAllaComparsa(*m_cornice);
        auto* strato = new QVBoxLayout(m_cornice);
        m_finestra = new QTextBrowser(m_cornice);
        m_finestra->setOpenLinks(false);
        strato->addWidget(m_finestra);
        auto* pulsanti = new QDialogButtonBox(m_cornice);
        auto* chiudi = pulsanti->addButton(QStringLiteral("&Chiudi"), QDialogButtonBox::RejectRole);
        chiudi->setObjectName(QStringLiteral("cmdChiudi"));
        connect(pulsanti, &QDialogButtonBox::rejected, m_cornice, &QDialog::reject);
        strato->addWidget(pulsanti);
        // Links between help pages stay in the window; web and mail links go to the desktop.
        connect(m_finestra, &QTextBrowser::anchorClicked, m_finestra, [finestra = m_finestra](const QUrl& link) {
            // Relative links resolve against the current page, so "altro.htm" opens the page
            // beside it in the help folder.
            const QUrl destinazione = finestra->source().resolved(link);
            if (destinazione.isLocalFile() || destinazione.scheme().isEmpty())
                finestra->setSource(destinazione);
            else
                apertura::ApriIndirizzo(destinazione);
        });
        connect(m_finestra, &QTextBrowser::sourceChanged, m_finestra, [finestra = m_finestra] {
            // A page with no <title> gives the window the title "Guida".
            finestra->window()->setWindowTitle(finestra->documentTitle().isEmpty() ? QStringLiteral("Guida")
                                                                                   : finestra->documentTitle());
        });
    }
    QUrl sorgente = QUrl::fromLocalFile(pagina);
    // Everything after the first '#' becomes the fragment: "Pagina.htm#a#b" gives "a#b".
    if (const QString ancora = argomento.section(u'#', 1); !ancora.isEmpty())
        sorgente.setFragment(ancora, QUrl::DecodedMode);
    m_finestra->setSource(sorgente);
    // Showing, raising and activating brings back a window that is hidden or covered, and the
    // browser then takes the keyboard.
    m_cornice->show();
    m_cornice->raise();
    m_cornice->activateWindow();
    m_finestra->setFocus();
    return true;
}

void QOHelpViewer::ImpostaContesto(QWidget* widget, int contesto)
{
    widget->setProperty(kProprietaContesto, contesto);
}

void QOHelpViewer::ImpostaArgomentoWidget(QWidget* widget, const QString& argomento)
{
    widget->setProperty(kProprietaArgomento, argomento);
}

bool QOHelpViewer::eventFilter(QObject* oggetto, QEvent* evento)
{
    // Only a bare F1 on a widget is handled; any other event, Shift+F1 included, passes on
    // unchanged.
    if (evento->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(evento)->key() != Qt::Key_F1
        || static_cast<QKeyEvent*>(evento)->modifiers() != Qt::NoModifier || !oggetto->isWidgetType())
        return QObject::eventFilter(oggetto, evento);
    // At each level the context is tried before the topic; if the context yields no page, that
    // level's topic is tried before moving on to the parent.
    for (QObject* o = oggetto; o; o = o->parent()) {
        const int contesto = o->property(kProprietaContesto).toInt();
        if (contesto != 0 && MostraContesto(contesto))
            return true;
        const QString argomento = o->property(kProprietaArgomento).toString();
        if (!argomento.isEmpty() && mostraPagina(argomento))
            return true;
    }
    // When no level yields a page, the current topic is shown; F1 is consumed even if that shows
    // nothing.
    Mostra();
    return true;
}
