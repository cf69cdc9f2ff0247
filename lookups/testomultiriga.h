#pragma once

#include <QPlainTextEdit>

// A multi-line text box that takes no more than its maximum of typed or pasted characters. Text set
// by the program is kept whole: a longer value is for the field's own check to refuse.
class TestoMultiriga : public QPlainTextEdit
{
public:
    TestoMultiriga(int nMassimo, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* evento) override;
    void insertFromMimeData(const QMimeData* dati) override;

private:
    // Characters that may still come in place of the selection.
    qsizetype Spazio() const;

    int m_massimo;
};
