/*
 * Reaches host widgets the way the task-panel control addresses them. It finds an array element by
 * name and "index" property, reads and sets text across the usual text widgets, and reads and
 * changes a frame's caption and border. It also finds the card frame around a control, orders
 * controls for reading, keeps a "Tag" property and paints a focus frame. OrdineDiLettura first
 * records, for every parent, the children that lead down to the chosen controls. It then walks
 * that tree from the windows down, and PerRighe orders each set of siblings.
 */
#include "framework/controlli.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSet>
#include <QStyleOptionFocusRect>
#include <QTextEdit>
#include <QVariant>

#include <algorithm>
#include <functional>

namespace controlli {

namespace {

// Widgets of one parent in reading order: rows from the top, each from the left.
QList<QWidget*> PerRighe(QList<QWidget*> fratelli)
{
    // The first sort by top, then by left, lets each row be taken as a run of neighbours in the
    // list.
    std::stable_sort(fratelli.begin(), fratelli.end(), [](const QWidget* a, const QWidget* b) {
        return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
    });
    QList<QWidget*> ordine;
    for (auto inizio = fratelli.begin(); inizio != fratelli.end();) {
        const int mezzo = (*inizio)->y() + (*inizio)->height() / 2;
        // The input is sorted by top, so every widget after the first one below the middle is
        // below it too. For example, a first widget at y=10 with height 20 gives a middle of 20. A
        // widget at y=18 joins its row, and one at y=25 starts the next row.
        const auto fine = std::find_if(std::next(inizio), fratelli.end(), [&](const QWidget* w) { return w->y() > mezzo; });
        QList<QWidget*> riga(inizio, fine);
        // Within a row, only the left edge decides the order; rows that differ slightly in top are
        // not ordered by top.
        std::stable_sort(riga.begin(), riga.end(), [](const QWidget* a, const QWidget* b) { return a->x() < b->x(); });
        ordine += riga;
        inizio = fine;
    }
    return ordine;
}

} // namespace

QWidget* Elemento(const QWidget* finestra, const QString& nome, int indice)
{
    // findChildren searches all depths. The first match in its order is returned, and widgets
    // without an "index" property are passed over.
    const QList<QWidget*> trovati = finestra->findChildren<QWidget*>(nome);
    for (QWidget* trovato : trovati) {
        const QVariant valore = trovato->property("index");
        if (valore.isValid() && valore.toInt() == indice)
            return trovato;
    }
    return nullptr;
}

std::optional<QString> Testo(const QWidget* controllo)
{
    // The casts are tried in order, and the first kind that matches decides which text is read.
    if (const auto* riga = qobject_cast<const QLineEdit*>(controllo))
        return riga->text();
    if (const auto* ricco = qobject_cast<const QTextEdit*>(controllo))
        return ricco->toPlainText();
    if (const auto* semplice = qobject_cast<const QPlainTextEdit*>(controllo))
        return semplice->toPlainText();
    if (const auto* elenco = qobject_cast<const QComboBox*>(controllo))
        return elenco->currentText();
    if (const auto* etichetta = qobject_cast<const QLabel*>(controllo))
        return etichetta->text();
    return std::nullopt;
}

bool ImpostaTesto(QWidget* controllo, const QString& testo)
{
    if (auto* riga = qobject_cast<QLineEdit*>(controllo))
        riga->setText(testo);
    else if (auto* ricco = qobject_cast<QTextEdit*>(controllo))
        ricco->setPlainText(testo);
    else if (auto* semplice = qobject_cast<QPlainTextEdit*>(controllo))
        semplice->setPlainText(testo);
    else if (auto* elenco = qobject_cast<QComboBox*>(controllo))
        elenco->setCurrentText(testo);
    else if (auto* etichetta = qobject_cast<QLabel*>(controllo))
        etichetta->setText(testo);
    else
        return false;
    return true;
}

int SchedaDellaCornice(int indice)
{
    // For example, 3 gives 3, 10 gives 0, 25 gives 1, and 39 gives 2.
    return indice >= 10 ? indice / 10 - 1 : indice;
}

QWidget* CorniceDi(const QWidget* controllo)
{
    // The search starts at the parent, so a card frame is never its own frame. A null control
    // gives nullptr.
    for (QWidget* contenitore = controllo ? controllo->parentWidget() : nullptr; contenitore;
         contenitore = contenitore->parentWidget()) {
        const QString nome = contenitore->objectName();
        if (nome == QLatin1String("corInput") || nome == QLatin1String("corScheda") || nome == QLatin1String("corStampa"))
            return contenitore;
    }
    return nullptr;
}

QString Titolo(const QWidget* cornice)
{
    if (const auto* gruppo = qobject_cast<const QGroupBox*>(cornice))
        return gruppo->title();
    return cornice->windowTitle();
}

void ImpostaTitolo(QWidget* cornice, const QString& titolo)
{
    if (auto* gruppo = qobject_cast<QGroupBox*>(cornice))
        gruppo->setTitle(titolo);
    else
        cornice->setWindowTitle(titolo);
}

void TogliBordo(QWidget* cornice)
{
    // Any other kind of widget is left as it is.
    if (auto* gruppo = qobject_cast<QGroupBox*>(cornice))
        gruppo->setFlat(true);
    else if (auto* riquadro = qobject_cast<QFrame*>(cornice))
        riquadro->setFrameShape(QFrame::NoFrame);
}

QList<QWidget*> OrdineDiLettura(const QList<QWidget*>& controlli)
{
    // The widgets that lead from the windows down to the controls, by parent.
    QHash<const QWidget*, QList<QWidget*>> figli;
    const QSet<const QWidget*> scelti(controlli.cbegin(), controlli.cend());
    for (QWidget* controllo : controlli) {
        // Each control climbs to its window. The climb stops at a widget already recorded, because
        // an earlier control has already added the path above it. Windows are recorded under the
        // key nullptr.
        for (QWidget* w = controllo; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
            QList<QWidget*>& fratelli = figli[w->isWindow() ? nullptr : w->parentWidget()];
            if (fratelli.contains(w))
                break;
            fratelli.append(w);
        }
    }
    QList<QWidget*> ordine;
    // The walk is depth first. A chosen widget is added before its descendants, so the controls
    // inside a container follow the container's place among its siblings. Top-level windows are
    // ordered by PerRighe as well.
    const std::function<void(const QWidget*)> percorri = [&](const QWidget* genitore) {
        for (QWidget* w : PerRighe(figli.value(genitore))) {
            if (scelti.contains(w))
                ordine.append(w);
            percorri(w);
        }
    };
    // The walk starts from the nullptr key, the level under which every window was recorded.
    percorri(nullptr);
    return ordine;
}

QString Tag(const QWidget* controllo)
{
    // A control without the property gives an empty text.
    return controllo->property("Tag").toString();
}

void ImpostaTag(QWidget* controllo, const QString& tag)
{
    controllo->setProperty("Tag", tag);
}

void DisegnaFuoco(QWidget& superficie, const QWidget& controllo, const QRect& area)
{
    QPainter pittore(&superficie);
    QStyleOptionFocusRect fuoco;
    // initFrom takes the control's state and palette, so the frame looks like the style's focus
    // frame for that control. Only the rectangle is replaced.
    fuoco.initFrom(&controllo);
    fuoco.rect = area;
    controllo.style()->drawPrimitive(QStyle::PE_FrameFocusRect, &fuoco, &pittore, &controllo);
}

} // namespace controlli
