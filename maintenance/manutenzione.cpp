#include "maintenance/manutenzione.h"

#include "maintenance/versioni.h"
#include "shell/mainmodulo.h"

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
