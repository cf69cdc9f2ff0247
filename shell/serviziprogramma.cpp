/*
 * Implements the ServiziShell interface by handing each call to MainModulo, the main window or the
 * twips conversion. It keeps no state of its own, so every result comes straight from those
 * modules.
 */
#include "shell/serviziprogramma.h"

#include "framework/twips.h"
#include "shell/account.h"
#include "shell/comandi.h"
#include "shell/dittainlinea.h"
#include "shell/finestrearchivi.h"
#include "shell/finestreconfigurazione.h"
#include "shell/percorsoarchivi.h"
#include "shell/uscita.h"
#include "shell/frmmain.h"
#include "shell/mainmodulo.h"

#include <QLabel>
#include <QStatusBar>

namespace shell {

void ServiziProgramma::EseguiOpzione(const QString& chiave, std::uint8_t valore)
{
    MainModulo::EseguiOpzione(chiave, valore);
}

// The command code is whatever MainModulo::CodiceComando gives for the key.
long ServiziProgramma::CodiceVoceMenu(const QString& chiave) const { return MainModulo::CodiceComando(chiave); }

void ServiziProgramma::ApriCatalogo() { MainModulo::ApriCatalogo(); }

void ServiziProgramma::ChiudiCatalogo() { MainModulo::ChiudiCatalogo(); }

void ServiziProgramma::LeggiPercorsoArchivi(const QString& nuovoPercorso)
{
    MainModulo::LeggiPercorsoArchivi(nuovoPercorso);
}

QWidget* ServiziProgramma::FinestraPrincipale() const { return frmMain::Caricata(); }

void ServiziProgramma::PannelloAccesso(const QString& testo, bool visibile)
{
    // The panel is looked up by name on each call; when the status bar has no "ACCESSO" panel, the
    // call changes nothing.
    if (QLabel* pannello = frmMain::Istanza()->Pannello(QStringLiteral("ACCESSO"))) {
        pannello->setText(testo);
        pannello->setVisible(visibile);
    }
}

int ServiziProgramma::AltezzaBarraStato() const
{
    // The status bar's height in pixels is turned into twips with the current twips-per-pixel
    // factor.
    return twips::DaPixel(frmMain::Istanza()->statusBar()->height(), twips::PerPixel());
}

QOHelpViewer& ServiziProgramma::Guida() { return MainModulo::Guida(); }

} // namespace shell
