/*
 * Checks the shell service registry. Asking for services before any are set is an error, and
 * pick-list launchers are stored by name, found without regard to case, and removed by
 * AzzeraElenchi.
 */
#include "core/servizishell.h"

#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

TEST(ServiziShell, MissingServicesAreAProgrammingError)
{
    shell::ImpostaServiziShell(nullptr);
    EXPECT_THROW(shell::servizi(), std::logic_error);
}

TEST(ServiziShell, PickListLaunchersAreCalledByNameWithoutRegardToCase)
{
    QLineEdit codice;
    QLineEdit descrizione;
    QWidget* ricevuto = nullptr;
    shell::RegistraElenco(QStringLiteral("ElencoIndirizzi"), [&](QWidget* c, QWidget*) { ricevuto = c; });

    // The launcher gets the code widget as its first argument.
    EXPECT_TRUE(shell::ApriElenco(QStringLiteral("elencoindirizzi"), &codice, &descrizione));
    EXPECT_EQ(ricevuto, &codice);
    EXPECT_FALSE(shell::ApriElenco(QStringLiteral("ElencoChiavi"), &codice, &descrizione));
    shell::AzzeraElenchi();
    EXPECT_FALSE(shell::ApriElenco(QStringLiteral("ElencoIndirizzi"), &codice, &descrizione));
}

} // namespace
