#pragma once

// The maintenance windows over the shell of the tests: the folder registered, a main window, links
// recorded instead of opened.
#include "tests/shell/prova_shell.h"

#include "maintenance/manutenzione.h"
#include "platform/desktop/opener.h"

#include <QUrl>

class ProvaInformazioni : public ProvaShell
{
protected:
    void SetUp() override
    {
        ProvaShell::SetUp();
        manutenzione::Registra();
        apertura::ImpostaLanciatore([this](const QUrl& indirizzo) {
            m_aperti << indirizzo.toString();
            return true;
        });
    }

    void TearDown() override
    {
        apertura::ImpostaLanciatore({});
        MainModulo::Agganci() = {};
        ProvaShell::TearDown();
    }

    void Imposta(const QString& nome, const QString& valore)
    {
        QORegistry(QStringLiteral("Software/Tavolent/Pelvora")).ScriviValore(nome, valore);
    }

    QStringList m_aperti;
};
