#pragma once

#include "framework/qoexplorerbar.h"

#include <QWidget>

class QOPrint;
class QTextEdit;

// The numbering-sequence check of the archive in line: OK walks the register entries in order of
// date and number and writes into `rtfInfo` the first entry, every break with the number expected
// and the number the walk goes on from, the last entry and a verdict; the print card runs the same
// walk and sends the report, under a page header, to the print engine as well.
class frmVerificaSequenza : public QWidget, public qoExplorerBarEventi
{
public:
    explicit frmVerificaSequenza(QWidget* parent = nullptr);
    ~frmVerificaSequenza() override;

    // Appends one line (`lACapo` is always true): a heading is upper-cased, dark blue on screen
    // and bold on paper; `bTogliInCorso` first strips " IN CORSO..." from what the box holds.
    // Lets events run afterwards, so the box shows the walk as it proceeds.
    void ScriviRiga(const QString& cTesto, bool lACapo, bool bTitolo, bool bTogliInCorso);
    // Runs the check, printed when `lStampa` is set. A run already going on ignores the request.
    void EseguiVerifica();

    qoExplorerBar* qoExplorerBar1 = nullptr;
    QTextEdit* rtfInfo = nullptr;

    // qoExplorerBarEventi
    void InizializzaInput(DatiScheda& aDati) override;
    void SchedaAzzera(DatiScheda& aDati, QString& cIntestazione) override;
    void SchedaConferma(DatiScheda& aDati, std::int32_t& IDRecord) override;
    void Stampa(std::uint8_t& nScheda) override;

private:
    // Sets up the print job of `objStampa` with its page header.
    void PreparaStampa();
    // The walk over "rsSequenza"; stops when the window closes during it.
    void Percorri();
    // The window is still there and open after events have run.
    bool Attiva() const { return !m_chiusa; }

protected:
    void closeEvent(QCloseEvent* evento) override;

    bool lStampa = false;
    bool m_inCorso = false;
    QOPrint* objStampa = nullptr; // the printed run's job, while it runs
    bool m_chiusa = false;        // a close reached the window: a walk going on stops
};
