#pragma once

#include "framework/qoexplorerbar.h"

#include <QWidget>

// "Apri Archivio": the archives of the catalogue; selecting one opens it, F8 reopens the last
// archive that was in line. As the archive pick-list (`lElencoRicerca`) a selection only hands
// the row to the calling field.
class frmApri : public QWidget, public qoExplorerBarEventi
{
public:
    explicit frmApri(bool lElencoRicerca = false, QWidget* parent = nullptr);

    void InizializzaForm(QString& cDatabase, std::uint8_t& nInput) override;
    void SchedaVisualizza(DatiScheda& aDati, std::int32_t& nTipo, std::uint8_t& nScheda) override;
    void ElencoSeleziona(bool& lCancelUnload, QString& cEsegueMenu) override;

    // The window's keys, seen before the task panel's: F8 (key code 119) reopens the archive last
    // in line.
    void Form_KeyDown(int nKeyCode);

    qoExplorerBar* qoExplorerBar1 = nullptr;

protected:
    void keyPressEvent(QKeyEvent* evento) override;

private:
    bool m_elencoRicerca;
};
