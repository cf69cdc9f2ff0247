/*
 * Builds the fixed-layout update notice. A box frame holds ten word-wrapped labels taken from
 * kRighe, with a separating line and two buttons below, all placed in twips through Px. Each label
 * gets its position and font, then AdattaAllAltezza shrinks the font until the text fits.
 * "Aggiorna Programma" sets MainModulo::lAggiorna and accepts. "Chiudi" rejects.
 */
#include "maintenance/frmavvertenzaaggiornamento.h"

#include "maintenance/informazioni.h"
#include "shell/mainmodulo.h"

#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace {

// Font families named by kRighe and used for the buttons.
const char* const kTahoma = "Tahoma";
const char* const kMSSansSerif = "MS Sans Serif";

// One label: text in UTF-8, top and height in twips, font family and point size.
struct Riga
{
    const char* testo;
    int alto, altezza;
    const char* carattere;
    qreal punti;
};

// The ten lines: text, top and height in twips, font. Both headings are Tahoma: the MS Sans Serif at
// hand is a bitmap face of three sizes without bold, which would draw "Firewall e Antivirus" small
// and plain.
const Riga kRighe[10] = {
    {"Cosa fare se il programma non si aggiorna?", 120, 465, kTahoma, 18},
    {"Perchè l'aggiornamento vada a buon fine, il programma deve accedere, via internet, al nostro server.", 780, 495,
     kMSSansSerif, 9.75},
    {"Tale accesso viene talvolta bloccato perchè i sistemi operativi, sempre di più (per fortuna!), aumentano i "
     "livelli di sicurezza.", 1320, 525, kMSSansSerif, 9.75},
    {"Se, dopo alcuni tentativi di connessione, il programma torna al menù principale, senza visualizzare un "
     "qualsiasi messaggio di conferma, verificare il comportamento di:", 1890, 555, kMSSansSerif, 9.75},
    {"Firewall e Antivirus", 2520, 345, kTahoma, 13.5},
    {"Sono i programmi maggiormente indiziati come responsabili del mancato aggiornamento!", 3000, 315, kMSSansSerif,
     9.75},
    {"Nella maggior parte dei casi è sufficiente disattivarli temporaneamente (solo pochi minuti).", 3360, 405,
     kMSSansSerif, 9.75},
    {"Altrimenti, provare ad eseguire l'aggiornamento barrando, nella finestra successiva, la casella 'Scarica file "
     "(aggiornamento manuale)'.", 3810, 555, kMSSansSerif, 9.75},
    {"I più esperti potranno 'insegnare' all'antivirus, a riconoscere il programma, inserendolo tra i programmi "
     "sicuri, risolvendo definitivamente il problema.", 4410, 555, kMSSansSerif, 9.75},
    {"Se il problema persiste, contattare il nostro Servizio Assistenza.", 5160, 315, kMSSansSerif, 9.75},
};

// Lowers the label's font until its wrapped text fits the label's height: a line written for one row
// stays one row whatever the font at hand measures.
void AdattaAllAltezza(QLabel& etichetta)
{
    // Needs the label's width, height and starting font already set, which is why the constructor
    // calls it after setGeometry and setFont.
    QFont carattere = etichetta.font();
    const auto altezzaTesto = [&] {
        // A very tall box leaves only the width to limit wrapping, so the result is the height the
        // wrapped text needs.
        return QFontMetrics(carattere)
            .boundingRect(QRect(0, 0, etichetta.width(), 100000), Qt::TextWordWrap, etichetta.text())
            .height();
    };
    // Steps down 0.25 pt at a time, for example 9.75, 9.5, 9.25, and stops at 6 pt even if the
    // text still overflows.
    while (altezzaTesto() > etichetta.height() && carattere.pointSizeF() > 6)
        carattere.setPointSizeF(carattere.pointSizeF() - 0.25);
    etichetta.setFont(carattere);
}

// Every font here is bold.
QFont Carattere(const char* famiglia, qreal punti)
{
    QFont carattere(QString::fromLatin1(famiglia));
    carattere.setPointSizeF(punti);
    carattere.setBold(true);
    return carattere;
}

// Sets both the label roles (WindowText, Window) and the button roles (ButtonText, Button), so the
// helper serves both kinds of control. autoFill makes the Window colour actually paint.
void Colora(QWidget* controllo, const QColor& testo, const QColor& sfondo)
{
    QPalette colori = controllo->palette();
    colori.setColor(QPalette::WindowText, testo);
    colori.setColor(QPalette::ButtonText, testo);
    colori.setColor(QPalette::Window, sfondo);
    colori.setColor(QPalette::Button, sfondo);
    controllo->setPalette(colori);
    controllo->setAutoFillBackground(true);
}

// Every button sits on the same row, top 5760 and height 405; only left edge and width vary.
QPushButton* Pulsante(QWidget* padre, const QString& nome, const QString& testo, int sinistra, int larghezza)
{
    using manutenzione::Px;
    auto* pulsante = new QPushButton(testo, padre);
    pulsante->setObjectName(nome);
    pulsante->setFont(Carattere(kMSSansSerif, 9.75));
    // With autoDefault off, a button does not become the Enter default just by taking focus.
    pulsante->setAutoDefault(false);
    Colora(pulsante, Qt::black, Qt::white);
    pulsante->setGeometry(Px(sinistra), Px(5760), Px(larghezza), Px(405));
    return pulsante;
}

} // namespace

frmAvvertenzaAggiornamento::frmAvvertenzaAggiornamento(QWidget* parent)
    : QDialog(parent, manutenzione::kDialogoFisso)
{
    using manutenzione::Px;
    manutenzione::ImpostaFinestra(*this, QStringLiteral("frmAvvertenzaAggiornamento"), QStringLiteral("Informazione sull' Aggiornamento Automatico del Programma"), 10350, 6360);
    setModal(true);

    auto* cornice = new QFrame(this);
    cornice->setFrameShape(QFrame::Box);
    cornice->setGeometry(Px(60), Px(690), Px(10245), Px(4905));
    auto* linea = new QFrame(this);
    linea->setFrameShape(QFrame::HLine);
    // Px(5580)-1 with a 3-pixel height centres the line on Px(5580).
    linea->setGeometry(Px(90), Px(5580) - 1, Px(10230 - 90), 3);

    // The count of 10 matches both kRighe and m_etcLabel.
    for (int i = 0; i < 10; ++i) {
        auto* etichetta = new QLabel(QString::fromUtf8(kRighe[i].testo), this);
        etichetta->setObjectName(QStringLiteral("etcLabel"));
        etichetta->setProperty("index", i);
        etichetta->setWordWrap(true);
        etichetta->setGeometry(Px(i == 8 ? 390 : 375), Px(kRighe[i].alto), Px(9615), Px(kRighe[i].altezza));
        etichetta->setFont(Carattere(kRighe[i].carattere, kRighe[i].punti));
        AdattaAllAltezza(*etichetta);
        // Label 0 is the blue heading on grey; all others are black on white.
        if (i == 0)
            Colora(etichetta, Qt::blue, QColor(224, 224, 224));
        else
            Colora(etichetta, Qt::black, Qt::white);
        // The heading, "Firewall e Antivirus" and the closing line are centred; the rest keep the
        // default alignment.
        if (i == 0 || i == 4 || i == 9)
            etichetta->setAlignment(Qt::AlignCenter);
        m_etcLabel[i] = etichetta;
    }

    m_cmdOK = Pulsante(this, QStringLiteral("cmdOK"), QStringLiteral("Aggiorna &Programma"), 6420, 2445);
    m_cmdAnnulla = Pulsante(this, QStringLiteral("cmdAnnulla"), QStringLiteral("Chiu&di"), 9000, 1095);
    connect(m_cmdOK, &QPushButton::clicked, this, [this] {
        // The flag is set before accept, so the caller can read it once exec returns.
        MainModulo::lAggiorna = true;
        accept();
    });
    // Esc hides the window as "Chiu&di" does (QDialog's own reject).
    connect(m_cmdAnnulla, &QPushButton::clicked, this, &QDialog::reject);
}
