/*
 * Keeps whole byte counts and shows them on the int range of QProgressBar, divided by a scale
 * chosen from the maximum.
 */
#include "maintenance/barraavanzamento.h"

#include <algorithm>
#include <limits>

BarraAvanzamento::BarraAvanzamento(QWidget* parent) : QProgressBar(parent)
{
    ImpostaMassimo(100);
}

void BarraAvanzamento::ImpostaMassimo(qint64 massimo)
{
    m_massimo = std::max<qint64>(massimo, 0);
    // The scale is 1 while the maximum fits in int; a maximum of 5,000,000,000 gives scale 3 and a
    // bar range of 1,666,666,666.
    m_scala = m_massimo / std::numeric_limits<int>::max() + 1;
    setRange(0, static_cast<int>(m_massimo / m_scala));
    ImpostaValore(0);
}

void BarraAvanzamento::ImpostaValore(qint64 valore)
{
    m_valore = std::clamp<qint64>(valore, 0, m_massimo);
    setValue(static_cast<int>(m_valore / m_scala));
}
