/*
 * Builds and runs the program's modal message box. Messaggio writes its arguments into the session
 * store. The dialog's constructor reads them back, lets finestraMessaggio::Disponi lay the box out
 * in twips with MisureQt measuring text through Qt's font metrics, and turns twips into pixels.
 * Each way of closing passes through done, which clears the inputs and leaves the answer in
 * OutputFinestra for Messaggio to read. RisposteMessaggio objects form a stack through a static
 * pointer; while one is installed, Messaggio builds no window and closes with the scripted answer.
 */
#include "core/messaggio.h"

#include "core/datiglobali.h"
#include "core/disposizionemessaggio.h"

#include <QApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

namespace {

using finestraMessaggio::Pulsante;

constexpr int kTwipPerPixel = 15;

int pixel(int twip)
{
    // Integer division truncates: 615 twips give 41 pixels, 100 twips give 6.
    return twip / kTwipPerPixel;
}

QFont carattere(int punti, bool grassetto)
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(punti);
    font.setBold(grassetto);
    return font;
}

QString righeQt(const QString& testo)
{
    // Windows line ends become single newlines, so measuring splits each pair once and the label
    // shows one line break for it.
    return QString(testo).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

class MisureQt : public finestraMessaggio::Misure
{
public:
    int larghezza(const QString& testo, int punti, bool grassetto) const override
    {
        const QFontMetrics metriche(carattere(punti, grassetto));
        int massima = 0;
        // The widest line sets the width: lines of 120 and 80 pixels give 120 × 15 = 1800 twips.
        for (const QString& riga : righeQt(testo).split(u'\n'))
            massima = std::max(massima, metriche.horizontalAdvance(riga));
        return massima * kTwipPerPixel;
    }

    int altezzaRiga(int punti) const override { return QFontMetrics(carattere(punti, false)).height() * kTwipPerPixel; }

    int righe(const QString& testo, int punti, int larghezza) const override
    {
        const QFontMetrics metriche(carattere(punti, false));
        // The wrapping width is at least one pixel, and the height of 1 << 20 pixels keeps the
        // wrapped text from being clipped while it is measured.
        const QRect ingombro = metriche.boundingRect(
            QRect(0, 0, std::max(pixel(larghezza), 1), 1 << 20), Qt::TextWordWrap, righeQt(testo));
        // The line count is the height rounded up to whole line spacings, at least 1: a height of
        // 50 pixels with spacing 16 gives (50 + 15) / 16 = 4.
        return std::max(1, (ingombro.height() + metriche.lineSpacing() - 1) / metriche.lineSpacing());
    }
};

struct DatiPulsante
{
    const char* nome;
    const char* didascalia;
};

// By answer, 1 OK to 7 NO.
constexpr DatiPulsante kPulsanti[] = {{"", ""}, {"cmdOK", "&OK"}, {"cmdCancel", "&Annulla"},
    {"cmdInterrompi", "In&terrompi"}, {"cmdRiprova", "&Riprova"}, {"cmdIgnora", "&Ignora"}, {"cmdSI", "&SI"},
    {"cmdNO", "&NO"}};

struct Icona
{
    QStyle::StandardPixmap immagine;
    const char* suggerimento;
};

// Icon numbers 1 to 4 have a picture and a tooltip; any other number gives none, and the box then
// shows no picture.
std::optional<Icona> icona(int numero)
{
    switch (numero) {
    case 1:
        return Icona{QStyle::SP_MessageBoxCritical, "Errore"};
    case 2:
        return Icona{QStyle::SP_MessageBoxQuestion, "Domanda"};
    case 3:
        return Icona{QStyle::SP_MessageBoxWarning, "Criticità"};
    case 4:
        return Icona{QStyle::SP_MessageBoxInformation, "Informazione"};
    default:
        return std::nullopt;
    }
}

QString testoDato(const QString& chiave)
{
    const auto& store = mDittaInLinea::colDatiGlobali();
    // A key missing from the store reads as an empty text here and as 0 in numeroDato.
    return store.Contiene(chiave) ? store.Item(chiave).toString() : QString();
}

long numeroDato(const QString& chiave)
{
    const auto& store = mDittaInLinea::colDatiGlobali();
    return store.Contiene(chiave) ? static_cast<long>(store.Item(chiave).toLongLong()) : 0;
}

// What the box does when it closes, shown or scripted.
void chiudiMessaggio(std::uint8_t risposta)
{
    // The four inputs are cleared; RigheFinestra is left as it stands. The answer is stored as an
    // unsigned byte.
    for (const char* chiave : {"MessaggioFinestra", "TitoloFinestra", "ParametriFinestra", "FontSizeFinestra"})
        mDittaInLinea::ImpostaDatoGlobale(QString::fromLatin1(chiave), QString());
    mDittaInLinea::ImpostaDatoGlobale(QStringLiteral("OutputFinestra"), QVariant::fromValue<uchar>(risposta));
}

qoSistema::RisposteMessaggio*& risposteInUso()
{
    // Top of the stack of RisposteMessaggio objects; null when no script is installed.
    static qoSistema::RisposteMessaggio* inUso = nullptr;
    return inUso;
}

} // namespace

frmFinestraMessaggio::frmFinestraMessaggio(QWidget* proprietario)
    : QDialog(proprietario, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmFinestraMessaggio"));
    setAutoFillBackground(true);
    QPalette sfondo = palette();
    sfondo.setColor(QPalette::Window, Qt::white);
    setPalette(sfondo);

    const MisureQt misure;
    // Without a screen the layout assumes 1024 × 768 pixels.
    const QSize schermo = screen() ? screen()->size() : QSize(1024, 768);
    const auto d = finestraMessaggio::Disponi(testoDato(QStringLiteral("MessaggioFinestra")),
        numeroDato(QStringLiteral("ParametriFinestra")), testoDato(QStringLiteral("TitoloFinestra")),
        numeroDato(QStringLiteral("FontSizeFinestra")) & 0xFF, schermo, misure);

    setWindowTitle(d.didascalia);
    // The layout's height is the window's outer one, caption and border included: the grey band
    // closes the inside of the window.
    setFixedSize(pixel(d.larghezza), pixel(d.alloBanda + finestraMessaggio::kAltezzaBanda));

    auto* titolo = new QLabel(d.titolo, this);
    titolo->setObjectName(QStringLiteral("etcTitolo"));
    titolo->setFont(carattere(12, true));
    titolo->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    titolo->setGeometry(pixel(60), pixel(60), pixel(d.larghezzaTitolo), QFontMetrics(titolo->font()).height());

    auto* testo = new QLabel(righeQt(d.testo), this);
    testo->setObjectName(QStringLiteral("etcTestoMessaggio"));
    testo->setFont(carattere(d.puntiTesto, false));
    testo->setWordWrap(true);
    testo->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    testo->setGeometry(pixel(finestraMessaggio::kSinistraTesto), pixel(finestraMessaggio::kAlloTesto),
        pixel(d.larghezzaTesto), pixel(d.righeTesto * d.altezzaRiga));

    if (const auto immagine = icona(d.codice.icona)) {
        auto* figura = new QLabel(this);
        figura->setObjectName(QStringLiteral("picImmagine"));
        figura->setProperty("index", d.codice.icona);
        figura->setToolTip(QString::fromUtf8(immagine->suggerimento));
        figura->setPixmap(style()->standardIcon(immagine->immagine).pixmap(pixel(615), pixel(645)));
        figura->setGeometry(pixel(100), pixel(finestraMessaggio::kAlloTesto - 100), pixel(615), pixel(645));
    }

    auto* banda = new QFrame(this);
    banda->setObjectName(QStringLiteral("Shape1"));
    banda->setStyleSheet(QStringLiteral("background-color: #E0E0E0; border: 1px solid white;"));
    banda->setGeometry(0, pixel(d.alloBanda), pixel(d.larghezza), pixel(finestraMessaggio::kAltezzaBanda));

    for (qsizetype i = 0; i < d.pulsanti.size(); ++i) {
        // kPulsanti is indexed by the answer code itself, so code 6 picks the "&SI" entry.
        const DatiPulsante& dati = kPulsanti[static_cast<std::size_t>(d.pulsanti[i])];
        auto* pulsante = new QPushButton(QString::fromUtf8(dati.didascalia), this);
        pulsante->setObjectName(QString::fromLatin1(dati.nome));
        pulsante->setProperty("risposta", static_cast<int>(d.pulsanti[i]));
        pulsante->setFont(carattere(12, true));
        pulsante->setStyleSheet(QStringLiteral("background-color: white;"));
        pulsante->setGeometry(pixel(d.sinistra[i]), pixel(d.alloPulsanti), pixel(finestraMessaggio::kLarghezzaPulsante),
            pixel(finestraMessaggio::kAltezzaPulsante));
        // The filter lets premiTasto see key presses that reach a focused button before the button
        // handles them.
        pulsante->installEventFilter(this);
        // Each button captures its own answer by value; accept then goes through done, which
        // stores it.
        connect(pulsante, &QPushButton::clicked, this, [this, risposta = static_cast<std::uint8_t>(d.pulsanti[i])] {
            m_risposta = risposta;
            accept();
        });
        m_pulsanti.append(pulsante);
    }
    // Consecutive entries are chained, so Tab follows the order Disponi gives.
    for (qsizetype i = 0; i + 1 < d.ordineTab.size(); ++i)
        setTabOrder(pulsante(static_cast<std::uint8_t>(d.ordineTab[i])), pulsante(static_cast<std::uint8_t>(d.ordineTab[i + 1])));
    if (!d.ordineTab.isEmpty()) {
        // The first button in tab order becomes the default one for Enter and takes the focus.
        QPushButton* predefinito = pulsante(static_cast<std::uint8_t>(d.ordineTab.first()));
        predefinito->setDefault(true);
        predefinito->setFocus();
    }

    if (screen())
        move(screen()->geometry().center() - rect().center());
}

QPushButton* frmFinestraMessaggio::pulsante(std::uint8_t risposta) const
{
    // Buttons are found by the "risposta" property set when they were made; null when the box has
    // no button for that answer.
    for (QPushButton* p : m_pulsanti) {
        if (p->property("risposta").toInt() == risposta)
            return p;
    }
    return nullptr;
}

void frmFinestraMessaggio::done(int esito)
{
    // Buttons, Esc through OK and closes without a button all pass here; with no button pressed,
    // m_risposta is still kAnnulla.
    chiudiMessaggio(m_risposta);
    QDialog::done(esito);
}

bool frmFinestraMessaggio::premiTasto(QKeyEvent* evento)
{
    // Keys with Ctrl, Alt or Meta, and keys whose text is not exactly one character (arrows give
    // none), are left to the dialog.
    if (evento->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier) || evento->text().size() != 1)
        return false;
    const auto scelto = finestraMessaggio::PulsanteDelTasto(evento->text().at(0));
    QPushButton* p = scelto ? pulsante(static_cast<std::uint8_t>(*scelto)) : nullptr;
    if (!p || !p->isVisible())
        return false;
    p->click();
    return true;
}

void frmFinestraMessaggio::keyPressEvent(QKeyEvent* evento)
{
    // Esc closes a box that only tells something, as its OK does; a box that asks is answered
    // through its buttons.
    if (evento->key() == Qt::Key_Escape) {
        // Esc is consumed without reaching QDialog, so it never rejects: with a single OK button
        // it presses OK, and with any other set of buttons it does nothing.
        if (QPushButton* ok = pulsante(1); ok && m_pulsanti.size() == 1)
            ok->click();
        return;
    }
    if (premiTasto(evento))
        return;
    QDialog::keyPressEvent(evento);
}

bool frmFinestraMessaggio::eventFilter(QObject* oggetto, QEvent* evento)
{
    // A key that pressed a button stops here, so the focused button does not handle it as well.
    if (evento->type() == QEvent::KeyPress && premiTasto(static_cast<QKeyEvent*>(evento)))
        return true;
    return QDialog::eventFilter(oggetto, evento);
}

namespace qoSistema {

std::uint8_t Messaggio(const QString& cTesto, long nParametri, const QString& cTitoloMessaggio, std::uint8_t nRighe,
    long nFontSize)
{
    mDittaInLinea::ImpostaDatoGlobale(QStringLiteral("MessaggioFinestra"), cTesto);
    mDittaInLinea::ImpostaDatoGlobale(QStringLiteral("TitoloFinestra"), cTitoloMessaggio);
    mDittaInLinea::ImpostaDatoGlobale(QStringLiteral("ParametriFinestra"), QVariant::fromValue<qint32>(static_cast<qint32>(nParametri)));
    mDittaInLinea::ImpostaDatoGlobale(QStringLiteral("FontSizeFinestra"), QVariant::fromValue<qint32>(static_cast<qint32>(nFontSize)));
    mDittaInLinea::ImpostaDatoGlobale(QStringLiteral("RigheFinestra"), QVariant::fromValue<uchar>(nRighe));

    // While a script is installed no window is built; chiudiMessaggio leaves the store just as
    // done would.
    if (RisposteMessaggio* risposte = risposteInUso()) {
        chiudiMessaggio(risposte->rispondi({cTesto, nParametri, cTitoloMessaggio}));
    } else {
        frmFinestraMessaggio finestra(QApplication::activeWindow());
        finestra.exec();
    }
    // The answer is read back from the store on both paths.
    return static_cast<std::uint8_t>(mDittaInLinea::colDatiGlobali().Item(QStringLiteral("OutputFinestra")).toUInt());
}

// Pushes this object onto the stack and remembers the one below; the destructor restores it, so
// the objects must end in the reverse order of their creation, as nested scopes do.
RisposteMessaggio::RisposteMessaggio(QList<std::uint8_t> risposte)
    : m_risposte(std::move(risposte))
    , m_precedente(risposteInUso())
{
    risposteInUso() = this;
}

RisposteMessaggio::RisposteMessaggio(std::function<std::uint8_t(const Mostrato&)> risposta)
    : RisposteMessaggio()
{
    m_risposta = std::move(risposta);
}

RisposteMessaggio::~RisposteMessaggio()
{
    risposteInUso() = m_precedente;
}

std::uint8_t RisposteMessaggio::rispondi(Mostrato messaggio)
{
    // The message is recorded before answering; a function, when given, decides each answer,
    // otherwise the script is used from the front, and kAnnulla follows once it is empty.
    m_mostrati.append(std::move(messaggio));
    if (m_risposta)
        return m_risposta(m_mostrati.last());
    return m_risposte.isEmpty() ? kAnnulla : m_risposte.takeFirst();
}

} // namespace qoSistema
