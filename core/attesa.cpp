/*
 * Builds the wait window and its page. The constructor lays a base-coloured panel, holding a
 * rich-text label above a bar label, into a fixed-size box centred on its screen. Msg writes the
 * HTML from Pagina to working.htm in the temporary folder, puts the page's first paragraph into
 * the label, and starts a QMovie of working.gif the first time that file exists, keeping that
 * movie afterwards. closeEvent refuses closes that come from the window system.
 */
#include "core/attesa.h"

#include "core/sistema.h"
#include "platform/text/ansi.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QMovie>
#include <QSaveFile>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// Integer division gives a window of 6015 / 15 = 401 by 800 / 15 = 53 pixels.
constexpr int kLarghezza = 6015 / 15;
constexpr int kAltezza = 800 / 15;

// Zero top and bottom margins keep the text line and the bar close together.
QString paragrafo(const QString& contenuto)
{
    return QStringLiteral("<p align=\"center\" style=\"margin-top: 0; margin-bottom: 0\">") + contenuto
        + QStringLiteral("</p>");
}

// The message is put in unchanged, so any markup it contains takes effect in the label and the
// page.
QString testo(const QString& cMessaggio, int nSize)
{
    return QStringLiteral("<font face=\"Tahoma\" size=\"%1\">").arg(nSize) + cMessaggio + QStringLiteral("</font>");
}

} // namespace

frmAttesa::frmAttesa(QWidget* proprietario)
    : QWidget(proprietario, Qt::Tool | Qt::FramelessWindowHint)
    , m_testo(new QLabel(this))
    , m_barra(new QLabel(this))
{
    setObjectName(QStringLiteral("frmAttesa"));
    setFixedSize(kLarghezza, kAltezza);
    auto* picAttesa = new QWidget(this);
    picAttesa->setObjectName(QStringLiteral("picAttesa"));
    picAttesa->setBackgroundRole(QPalette::Base);
    picAttesa->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(picAttesa);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(2);
    m_testo->setTextFormat(Qt::RichText);
    m_testo->setAlignment(Qt::AlignCenter);
    m_barra->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_testo);
    layout->addWidget(m_barra);
    // The panel covers the whole fixed-size window.
    picAttesa->setGeometry(0, 0, kLarghezza, kAltezza);
    // Centred once, at construction; when screen() returns null the window keeps its default
    // position.
    if (const QScreen* schermo = screen())
        move(schermo->geometry().center() - rect().center());
}

QString frmAttesa::Pagina(const QString& cMessaggio, int nSize)
{
    return QStringLiteral("<html><body>") + paragrafo(testo(cMessaggio, nSize))
        + paragrafo(QStringLiteral("<img border=\"0\" src=\"working.gif\" width=\"300\" height=\"10\">"))
        + QStringLiteral("</body></html>\r\n");
}

// The unnamed bool is never read.
bool frmAttesa::Msg(const QString& cMessaggio, bool, int nSize)
{
    const QString cartella = qoVersioni::CartellaTemp();
    QSaveFile pagina(cartella + QStringLiteral("working.htm"));
    // Short-circuit order: a failed open skips the write and a failed write skips the commit, so
    // QSaveFile replaces working.htm only as a whole page.
    const bool scritta = pagina.open(QIODevice::WriteOnly) && pagina.write(ansi::codifica(Pagina(cMessaggio, nSize))) >= 0
        && pagina.commit();
    QCoreApplication::processEvents();

    // The page's first paragraph, as a browser would show it.
    m_testo->setText(paragrafo(testo(cMessaggio, nSize)));
    const QString barra = cartella + QStringLiteral("working.gif");
    // The movie is made once. If working.gif is missing, a later call tries again; once the movie
    // exists, it is kept even if the file changes.
    if (!m_animazione && QFile::exists(barra)) {
        m_animazione = new QMovie(barra, QByteArray(), this);
        m_animazione->setScaledSize(QSize(300, 10));
        m_barra->setMovie(m_animazione);
        m_animazione->start();
    }
    // The bar is hidden for as long as no movie exists.
    m_barra->setVisible(m_animazione != nullptr);
    setFixedHeight(kAltezza);
    QCoreApplication::processEvents();
    return scritta;
}

void frmAttesa::closeEvent(QCloseEvent* evento)
{
    // Only the caller ends the wait; the window manager's close is refused.
    if (evento->spontaneous())
        evento->ignore();
    else
        QWidget::closeEvent(evento);
}
