/*
 * Builds the about box by hand. It draws a background picture, then adds the version, name and
 * subtitle labels, two notice lines, two address labels and a logo, each placed at fixed
 * coordinates converted through Px. Indirizzo makes an address a clickable Collegamento only when
 * its setting has a value. PosizionaIndirizzo then lets the address widen leftwards. Every way of
 * dismissing the box goes through close(): eventFilter on the name and subtitle, mouseReleaseEvent
 * on the background, keyPressEvent, and changeEvent when the box loses activation. closeEvent
 * refuses the close while the main window is disabled.
 */
#include "maintenance/frmabout.h"

#include "core/sistema.h"
#include "core/versione.h"
#include "maintenance/informazioni.h"
#include "platform/desktop/opener.h"
#include "platform/dialogs/collegamento.h"

#include <QCloseEvent>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QUrl>

#include <algorithm>
#include <iterator>
#include <stdexcept>

namespace {

// Names of the two settings read through manutenzione::Impostazione for the home-page and e-mail
// links.
const QString kSito = QStringLiteral("IndirizzoInternet");
const QString kPosta = QStringLiteral("IndirizzoEMail");
const QString kSuggerimentoSito = QStringLiteral("Clicca qui per accedere al sito Tavolent");

// Takes a fractional point size, such as 11.25 or 9.75, so setPointSizeF is used rather than an
// integer size.
QFont Carattere(const QString& famiglia, qreal punti, bool grassetto = false, bool corsivo = false)
{
    QFont carattere(famiglia);
    carattere.setPointSizeF(punti);
    carattere.setBold(grassetto);
    carattere.setItalic(corsivo);
    return carattere;
}

// Tipo must be constructible from (text, parent); it is QLabel or Collegamento. Labels of one
// group share an object name and are told apart by the "index" property.
template <class Tipo = QLabel>
Tipo* Etichetta(QWidget* padre, const QString& nome, int indice, const QString& testo, const QFont& carattere,
    const QColor& colore)
{
    auto* etichetta = new Tipo(testo, padre);
    etichetta->setObjectName(nome);
    etichetta->setProperty("index", indice);
    etichetta->setFont(carattere);
    QPalette colori = etichetta->palette();
    colori.setColor(QPalette::WindowText, colore);
    etichetta->setPalette(colori);
    return etichetta;
}

// Coordinates are given in the form's units and converted to pixels by Px.
void Posiziona(QWidget* controllo, int x, int y, int larghezza, int altezza)
{
    using manutenzione::Px;
    controllo->setGeometry(Px(x), Px(y), Px(larghezza), Px(altezza));
}

// Sized to its text at the given place.
void PosizionaAlTesto(QLabel* etichetta, int x, int y)
{
    etichetta->adjustSize();
    etichetta->move(manutenzione::Px(x), manutenzione::Px(y));
}

// The room between the box's edge and its controls, and the logo at the bottom left (left, top,
// width, height).
constexpr int kMargine = 120;
constexpr int kLogo[] = {kMargine, 4080, 945, 540};

// A right-aligned address keeps its right edge and grows to the left as far as its text needs,
// up to the logo beside it: an address longer than the place drawn for it is shown whole.
void PosizionaIndirizzo(QLabel* etichetta, int x, int y, int larghezza, int altezza)
{
    using manutenzione::Px;
    // Example for the home page: right = Px(5430+3435) = Px(8865) and the limit = Px(120+945+120)
    // = Px(1185). When the text fits in Px(3435), the label keeps its drawn place. A wider text
    // moves the left edge further left, but never past Px(1185).
    const int destra = Px(x + larghezza);
    const int limite = Px(kLogo[0] + kLogo[2] + kMargine);
    const int sinistra = std::max(limite, destra - std::max(Px(larghezza), etichetta->sizeHint().width()));
    etichetta->setGeometry(sinistra, Px(y), destra - sinistra, Px(altezza));
}

// If CartellaTemp throws, the empty path yields a null QPixmap, so the box falls back to plain
// white.
QString SfondoAbout()
{
    try {
        return qoVersioni::CartellaTemp() + QStringLiteral("SfondoAbout.bmp");
    } catch (const std::runtime_error&) {
        return {};
    }
}

// Gives false when there is no main window, so in that case the box can always close.
bool PrincipaleDisabilitata()
{
    const QWidget* principale = manutenzione::FinestraPrincipale();
    return principale && !principale->isEnabled();
}

} // namespace

frmAbout::frmAbout(QWidget* parent)
    : QDialog(parent, manutenzione::kDialogoFisso)
{
    using manutenzione::Px;
    manutenzione::ImpostaFinestra(*this, QStringLiteral("frmAbout"), QStringLiteral("Informazioni su Pelvora"), 8970, 4755);

    // The background picture; without it the box is plain white.
    const QPixmap sfondo(SfondoAbout());
    QPalette colori = palette();
    if (sfondo.isNull())
        colori.setColor(QPalette::Window, Qt::white);
    else
        colori.setBrush(QPalette::Window, QBrush(sfondo.scaled(size())));
    setPalette(colori);
    setAutoFillBackground(true);

    m_etcVersione = Etichetta(this, QStringLiteral("etcVersione"), 0, {},
        Carattere(QStringLiteral("Arial"), 9, true, true), Qt::black);
    m_etcVersione->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Posiziona(m_etcVersione, 2160, 120, 6705, 210);
    const QString versione = manutenzione::TestoVersione(MainModulo::VersioneProgramma(), manutenzione::DataEseguibile());
    // With no version text, the label stays empty.
    if (!versione.isEmpty())
        m_etcVersione->setText(versione);

    // The index properties match the array slots: 1 is the name (large, white) and 0 is the
    // subtitle.
    m_etcLabel[1] = Etichetta(this, QStringLiteral("etcLabel"), 1, QStringLiteral("Pelvora"),
        Carattere(QStringLiteral("Times New Roman"), 60, true), Qt::white);
    m_etcLabel[1]->setAlignment(Qt::AlignCenter);
    PosizionaAlTesto(m_etcLabel[1], 1860, 480);
    m_etcLabel[0] = Etichetta(this, QStringLiteral("etcLabel"), 0, QStringLiteral("Archiviazione Documenti"),
        Carattere(QStringLiteral("Sans Serif"), 24, true), QColor(0x00, 0x00, 0x80));
    m_etcLabel[0]->setAlignment(Qt::AlignCenter);
    Posiziona(m_etcLabel[0], 120, 1800, 8760, 720);

    const QFont avviso = Carattere(QStringLiteral("Times New Roman"), 11.25);
    m_etcTavolent[0] = Etichetta(this, QStringLiteral("etcTavolent"), 0,
        QStringLiteral("Copyright © Tavolent. Tutti i diritti riservati."), avviso, Qt::black);
    PosizionaAlTesto(m_etcTavolent[0], 120, 3360);
    m_etcTavolent[1] = Etichetta(this, QStringLiteral("etcTavolent"), 1,
        QStringLiteral("Programma concesso in licenza d'uso: ne è vietata la copia non autorizzata."), avviso, Qt::black);
    PosizionaAlTesto(m_etcTavolent[1], 120, 3600);

    // An empty setting makes Indirizzo build plain text instead of a link.
    const QString sito = manutenzione::Impostazione(kSito);
    const QString posta = manutenzione::Impostazione(kPosta);
    m_etcTavolent[2] = Indirizzo(2, QStringLiteral("Home page: "), sito, kSuggerimentoSito, sito);
    PosizionaIndirizzo(m_etcTavolent[2], 5430, 4110, 3435, 255);
    m_etcTavolent[3] = Indirizzo(3, QStringLiteral("E-mail: "), posta,
        QStringLiteral("Clicca qui per mandare una e-mail a Tavolent"), QStringLiteral("mailto:") + posta);
    PosizionaIndirizzo(m_etcTavolent[3], 6300, 4395, 2565, 255);

    // The maker's logo, as the main window shows it, runs the site's link.
    m_imgQOLogo = new QLabel(this);
    m_imgQOLogo->setObjectName(QStringLiteral("imgQOLogo"));
    m_imgQOLogo->setScaledContents(true);
    // The cast succeeds only when the site address was set. The logo then joins that link.
    // Otherwise the filter swallows its clicks, and since it is neither name nor subtitle, a click
    // neither opens anything nor closes the box.
    if (auto* collegamento = qobject_cast<dialoghi::Collegamento*>(m_etcTavolent[2])) {
        m_imgQOLogo->setToolTip(kSuggerimentoSito);
        collegamento->AggiungiImmagine(m_imgQOLogo);
    } else {
        m_imgQOLogo->installEventFilter(this);
    }
    Posiziona(m_imgQOLogo, kLogo[0], kLogo[1], kLogo[2], kLogo[3]);
    // Copies the picture of the main window's imgLogo label; without one the logo stays blank.
    if (const QWidget* principale = manutenzione::FinestraPrincipale())
        if (const auto* logo = principale->findChild<QLabel*>(QStringLiteral("imgLogo")))
            m_imgQOLogo->setPixmap(logo->pixmap());

    // Name and subtitle close the box on a click. The notice lines only swallow the click.
    for (QLabel* etichetta : {m_etcLabel[0], m_etcLabel[1], m_etcTavolent[0], m_etcTavolent[1]})
        etichetta->installEventFilter(this);
    // The box opens with no link chosen: a key closes it, Tab goes to the links.
    setFocusPolicy(Qt::StrongFocus);
    setFocus();
}

QLabel* frmAbout::Indirizzo(int indice, const QString& didascalia, const QString& indirizzo,
    const QString& suggerimento, const QString& destinazione)
{
    QFont carattere = Carattere(QStringLiteral("Arial"), 9.75);
    QLabel* etichetta = nullptr;
    // A plain address gets the filter too, so clicking it neither opens anything nor closes the
    // box.
    if (indirizzo.isEmpty()) {
        etichetta = Etichetta(this, QStringLiteral("etcTavolent"), indice, didascalia, carattere, Qt::white);
        etichetta->installEventFilter(this);
    } else {
        carattere.setUnderline(true);
        auto* collegamento =
            Etichetta<dialoghi::Collegamento>(this, QStringLiteral("etcTavolent"), indice, didascalia + indirizzo, carattere, Qt::white);
        collegamento->setToolTip(suggerimento);
        // An address the desktop will not open does nothing.
        connect(collegamento, &dialoghi::Collegamento::clicked, this,
            [destinazione] { apertura::ApriIndirizzo(QUrl(destinazione)); });
        etichetta = collegamento;
    }
    etichetta->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return etichetta;
}

bool frmAbout::eventFilter(QObject* oggetto, QEvent* evento)
{
    // Only mouse releases are handled here; every other event goes to QDialog.
    if (evento->type() != QEvent::MouseButtonRelease)
        return QDialog::eventFilter(oggetto, evento);
    if (oggetto == m_etcLabel[0] || oggetto == m_etcLabel[1])
        close();
    // Returning true stops the release from reaching the dialog's own mouseReleaseEvent, which
    // would otherwise close the box.
    return true;
}

void frmAbout::mouseReleaseEvent(QMouseEvent*)
{
    close();
}

void frmAbout::keyPressEvent(QKeyEvent* evento)
{
    // A key that only modifies another (Shift, Ctrl, Alt...) is not yet a key pressed.
    static constexpr Qt::Key kModificatori[] = {Qt::Key_Shift, Qt::Key_Control, Qt::Key_Alt, Qt::Key_AltGr, Qt::Key_Meta,
                                                Qt::Key_Super_L, Qt::Key_Super_R, Qt::Key_Hyper_L, Qt::Key_Hyper_R,
                                                Qt::Key_CapsLock, Qt::Key_NumLock, Qt::Key_ScrollLock};
    // Any key outside the modifier list closes the box.
    if (std::find(std::begin(kModificatori), std::end(kModificatori), evento->key()) == std::end(kModificatori))
        close();
}

void frmAbout::changeEvent(QEvent* evento)
{
    QDialog::changeEvent(evento);
    // isVisible skips activation changes that happen while the box is not shown.
    if (evento->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow())
        close();
}

void frmAbout::closeEvent(QCloseEvent* evento)
{
    // Ignoring the event keeps the box open however the close was asked for.
    if (PrincipaleDisabilitata())
        evento->ignore();
    else
        QDialog::closeEvent(evento);
}
