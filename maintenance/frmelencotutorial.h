#pragma once

#include "framework/qoexplorerbar.h"

#include <QWidget>

class QTextBrowser;

// The tutorial window of "ElencoTutorial": the page "Tutorial/Tutorial.htm" of the program folder
// on the one card of its task panel, with Chiudi as its only button.
class frmElencoTutorial : public QWidget, public qoExplorerBarEventi
{
public:
    explicit frmElencoTutorial(QWidget* parent = nullptr);

    qoExplorerBar* qoExplorerBar1 = nullptr;
    QTextBrowser* www = nullptr;

    // qoExplorerBarEventi
    void SchedaAzzera(DatiScheda& aDati, QString& cIntestazione) override;
    void SchedaVisualizza(DatiScheda& aDati, std::int32_t& nTipo, std::uint8_t& nScheda) override;
};
