#pragma once

#include <QList>
#include <QString>

#include <optional>

class QRect;
class QWidget;

// Host controls as the task-panel control reaches them: by object name, a control array as a base
// name plus the integer property "index", a frame's caption, a control's tag.
namespace controlli {

// The descendant of `finestra` named `nome` whose property "index" is `indice`, or nullptr.
QWidget* Elemento(const QWidget* finestra, const QString& nome, int indice);

// A frame's caption: a QGroupBox's title, else the widget's window title.
QString Titolo(const QWidget* cornice);
void ImpostaTitolo(QWidget* cornice, const QString& titolo);
// A frame without its border: a flat QGroupBox, a QFrame without a frame shape.
void TogliBordo(QWidget* cornice);
// Twips from the top of a titled card frame to its first row: the title's own line stays clear.
constexpr int kSottoIlTitolo = 270;

// The card frames of a host: "corInput" (input cards), "corScheda" (their internal cards),
// "corStampa" (print cards). The input or print card that a frame index stands for: the index
// itself below 10; from 10 on a sub-frame of card (index div 10) - 1.
int SchedaDellaCornice(int indice);
// The nearest card frame that holds `controllo`, at any depth (group boxes, scroll areas, tab
// pages between them), or nullptr.
QWidget* CorniceDi(const QWidget* controllo);

// The text of a text control: a line edit, a rich or plain multi-line box, a combo box's current
// text, a label. std::nullopt for any other control.
std::optional<QString> Testo(const QWidget* controllo);
// Sets it; false, and nothing changed, for a control that holds no text.
bool ImpostaTesto(QWidget* controllo, const QString& testo);

// `controlli` in the order a reader meets them on their window: top to bottom, and left to right
// along a row (a control whose top lies above the middle of the row's first control belongs to
// its row). The controls of a container (a frame, a group, a page) stay together, at the place of
// their container among its siblings.
QList<QWidget*> OrdineDiLettura(const QList<QWidget*>& controlli);

// Paints on `superficie` (the control, or the part of it that shows its content) the style's focus
// frame of `controllo` around `area`: for a control whose own drawing shows no focus.
void DisegnaFuoco(QWidget& superficie, const QWidget& controllo, const QRect& area);

// The text kept with a control (the property "Tag").
QString Tag(const QWidget* controllo);
void ImpostaTag(QWidget* controllo, const QString& tag);

} // namespace controlli
