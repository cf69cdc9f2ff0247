#include "maintenance/manutenzione.h"

#include "maintenance/frmabout.h"
#include "maintenance/frmavvertenzaaggiornamento.h"
#include "maintenance/frmservizioassistenza.h"
#include "maintenance/frmupgrade.h"
#include "maintenance/informazioni.h"
#include "maintenance/versioni.h"
#include "shell/mainmodulo.h"

#include <QPointer>

namespace manutenzione {
namespace {

std::function<QDateTime()>& orologio()
{
    static std::function<QDateTime()> o;
    return o;
}

} // namespace

void Registra()
{
    MainModulo::TabellaAgganci& agganci = MainModulo::Agganci();
    agganci.VerificaAggiornamento = &qoVersioni::VerificaAggiornamento;
    agganci.ForzaVerifica = &qoVersioni::ForzaVerifica;
    agganci.VerificaLibreriaObsoleta = &qoVersioni::VerificaLibreriaObsoleta;
    agganci.NovitaDaMostrare = &frmUpgrade::DaMostrare;
    // The support window is loaded hidden and asks the server for replies; it shows or closes itself.
    agganci.VerificaRisposteMsg = [] {
        if (!frmServizioAssistenza::RisposteVerificabili())
            return;
        QPointer<frmServizioAssistenza> finestra =
            dynamic_cast<frmServizioAssistenza*>(MainModulo::IstanzaPredefinita(QStringLiteral("frmServizioAssistenza")));
        if (finestra)
            finestra->VerificaRisposteMsg();
    };

    // The windows are owned by the main window (transient parent), as the start-up shows them.
    MainModulo::RegistraFinestra(QStringLiteral("frmAvvertenzaAggiornamento"),
        [] { return new frmAvvertenzaAggiornamento(FinestraPrincipale()); });
    MainModulo::RegistraFinestra(QStringLiteral("frmUpgrade"), [] { return new frmUpgrade(FinestraPrincipale()); });
    MainModulo::RegistraFinestra(QStringLiteral("frmAbout"), [] { return new frmAbout(FinestraPrincipale()); });
    MainModulo::RegistraFinestra(QStringLiteral("frmServizioAssistenza"), [] { return new frmServizioAssistenza; });
}

QDateTime Adesso()
{
    return orologio() ? orologio()() : QDateTime::currentDateTime();
}

void ImpostaOrologio(std::function<QDateTime()> nuovo)
{
    orologio() = std::move(nuovo);
}

} // namespace manutenzione
