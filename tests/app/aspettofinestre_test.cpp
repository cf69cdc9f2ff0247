// Every window of the program as it is drawn, with each of its cards in front: the window within the
// screen with its frame, no text cut off or struck by a box's line, no control outside its
// container, hidden under another or over its frame's title, labels showing data as typed,
// passwords masked, Enter confirming where the last field hands the focus to OK, Tab going through
// an input card's controls in reading order before the panel's commands, Tab leaving every list and
// grid, every Tab stop a control in sight that shows its focus from the moment the window opens,
// every link reached by Tab, showing its focus and run by Enter and Space, and no maximise
// button on a window of fixed size. The check runs on each screen size the
// build registers it for (a large one and 800 x 600).
#include "tools/aspetto/giro.h"

#include "tests/support/fuoco_visibile.h"

#include "framework/controlli.h"
#include "framework/qoexplorerbar.h"
#include "platform/desktop/schermo.h"
#include "platform/dialogs/collegamento.h"
#include "shell/comandi.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTextEdit>
#include <QTest>

#include <memory>
#include <ostream>

inline void PrintTo(const QString& testo, std::ostream* uscita)
{
    *uscita << testo.toStdString();
}

namespace {

const QString kTesto = QStringLiteral("testo tagliato");
const QString kFuori = QStringLiteral("fuori dal contenitore");
const QString kCoperto = QStringLiteral("coperto");
const QString kSulTitolo = QStringLiteral("copre il titolo della cornice");
const QString kMassimizza = QStringLiteral("finestra fissa con il pulsante Ingrandisci");
const QString kBarrato = QStringLiteral("barrato dalla linea di un riquadro");
const QString kPassword = QStringLiteral("password in chiaro");
const QString kInvio = QStringLiteral("Invio non conferma");
const QString kSchermo = QStringLiteral("fuori dallo schermo");
const QString kTab = QStringLiteral("ordine di Tab");
const QString kMarcatori = QStringLiteral("testo non mostrato come scritto");
const QString kGriglia = QStringLiteral("Tab non esce dalla griglia");
const QString kCollegamento = QStringLiteral("collegamento senza tastiera");
const QString kPrimoCampo = QStringLiteral("non si apre nel primo campo");
const QString kSenzaNome = QStringLiteral("campo senza nome nei messaggi");
const QString kFuocoNascosto = QStringLiteral("fuoco non visibile");

// Within this many pixels two rectangles only touch: twips rounded to pixels.
constexpr int kTolleranza = 1;

QString NomeControllo(const QWidget* w)
{
    QString nome = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
    const QVariant indice = w->property("index");
    if (indice.isValid())
        nome += QStringLiteral("(%1)").arg(indice.toInt());
    return nome;
}

struct Difetto
{
    QString controllo;
    QString regola;
    QString dettaglio;
};

// Widgets whose children are their own inner parts, not controls laid out by a window.
bool Composto(const QWidget* w)
{
    return (qobject_cast<const QAbstractScrollArea*>(w) && !qobject_cast<const QScrollArea*>(w))
        || qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w)
        || qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTabBar*>(w);
}

// The browse list, the cards and the waiting notice of a task-panel window lie in one place, the
// one in front raised.
bool Scheda(const QWidget* w)
{
    static const QStringList kCornici = {QStringLiteral("dbgElenco"), QStringLiteral("areaSchede"),
        QStringLiteral("corInput"), QStringLiteral("corScheda"), QStringLiteral("corStampa"),
        QStringLiteral("etcAttendere")};
    return kCornici.contains(w->objectName());
}

// The visible children of `genitore` that the window places, in stacking order (the last on top);
// of a scroll area, the part that shows its content.
QList<QWidget*> Figli(const QWidget* genitore)
{
    const auto* scorrevole = qobject_cast<const QScrollArea*>(genitore);
    QList<QWidget*> figli;
    for (QObject* o : genitore->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (w && !w->isWindow() && w->isVisible()
            && (!w->objectName().startsWith(QLatin1String("qt_")) || (scorrevole && w == scorrevole->viewport())))
            figli << w;
    }
    return figli;
}

QString TestoSenzaAcceleratori(QString testo)
{
    testo.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    testo.remove(u'&');
    return testo.replace(u'\x01', u'&');
}

// Where the style draws the frame's title, in the frame's coordinates.
QRect TitoloCornice(const QGroupBox* cornice)
{
    QStyleOptionGroupBox opzione;
    opzione.initFrom(cornice);
    opzione.text = cornice->title();
    opzione.subControls = QStyle::SC_GroupBoxLabel;
    opzione.lineWidth = 1;
    if (cornice->isFlat())
        opzione.features |= QStyleOptionFrame::Flat;
    return cornice->style()->subControlRect(QStyle::CC_GroupBox, &opzione, QStyle::SC_GroupBoxLabel, cornice);
}

// The text of the control does not fit the room it has; the message says by how much.
QString Tagliato(QWidget* w)
{
    const auto misura = [](int serve, int spazio, const char* verso) {
        return serve > spazio + kTolleranza
            ? QStringLiteral("%1 %2 px, spazio %3 px").arg(QLatin1String(verso)).arg(serve).arg(spazio)
            : QString();
    };
    if (auto* etichetta = qobject_cast<QLabel*>(w)) {
        if (etichetta->text().trimmed().isEmpty())
            return {};
        if (etichetta->wordWrap())
            return misura(etichetta->heightForWidth(etichetta->width()), etichetta->height(), "altezza");
        const QSize serve = etichetta->sizeHint();
        QString esito = misura(serve.width(), etichetta->width(), "larghezza");
        return esito.isEmpty() ? misura(serve.height(), etichetta->height(), "altezza") : esito;
    }
    if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
        const auto* pulsante = static_cast<QAbstractButton*>(w);
        if (pulsante->text().isEmpty())
            return {};
        QStyleOptionButton opzione;
        opzione.initFrom(pulsante);
        const QRect testo = pulsante->style()->subElementRect(
            qobject_cast<QCheckBox*>(w) ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents, &opzione, pulsante);
        const int serve = testo.left() + pulsante->fontMetrics().horizontalAdvance(TestoSenzaAcceleratori(pulsante->text()));
        return misura(serve, pulsante->width(), "larghezza");
    }
    if (auto* pulsante = qobject_cast<QPushButton*>(w)) {
        if (pulsante->text().isEmpty())
            return {};
        QStyleOptionButton opzione;
        opzione.initFrom(pulsante);
        const int spazio = pulsante->style()->subElementRect(QStyle::SE_PushButtonContents, &opzione, pulsante).width();
        int serve = pulsante->fontMetrics().horizontalAdvance(TestoSenzaAcceleratori(pulsante->text()));
        if (!pulsante->icon().isNull())
            serve += pulsante->iconSize().width() + 4;
        return misura(serve, spazio, "larghezza");
    }
    if (auto* cornice = qobject_cast<QGroupBox*>(w)) {
        if (cornice->title().isEmpty())
            return {};
        const int serve = TitoloCornice(cornice).left()
            + cornice->fontMetrics().horizontalAdvance(TestoSenzaAcceleratori(cornice->title()));
        return misura(serve, cornice->width(), "titolo");
    }
    return {};
}

bool Sovrapposti(const QRect& a, const QRect& b)
{
    const QRect comune = a.intersected(b);
    return comune.width() > kTolleranza && comune.height() > kTolleranza;
}

// What a control shows, in its parent's coordinates. The task-panel control spans its host as a
// backdrop: what it shows are its own parts (the panel, the title bar, the buttons).
struct Area
{
    QString nome;
    QRect rettangolo;
    bool scheda;
};
// A label shows its text only: the rest of its rectangle may lie under or over others.
QRect Contenuto(const QWidget* w)
{
    const auto* etichetta = qobject_cast<const QLabel*>(w);
    if (!etichetta || etichetta->text().isEmpty() || etichetta->wordWrap())
        return w->geometry();
    return QStyle::alignedRect(etichetta->layoutDirection(), etichetta->alignment(),
                               etichetta->sizeHint().boundedTo(etichetta->size()), etichetta->geometry());
}

QList<Area> Aree(const QWidget* w)
{
    if (!qobject_cast<const qoExplorerBar*>(w))
        return {{NomeControllo(w), Contenuto(w), Scheda(w)}};
    QList<Area> aree;
    for (const QWidget* parte : Figli(w))
        aree.append({NomeControllo(w) + u'/' + NomeControllo(parte), parte->geometry().translated(w->pos()), Scheda(parte)});
    return aree;
}

// A label shows its text as it stands: the archive's data, whose characters of markup a rich text
// label would read as tags, appear in a rich one only escaped, and a plain one shows no markup
// (neither tags of its own nor escaped data).
QString NonComeScritto(const QLabel* etichetta)
{
    const QString testo = etichetta->text();
    const Qt::TextFormat formato = etichetta->textFormat();
    const bool ricco = formato == Qt::RichText || (formato == Qt::AutoText && Qt::mightBeRichText(testo));
    const QString inizio = aspetto::kDatoConMarcatori.left(8); // long enough to tell, short enough for a cut text
    if (ricco)
        return testo.contains(inizio) ? QStringLiteral("dati letti come markup: ") + testo : QString();
    QString proprio = testo;
    proprio.remove(aspetto::kDatoConMarcatori).remove(inizio);
    if (testo.contains(inizio.toHtmlEscaped()) || Qt::mightBeRichText(proprio))
        return QStringLiteral("markup mostrato come testo: ") + testo;
    return {};
}

// A plain frame, widget or empty label with nothing in it is a drawing (a box under other controls), not a
// control that can be hidden.
bool Disegno(const QWidget* w)
{
    const QMetaObject* tipo = w->metaObject();
    if (const auto* etichetta = qobject_cast<const QLabel*>(w))
        return etichetta->text().isEmpty() && etichetta->pixmap().isNull();
    return (tipo == &QFrame::staticMetaObject || tipo == &QWidget::staticMetaObject) && Figli(w).isEmpty();
}

// A control hidden under a sibling above it.
void Coperture(const QList<QWidget*>& figli, QList<Difetto>& difetti)
{
    for (int i = 0; i < figli.size(); ++i) {
        const QWidget* sotto = figli.at(i);
        if (Disegno(sotto))
            continue;
        for (int j = i + 1; j < figli.size(); ++j) {
            // An internal card is raised over its own input card while its row is entered.
            if (figli.at(j)->objectName() == QLatin1String("corScheda"))
                continue;
            for (const Area& a : Aree(sotto))
                for (const Area& b : Aree(figli.at(j)))
                    if (!(a.scheda && b.scheda) && Sovrapposti(a.rettangolo, b.rettangolo))
                        difetti.append({a.nome, kCoperto, QStringLiteral("da ") + b.nome});
        }
    }
}

// A text that lies across the line of a box drawn under it, and lets it show through: the line
// strikes the text.
void Barrati(const QList<QWidget*>& figli, QList<Difetto>& difetti)
{
    for (int i = 0; i < figli.size(); ++i) {
        const auto* riquadro = qobject_cast<const QFrame*>(figli.at(i));
        if (!riquadro || riquadro->metaObject() != &QFrame::staticMetaObject || !Disegno(riquadro)
            || riquadro->frameShape() == QFrame::NoFrame || riquadro->frameShape() == QFrame::HLine
            || riquadro->frameShape() == QFrame::VLine)
            continue;
        const QRect bordo = riquadro->geometry();
        const int linea = riquadro->frameWidth();
        const QRect interno = bordo.adjusted(linea - kTolleranza, linea - kTolleranza, kTolleranza - linea, kTolleranza - linea);
        for (int j = i + 1; j < figli.size(); ++j) {
            const QWidget* sopra = figli.at(j);
            const auto* pulsante = qobject_cast<const QAbstractButton*>(sopra);
            const auto* etichetta = qobject_cast<const QLabel*>(sopra);
            const bool testo = (pulsante && !qobject_cast<const QPushButton*>(sopra) && !pulsante->text().isEmpty())
                || (etichetta && !etichetta->text().isEmpty());
            const QRect area = Contenuto(sopra);
            if (testo && !sopra->autoFillBackground() && Sovrapposti(area, bordo) && !interno.contains(area))
                difetti.append({NomeControllo(sopra), kBarrato, NomeControllo(riquadro)});
        }
    }
}

// A control drawn over the title of the frame it lies in.
void TitoloCoperto(const QWidget* genitore, const QList<QWidget*>& figli, QList<Difetto>& difetti)
{
    const auto* cornice = qobject_cast<const QGroupBox*>(genitore);
    if (!cornice || cornice->title().isEmpty())
        return;
    const QRect titolo = TitoloCornice(cornice);
    for (const QWidget* w : figli)
        for (const Area& a : Aree(w))
            if (Sovrapposti(a.rettangolo, titolo))
                difetti.append({a.nome, kSulTitolo,
                                QStringLiteral("\"%1\" di %2 fino a y %3 px, controllo da y %4 px")
                                    .arg(cornice->title(), NomeControllo(cornice))
                                    .arg(titolo.bottom()).arg(a.rettangolo.top())});
}

// The faults of one view: every visible control, at every depth below `genitore`. Inside the
// task-panel control only the texts are the window's: its parts are placed by the control.
void Controlla(const QWidget* genitore, QList<Difetto>& difetti, bool posizioni = true)
{
    const QList<QWidget*> figli = Figli(genitore);
    const bool contenutoScorrevole = qobject_cast<const QScrollArea*>(genitore->parentWidget());
    const QRect visibile = genitore->rect().adjusted(-kTolleranza, -kTolleranza, kTolleranza, kTolleranza);
    if (posizioni) {
        Coperture(figli, difetti);
        Barrati(figli, difetti);
        TitoloCoperto(genitore, figli, difetti);
    }
    for (QWidget* w : figli) {
        const QString nome = NomeControllo(w);
        if (const QString taglio = Tagliato(w); !taglio.isEmpty())
            difetti.append({nome, kTesto, taglio});
        if (const auto* etichetta = qobject_cast<const QLabel*>(w))
            if (const QString marcatori = NonComeScritto(etichetta); !marcatori.isEmpty())
                difetti.append({nome, kMarcatori, marcatori});
        if (posizioni && !contenutoScorrevole && !visibile.contains(w->geometry()))
            difetti.append({nome, kFuori,
                            QStringLiteral("%1,%2 %3x%4 in %5 %6x%7")
                                .arg(w->x()).arg(w->y()).arg(w->width()).arg(w->height())
                                .arg(NomeControllo(genitore)).arg(genitore->width()).arg(genitore->height())});
        if (auto* casella = qobject_cast<QLineEdit*>(w)) {
            const bool password = nome.contains(QLatin1String("pwd"), Qt::CaseInsensitive)
                || nome.contains(QLatin1String("password"), Qt::CaseInsensitive);
            if (password && casella->echoMode() == QLineEdit::Normal)
                difetti.append({nome, kPassword, QString()});
        }
        if (!Composto(w))
            Controlla(w, difetti, posizioni && !qobject_cast<const qoExplorerBar*>(w));
    }
}

// The window, with the frame a window manager adds, lies within the screen's available area (a
// maximised window is the window manager's to fit).
void NelloSchermo(const QWidget* finestra, QList<Difetto>& difetti)
{
    const QRect area = finestra->screen()->availableGeometry();
    const QSize conCornice = finestra->size() + (finestra->isMaximized() ? QSize() : schermo::Cornice(*finestra));
    if (!area.contains(finestra->frameGeometry()) || conCornice.width() > area.width()
        || conCornice.height() > area.height())
        difetti.append({NomeControllo(finestra), kSchermo,
                        QStringLiteral("%1,%2 %3x%4 su %5x%6")
                            .arg(finestra->x()).arg(finestra->y()).arg(finestra->width()).arg(finestra->height())
                            .arg(area.width()).arg(area.height())});
}

// A window of fixed size asks the window manager for no maximise button.
void Massimizza(const QWidget* finestra, QList<Difetto>& difetti)
{
    if (finestra->minimumSize() == finestra->maximumSize() && finestra->windowFlags().testFlag(Qt::WindowMaximizeButtonHint))
        difetti.append({NomeControllo(finestra), kMassimizza, QString()});
}

// Presses Enter in each visible field whose Enter hands the focus to OK (and once more on OK when
// the focus went there): OK must have been pressed once the events the keys left waiting have
// run, as the program's event loop runs them (the field presses OK by a posted call), unless a
// field's own check, run as the focus leaves it, refused its value (a message, the focus kept).
// Stops after the first such field, since OK may close the window.
bool ProvaInvio(const aspetto::Vista& vista, aspetto::ProgrammaDiProva& programma, QList<Difetto>& difetti)
{
    auto* barra = vista.radice->findChild<qoExplorerBar*>(QString(), Qt::FindDirectChildrenOnly);
    if (!barra)
        return true;
    QPushButton* ok = barra->ButtonOK();
    for (const auto& dato : barra->aDatis()) {
        QWidget* campo = dato->Controllo();
        if (!campo || dato->FuocoInvio != ok || !campo->isVisible() || !campo->isEnabled())
            continue;
        QApplication::setActiveWindow(vista.radice);
        campo->setFocus();
        QSignalSpy premuto(ok, &QPushButton::clicked);
        const QPointer<QPushButton> pulsante(ok);
        programma.Messaggi();
        QTest::keyClick(campo, Qt::Key_Return);
        QCoreApplication::processEvents();
        const bool rifiutato = !programma.Messaggi().isEmpty() && QApplication::focusWidget() != pulsante;
        if (premuto.isEmpty() && pulsante && QApplication::focusWidget() == pulsante) {
            QTest::keyClick(pulsante, Qt::Key_Return);
            QCoreApplication::processEvents();
        }
        if (premuto.isEmpty() && !rifiutato)
            difetti.append({NomeControllo(campo), kInvio, QString()});
        return false;
    }
    return true;
}

// The child of `antenato` that holds `w` (or is it).
const QWidget* FiglioVerso(const QWidget* antenato, const QWidget* w)
{
    while (w->parentWidget() != antenato)
        w = w->parentWidget();
    return w;
}

// `b` comes before `a` for a reader: above it, or on its row and to its left. The two are compared
// where they part: as the children of their nearest common container that hold them, so that a
// container's controls go together.
bool PrimaDi(const QWidget* b, const QWidget* a)
{
    const QWidget* comune = a->parentWidget();
    while (!comune->isAncestorOf(b))
        comune = comune->parentWidget();
    const QRect ra = FiglioVerso(comune, a)->geometry();
    const QRect rb = FiglioVerso(comune, b)->geometry();
    if (rb.center().y() < ra.top())
        return true;
    if (ra.center().y() < rb.top())
        return false;
    return rb.right() < ra.left();
}

// The control that Tab (or Shift+Tab) reaches from `w` along its window's focus chain.
QWidget* Vicino(QWidget* w, bool avanti)
{
    const QWidget* finestra = w->window();
    for (QWidget* x = avanti ? w->nextInFocusChain() : w->previousInFocusChain(); x && x != w;
         x = avanti ? x->nextInFocusChain() : x->previousInFocusChain()) {
        if (x->window() == finestra && x->isVisibleTo(finestra) && x->isEnabled() && (x->focusPolicy() & Qt::TabFocus)
            && !x->focusProxy())
            return x;
    }
    return nullptr;
}

// On an input card (or its internal card) Tab goes through every control the card lets take the
// focus, once each and in reading order, before it leaves the card for the panel's commands. The
// walk starts where Shift+Tab from the card's focus leaves the card. The keys are pressed; once a
// field's check keeps the focus (an empty required field: it says why), the walk follows the chain
// from there on, as Tab would once the field is filled in.
void OrdineTab(const aspetto::Vista& vista, aspetto::ProgrammaDiProva& programma, QList<Difetto>& difetti)
{
    auto* barra = vista.radice->findChild<qoExplorerBar*>(QString(), Qt::FindDirectChildrenOnly);
    if (!barra || barra->Visualizza() != 2)
        return;
    QList<QWidget*> scheda;
    for (QWidget* w : vista.radice->findChildren<QWidget*>()) {
        if (!barra->isAncestorOf(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)
            && !w->focusProxy() && (!w->parentWidget() || !Composto(w->parentWidget())))
            scheda << w;
    }
    if (scheda.isEmpty())
        return;
    QApplication::setActiveWindow(vista.radice);
    if (!scheda.contains(QApplication::focusWidget()))
        scheda.first()->setFocus();
    programma.Messaggi();
    bool seguiCatena = false;
    // The control the key reaches from `da`, which has the focus until the chain is followed.
    const auto premi = [&](QWidget* da, bool avanti) -> QWidget* {
        if (seguiCatena)
            return Vicino(da, avanti);
        QTest::keyClick(da, avanti ? Qt::Key_Tab : Qt::Key_Backtab, avanti ? Qt::NoModifier : Qt::ShiftModifier);
        QCoreApplication::processEvents();
        if (QApplication::focusWidget() != da)
            return QApplication::focusWidget();
        if (programma.Messaggi().isEmpty())
            return da;
        seguiCatena = true;
        return Vicino(da, avanti);
    };
    QWidget* primo = QApplication::focusWidget();
    for (int passi = 0; passi < scheda.size(); ++passi) {
        QWidget* precedente = premi(primo, false);
        if (!scheda.contains(precedente) || precedente == primo)
            break;
        primo = precedente;
    }
    if (!seguiCatena)
        primo->setFocus(Qt::TabFocusReason);
    QList<QWidget*> visitati;
    QWidget* w = primo;
    while (scheda.contains(w)) {
        if (visitati.contains(w)) {
            difetti.append({NomeControllo(w), kTab, QStringLiteral("raggiunto due volte")});
            break;
        }
        if (!visitati.isEmpty() && PrimaDi(w, visitati.last()))
            difetti.append({NomeControllo(w), kTab, QStringLiteral("dopo ") + NomeControllo(visitati.last())});
        visitati << w;
        QWidget* seguente = premi(w, true);
        if (seguente == w) {
            difetti.append({NomeControllo(w), kTab, QStringLiteral("Tab non ne esce")});
            break;
        }
        w = seguente;
    }
    for (const QWidget* saltato : std::as_const(scheda))
        if (!visitati.contains(saltato))
            difetti.append({NomeControllo(saltato), kTab,
                            QStringLiteral("saltato: Tab lascia la scheda per ") + (w ? NomeControllo(w) : QString())});
}

// Tab and Shift+Tab leave every list and grid of the view for the control beside it, its current
// cell kept: inside it the arrows move.
void TabEsceDalleGriglie(const aspetto::Vista& vista, QList<Difetto>& difetti)
{
    QList<QPointer<QAbstractItemView>> griglie;
    for (QAbstractItemView* griglia : vista.radice->findChildren<QAbstractItemView*>())
        if (griglia->isVisible() && griglia->isEnabled() && (griglia->focusPolicy() & Qt::TabFocus)
            && !griglia->focusProxy())
            griglie << griglia;
    if (griglie.isEmpty())
        return;
    QApplication::setActiveWindow(vista.radice);
    for (const QPointer<QAbstractItemView>& griglia : std::as_const(griglie)) {
        for (const bool avanti : {true, false}) {
            if (!griglia || !griglia->isVisible())
                break;
            griglia->setFocus(Qt::OtherFocusReason);
            if (QApplication::focusWidget() != griglia) {
                difetti.append({NomeControllo(griglia), kGriglia, QStringLiteral("non prende il fuoco")});
                break;
            }
            const QModelIndex cella = griglia->currentIndex();
            QTest::keyClick(griglia, avanti ? Qt::Key_Tab : Qt::Key_Backtab, avanti ? Qt::NoModifier : Qt::ShiftModifier);
            QCoreApplication::processEvents();
            if (griglia && (QApplication::focusWidget() == griglia || griglia->currentIndex() != cella))
                difetti.append({NomeControllo(griglia), kGriglia, avanti ? QStringLiteral("Tab") : QStringLiteral("Maiusc+Tab")});
        }
    }
}

// A label that the mouse clicks: a hand pointer over a text, or a link in a rich text.
bool EtichettaCliccabile(const QLabel* etichetta)
{
    const bool mano = etichetta->testAttribute(Qt::WA_SetCursor) && etichetta->cursor().shape() == Qt::PointingHandCursor;
    const bool ricco = etichetta->textFormat() == Qt::RichText
        || (etichetta->textFormat() == Qt::AutoText && Qt::mightBeRichText(etichetta->text()));
    return !etichetta->text().isEmpty() && (mano || (ricco && etichetta->text().contains(QLatin1String("<a "))));
}

// Every label of the view that the mouse clicks is a link of the keyboard as well: Tab reaches it
// from the control before it, it shows that it has the focus, and Enter and Space run it (the key
// is taken by the link itself; its command is held back, as the check runs no command).
void CollegamentiDaTastiera(const aspetto::Vista& vista, aspetto::ProgrammaDiProva& programma, QList<Difetto>& difetti)
{
    // The labels the user sees: a card behind the one in front hides its own.
    const auto inVista = [&](const QLabel* etichetta) {
        return etichetta->isVisible()
            && vista.radice->childAt(etichetta->mapTo(vista.radice, etichetta->rect().center())) == etichetta;
    };
    QList<QPointer<dialoghi::Collegamento>> collegamenti;
    for (QLabel* etichetta : vista.radice->findChildren<QLabel*>()) {
        if (!inVista(etichetta))
            continue;
        if (auto* collegamento = qobject_cast<dialoghi::Collegamento*>(etichetta)) {
            if (collegamento->isEnabled())
                collegamenti << collegamento;
        } else if (EtichettaCliccabile(etichetta)) {
            difetti.append({NomeControllo(etichetta), kCollegamento, QStringLiteral("solo il mouse la esegue")});
        }
    }
    if (collegamenti.isEmpty())
        return;
    QApplication::setActiveWindow(vista.radice);
    programma.Messaggi();
    for (const QPointer<dialoghi::Collegamento>& collegamento : std::as_const(collegamenti)) {
        if (!collegamento || !collegamento->isVisible())
            continue;
        const QString nome = NomeControllo(collegamento);
        if (!(collegamento->focusPolicy() & Qt::TabFocus)) {
            difetti.append({nome, kCollegamento, QStringLiteral("Tab non lo raggiunge")});
            continue;
        }
        // Tab from the control before it; a check that keeps the focus in that control (an empty
        // required field says why) is the field's business.
        if (QWidget* prima = Vicino(collegamento, false); prima && prima != collegamento) {
            prima->setFocus(Qt::TabFocusReason);
            QTest::keyClick(prima, Qt::Key_Tab);
            QCoreApplication::processEvents();
            const bool trattenuto = QApplication::focusWidget() == prima && !programma.Messaggi().isEmpty();
            if (!collegamento)
                continue;
            if (QApplication::focusWidget() != collegamento && !trattenuto)
                difetti.append({nome, kCollegamento,
                                QStringLiteral("Tab da %1 non lo raggiunge").arg(NomeControllo(prima))});
        }
        collegamento->clearFocus();
        const QImage senzaFuoco = collegamento->grab().toImage();
        collegamento->setFocus(Qt::TabFocusReason);
        if (!collegamento->hasFocus()) {
            difetti.append({nome, kCollegamento, QStringLiteral("non prende il fuoco")});
            continue;
        }
        if (collegamento->grab().toImage() == senzaFuoco)
            difetti.append({nome, kCollegamento, QStringLiteral("non mostra di avere il fuoco")});
        const QSignalBlocker fermo(collegamento.data());
        for (const Qt::Key tasto : {Qt::Key_Return, Qt::Key_Space}) {
            QKeyEvent premuto(QEvent::KeyPress, tasto, Qt::NoModifier);
            premuto.ignore();
            QApplication::sendEvent(collegamento, &premuto);
            if (!collegamento)
                break;
            if (!premuto.isAccepted() || !collegamento->hasFocus())
                difetti.append({nome, kCollegamento,
                                tasto == Qt::Key_Return ? QStringLiteral("Invio non lo esegue") : QStringLiteral("Spazio non lo esegue")});
        }
    }
    programma.Messaggi();
}

// A control that takes what the user types, ticks or picks.
bool Campo(const QWidget* w)
{
    const auto* testo = qobject_cast<const QTextEdit*>(w);
    const auto* semplice = qobject_cast<const QPlainTextEdit*>(w);
    return qobject_cast<const QLineEdit*>(w) || (testo && !testo->isReadOnly())
        || (semplice && !semplice->isReadOnly()) || qobject_cast<const QComboBox*>(w)
        || qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QAbstractItemView*>(w)
        || qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w);
}

// A page shown to be read (and scrolled) before anything is filled in.
bool Pagina(const QWidget* w)
{
    const auto* testo = qobject_cast<const QTextEdit*>(w);
    const auto* semplice = qobject_cast<const QPlainTextEdit*>(w);
    return (testo && testo->isReadOnly()) || (semplice && semplice->isReadOnly());
}

// The view, once the window has the keyboard, has it in its first field in reading order (or in a
// page to read that lies before it), or in the field a card names as its own to start from; with
// no field, somewhere in the window (the window itself when no control takes the focus). The task
// panel's own commands are not the window's fields.
void FuocoNelPrimoCampo(const aspetto::Vista& vista, QList<Difetto>& difetti)
{
    if (!QTest::qWaitForWindowActive(vista.radice, 1000)) {
        QApplication::setActiveWindow(vista.radice);
        QCoreApplication::processEvents();
    }
    auto* barra = vista.radice->findChild<qoExplorerBar*>(QString(), Qt::FindDirectChildrenOnly);
    QList<QWidget*> campi;
    QWidget* proprio = nullptr;
    bool prendeFuoco = false;
    for (QWidget* w : vista.radice->findChildren<QWidget*>()) {
        if (!w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus) || w->focusProxy())
            continue;
        prendeFuoco = true;
        if (Campo(w) && (!barra || !barra->isAncestorOf(w)) && (!w->parentWidget() || !Composto(w->parentWidget()))) {
            campi << w;
            if (barra && controlli::Tag(w) == QLatin1String("*"))
                proprio = w;
        }
    }
    QWidget* fuoco = QApplication::focusWidget();
    if (fuoco ? fuoco->window() != vista.radice : prendeFuoco || QApplication::activeWindow() != vista.radice) {
        difetti.append({NomeControllo(vista.radice), kPrimoCampo,
                        fuoco ? QStringLiteral("fuoco in ") + NomeControllo(fuoco->window()) : QStringLiteral("nessun fuoco")});
        return;
    }
    if (campi.isEmpty())
        return;
    // A required field left empty by an earlier view's keys keeps the focus when the card changes:
    // that is its own check at work, not where the card opens.
    if (barra)
        for (const auto& dato : barra->aDatis())
            if (dato->Controllo() == fuoco && dato->Obbligatorio && controlli::Testo(fuoco).value_or(QString()).isEmpty())
                return;
    if (Pagina(fuoco))
        campi << fuoco;
    const QWidget* primo = proprio ? proprio : controlli::OrdineDiLettura(campi).constFirst();
    if (primo != fuoco && !primo->isAncestorOf(fuoco))
        difetti.append({NomeControllo(fuoco), kPrimoCampo, QStringLiteral("primo campo ") + NomeControllo(primo)});
}

// Where `w` lies in the window's picture `immagine`; empty when no part of it is in the window.
QRect InFinestra(const QWidget* w, const QImage& immagine)
{
    return QRect(w->mapTo(w->window(), QPoint()), w->size()).intersected(immagine.rect());
}

// The window's picture, the text cursor of the box with the focus left out: it blinks, and half
// the time it is not there to show where the focus is.
QImage SenzaCursore(QWidget* finestra)
{
    auto* semplice = qobject_cast<QPlainTextEdit*>(QApplication::focusWidget());
    auto* ricco = qobject_cast<QTextEdit*>(QApplication::focusWidget());
    const int larghezza = semplice ? semplice->cursorWidth() : ricco ? ricco->cursorWidth() : 0;
    if (semplice)
        semplice->setCursorWidth(0);
    if (ricco)
        ricco->setCursorWidth(0);
    const QImage immagine = finestra->grab().toImage();
    if (semplice)
        semplice->setCursorWidth(larghezza);
    if (ricco)
        ricco->setCursorWidth(larghezza);
    return immagine;
}

// Some part of `w` is seen: not all of it lies outside its containers or under other controls.
bool InVista(const QWidget* w)
{
    if (!w->visibleRegion().isEmpty())
        return true;
    for (const QWidget* parte : w->findChildren<QWidget*>())
        if (parte->isVisible() && !parte->visibleRegion().isEmpty())
            return true;
    return false;
}

// Tab goes round the window from the focus the view opens with, and every stop is a control the
// user sees that shows it has the focus: the window's picture of it, as the user sees it (under
// what lies over it, within its container), changes clearly as the focus arrives, by more than a
// text cursor. The first stop is drawn
// as the window opened it, before any key; its picture without the focus is taken as the round
// comes back to it. Past a control that takes Tab itself the round goes on along the focus chain;
// a field's check that keeps the focus (it says why) ends it.
void FuocoVisibile(const aspetto::Vista& vista, aspetto::ProgrammaDiProva& programma, QList<Difetto>& difetti)
{
    constexpr int kMassimoFermate = 200;
    QPointer<QWidget> w = QApplication::focusWidget();
    // A window that keeps the focus itself has no stop to go round: any key, Tab too, may close it.
    if (!w || w == vista.radice || w->window() != vista.radice)
        return;
    QApplication::setActiveWindow(vista.radice);
    programma.Messaggi();
    QImage prima = SenzaCursore(vista.radice);
    const QPointer<QWidget> primo = w;
    const QImage primoConFuoco = prima;
    const auto controlla = [&](const QWidget* fermata, const QImage& senzaFuoco, const QImage& conFuoco) {
        const QRect area = InFinestra(fermata, conFuoco);
        if (area.isEmpty() || !InVista(fermata))
            difetti.append({NomeControllo(fermata), kFuocoNascosto, QStringLiteral("Tab si ferma fuori vista")});
        else if (const int segnati = PixelCambiati(senzaFuoco.copy(area), conFuoco.copy(area)); segnati < kPixelFuoco)
            difetti.append({NomeControllo(fermata), kFuocoNascosto,
                            QStringLiteral("non mostra di avere il fuoco (%1 pixel cambiati nettamente)").arg(segnati)});
    };
    QList<const QWidget*> visitati;
    while (w && w->window() == vista.radice && !visitati.contains(w.data()) && visitati.size() < kMassimoFermate) {
        visitati << w.data();
        QTest::keyClick(w, Qt::Key_Tab);
        QCoreApplication::processEvents();
        QWidget* seguente = QApplication::focusWidget();
        if (w && seguente == w) {
            programma.Messaggi();
            seguente = Vicino(w, true);
            if (seguente)
                seguente->setFocus(Qt::TabFocusReason);
        }
        // A field's check that keeps the focus ends the round: no key gets past it.
        if (!seguente || QApplication::focusWidget() != seguente)
            break;
        const QImage adesso = SenzaCursore(vista.radice);
        if (seguente == primo)
            controlla(primo, prima, primoConFuoco);
        else if (!visitati.contains(seguente))
            controlla(seguente, prima, adesso);
        prima = adesso;
        w = seguente;
    }
    programma.Messaggi();
}

// Every field of a card that its own check can refuse (a required one, a number, a date, a code,
// one whose code is looked up) has the name its messages give it.
void CampiConNome(const aspetto::Vista& vista, QList<Difetto>& difetti)
{
    auto* barra = vista.radice->findChild<qoExplorerBar*>(QString(), Qt::FindDirectChildrenOnly);
    if (!barra)
        return;
    for (const auto& dato : barra->aDatis()) {
        QWidget* campo = dato ? dato->Controllo() : nullptr;
        if (!campo || !campo->isVisible() || qobject_cast<QCheckBox*>(campo) || !dato->Descrizione.trimmed().isEmpty())
            continue;
        if (dato->Obbligatorio || dato->Tipo != DatoScheda::kTesto || !dato->ParametriDecodifica().isEmpty())
            difetti.append({NomeControllo(campo), kSenzaNome, QString()});
    }
}

class AspettoFinestre : public ::testing::TestWithParam<QString>
{
protected:
    static void SetUpTestSuite()
    {
        s_programma = std::make_unique<aspetto::ProgrammaDiProva>(QStringLiteral(PELVORA_PROGRAM_DIR "/"));
    }
    static void TearDownTestSuite() { s_programma.reset(); }

    // Reports the faults of one view.
    static void Segnala(const aspetto::Vista& vista, const QList<Difetto>& difetti)
    {
        for (const Difetto& d : difetti) {
            ADD_FAILURE() << vista.finestra.toStdString() << " / "
                          << (vista.scheda.isEmpty() ? std::string("(finestra)") : vista.scheda.toStdString())
                          << " / " << d.controllo.toStdString() << ": " << d.regola.toStdString()
                          << (d.dettaglio.isEmpty() ? std::string() : " (" + d.dettaglio.toStdString() + ")");
        }
    }

    static inline std::unique_ptr<aspetto::ProgrammaDiProva> s_programma;
};

TEST_P(AspettoFinestre, OgniSchedaMostraTestiInteriControlliVisibiliPasswordMascherateEInvioCheConferma)
{
    const QString nome = GetParam();
    bool conInvio = false;
    ASSERT_TRUE(aspetto::PercorriFinestra(nome, [&](const aspetto::Vista& vista) {
        QList<Difetto> difetti;
        if (nome != QLatin1String("frmMain"))
            FuocoNelPrimoCampo(vista, difetti);
        FuocoVisibile(vista, *s_programma, difetti);
        NelloSchermo(vista.radice, difetti);
        Massimizza(vista.radice, difetti);
        Controlla(vista.radice, difetti);
        OrdineTab(vista, *s_programma, difetti);
        TabEsceDalleGriglie(vista, difetti);
        CollegamentiDaTastiera(vista, *s_programma, difetti);
        CampiConNome(vista, difetti);
        Segnala(vista, difetti);
        if (auto* barra = vista.radice->findChild<qoExplorerBar*>(QString(), Qt::FindDirectChildrenOnly))
            for (const auto& dato : barra->aDatis())
                conInvio = conInvio || (dato->FuocoInvio && dato->FuocoInvio == barra->ButtonOK());
        return true;
    })) << nome.toStdString();
    if (conInvio)
        aspetto::PercorriFinestra(nome, [&](const aspetto::Vista& vista) {
            QList<Difetto> difetti;
            const bool avanti = ProvaInvio(vista, *s_programma, difetti);
            Segnala(vista, difetti);
            return avanti;
        });
    s_programma->Messaggi();
}

std::vector<QString> Finestre()
{
    aspetto::RegistraFinestre();
    const QStringList nomi = aspetto::FinestreDaPercorrere();
    return {nomi.begin(), nomi.end()};
}

INSTANTIATE_TEST_SUITE_P(Programma, AspettoFinestre, ::testing::ValuesIn(Finestre()),
                         [](const ::testing::TestParamInfo<QString>& parametro) { return parametro.param.toStdString(); });

} // namespace
