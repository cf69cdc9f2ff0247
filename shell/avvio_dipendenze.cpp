// Stand-ins for shell routines that are being built elsewhere; each goes when the real one lands.
#include "shell/avvio_dipendenze.h"

#include "core/percorsi.h"
#include "core/sistema.h"
#include "platform/help/helpviewer.h"
#include "platform/settings/registry.h"
#include "shell/barramenu.h"
#include "shell/frmmain.h"
#include "shell/mainmodulo.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QWidget>

namespace MainModulo {

// A non-empty argument is stored first, so the folder table is always filled from the value in the
// registry.
void LeggiPercorsoArchivi(const QString& cNuovoPercorso)
{
    QORegistry chiave(QStringLiteral("Software/Tavolent/Pelvora"));
    if (!cNuovoPercorso.isEmpty())
        chiave.ScriviValore(QStringLiteral("ArchiviPath"), cNuovoPercorso);
    const QString cPercorso = chiave.Valore(QStringLiteral("ArchiviPath"));
    qoSistema::Percorso(0, CartellaProgramma());
    qoSistema::Percorso(1, CartellaProgramma());
    if (!cPercorso.isEmpty()) {
        for (int n : {2, 11})
            qoSistema::Percorso(n, cPercorso);
        qoSistema::Percorso(3, cPercorso + QStringLiteral("Update/"));
        qoSistema::Percorso(4, cPercorso + QStringLiteral("DIT/"));
        const qsizetype fine = cPercorso.lastIndexOf(QStringLiteral("Pelvora"));
        // The support folder sits next to the "Pelvora" part of the path. For example,
        // "D:/Dati/Pelvora/Archivi/" gives "D:/Dati/Supporto/". Without that part, it is the
        // "Supporto/" folder beside the data folder.
        const QString cSupporto = (fine >= 0 ? cPercorso.left(fine) : QFileInfo(cPercorso + QStringLiteral("..")).absoluteFilePath() + QLatin1Char('/')) + QStringLiteral("Supporto/");
        qoSistema::Percorso(9, cSupporto);
        // The support folder is created only when the data folder exists.
        if (QFileInfo::exists(cPercorso))
            QDir().mkpath(cSupporto);
    }
    // If the catalogue is found in the data folder, nothing more is needed.
    if (!cPercorso.isEmpty() && qoSistema::EsisteFile(cPercorso + QStringLiteral("CatalogoProtocolli.mdb")))
        return;
    if (Agganci().LocalizzaArchivi) {
        Agganci().LocalizzaArchivi(true);
        return;
    }
    // Until the location dialog is there: a plain folder choice; cancelling it ends the program.
    QString cScelta = QFileDialog::getExistingDirectory(nullptr, QStringLiteral("Cartella dei dati"), QDir::homePath(),
                                                         QFileDialog::DontUseNativeDialog);
    // Cancelling the choice, or an exit already under way, ends the program without questions.
    if (cScelta.isEmpty() || lChiusura) {
        ChiudiProgramma(true);
        return;
    }
    qoSistema::AggiungiBarra(cScelta);
    // The call repeats itself: the chosen folder is stored and read again, so the question returns
    // until a folder holding the catalogue is chosen or the dialog is cancelled.
    LeggiPercorsoArchivi(cScelta);
}

void ConfiguraAccount() {}
bool AccessoUtente() { return true; }
void MostraUtente(bool) {}

void ChiudiProgramma(bool)
{
    // Later calls do nothing. The flag is set before the windows close, so their close handlers
    // already see that an exit is under way.
    if (lChiusura)
        return;
    lChiusura = true;
    for (QWidget* finestra : QApplication::topLevelWidgets())
        finestra->close();
    QCoreApplication::exit(0);
}

void EseguiOpzione(const QString& cOpzione, std::uint8_t)
{
    MostraFinestra(QStringLiteral("frm") + cOpzione);
}

long CodiceComando(const QString& cOpzione)
{
    const BarraMenu& menu = frmMain::Istanza()->barMenu();
    // An unknown key gives index -1, which reads as code 0.
    return menu.Codice(menu.Indice(cOpzione));
}

QOHelpViewer& Guida()
{
    static QOHelpViewer guida;
    return guida;
}

} // namespace MainModulo

namespace mDittaInLinea {
void AggiornaBarraStato() {}
} // namespace mDittaInLinea

namespace shell {
void RegistraFinestreArchivi() {}
void RegistraPercorsoArchivi() {}
void RegistraFinestreConfigurazione() {}
} // namespace shell
