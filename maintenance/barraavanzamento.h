#pragma once

#include <QProgressBar>

// The progress bar of the support window's transfers. Its value and maximum are byte counts that
// may pass the range of int: they are kept whole here and the bar shows them scaled down to its
// own range. Set them only through ImpostaMassimo() and ImpostaValore().
class BarraAvanzamento : public QProgressBar
{
public:
    explicit BarraAvanzamento(QWidget* parent = nullptr);

    // Range from 0 to `massimo` (a negative one counts as 0), value 0.
    void ImpostaMassimo(qint64 massimo);
    // Held within 0 and Massimo().
    void ImpostaValore(qint64 valore);
    qint64 Massimo() const { return m_massimo; }
    qint64 Valore() const { return m_valore; }

private:
    qint64 m_massimo = 0;
    qint64 m_valore = 0;
    qint64 m_scala = 1; // bytes for each step of the bar
};
