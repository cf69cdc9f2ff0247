/*
 * Keeps the shell's service object and the named pick-list launchers in two function-local
 * statics, which exist on first use whatever the start-up order. ImpostaServiziShell and
 * RegistraElenco fill them; servizi and ApriElenco read them.
 */
#include "core/servizishell.h"

#include <QHash>

#include <stdexcept>

namespace shell {
namespace {

ServiziShell*& inUso()
{
    static ServiziShell* servizi = nullptr;
    return servizi;
}

QHash<QString, LanciatoreElenco>& elenchi()
{
    static QHash<QString, LanciatoreElenco> perNome;
    return perNome;
}

} // namespace

ServiziShell& servizi()
{
    if (!inUso())
        throw std::logic_error("the application shell has not filled in its services");
    return *inUso();
}

void ImpostaServiziShell(ServiziShell* servizi)
{
    inUso() = servizi;
}

void RegistraElenco(const QString& nome, LanciatoreElenco lanciatore)
{
    // Names are case-folded both here and in ApriElenco; registering a name again replaces its
    // launcher.
    elenchi().insert(nome.toCaseFolded(), std::move(lanciatore));
}

bool ApriElenco(const QString& nome, QWidget* objCodice, QWidget* objDescrizione)
{
    const auto lanciatore = elenchi().constFind(nome.toCaseFolded());
    if (lanciatore == elenchi().cend())
        return false;
    // A copy, so that a launcher may register or forget launchers while it runs.
    const LanciatoreElenco chiamata = *lanciatore;
    chiamata(objCodice, objDescrizione);
    return true;
}

void AzzeraElenchi()
{
    elenchi().clear();
}

} // namespace shell
