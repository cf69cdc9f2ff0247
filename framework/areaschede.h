#pragma once

#include <QList>
#include <QScrollArea>
#include <QSize>

// The card area of a task-panel window smaller than its cards need (a window designed for a larger
// screen, fitted to a small one): the cards move into this area, all of them over its whole
// content, which keeps the room their controls need and scrolls to the control that has the focus.
// The window's commands stay where they are, in sight.
class AreaSchede : public QScrollArea
{
public:
    explicit AreaSchede(QWidget* finestra);

    // The room, in pixels, the controls of `cornici` take from each frame's top-left corner.
    static QSize Ingombro(const QList<QWidget*>& cornici);

    // Whether cards whose controls take `ingombro` need scrolling in an area of `area` pixels.
    static bool Serve(const QSize& ingombro, const QSize& area);

    // Takes `cornice` into the area, keeping whether it is on show.
    void Accogli(QWidget* cornice);

    // The content never gets smaller than `ingombro` and a margin: beyond the area it scrolls.
    void ImpostaIngombro(const QSize& ingombro);
};
