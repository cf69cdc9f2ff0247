#pragma once

// The program around the main window for the tests: private settings and program folder (with
// the built page archive), a private temporary folder, and a shell that records the commands it
// is asked to run. The shared state is put back afterwards.
#include "tests/framework/prova_host.h"
#include "tests/support/percorsi_di_prova.h"

#include "framework/finestre.h"
#include "platform/settings/registry.h"
#include "shell/comandi.h"
#include "shell/dittainlinea.h"
#include "shell/frmmain.h"
#include "shell/mainmodulo.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

class ProvaShell : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QORegistry::ImpostaArchivio(m_cartella.filePath(QStringLiteral("Pelvora.ini")));
        m_programma = m_cartella.path() + QStringLiteral("/programma/");
        QDir().mkpath(m_programma);
        QFile::copy(PercorsoProgramma(QStringLiteral("Pelvora.dll")), m_programma + QStringLiteral("Pelvora.dll"));
        MainModulo::ImpostaCartellaProgramma(m_programma);
        shell::ImpostaServiziShell(&m_shell);
    }

    void TearDown() override
    {
        if (MainModulo::lChiusura)
            RiprendiCicloEventi();
        MainModulo::lChiusura = false;
        delete m_main;
        // The main window that the program made on its own when a test asked for it without loading one.
        delete frmMain::Caricata();
        // The program's help viewer, with its window and folder, is made afresh at its next use.
        delete &MainModulo::Guida();
        shell::ImpostaServiziShell(nullptr);
        shell::AzzeraElenchi();
        MainModulo::AzzeraFinestre();
        MainModulo::lSviluppo = false;
        mDittaInLinea::Codice.clear();
        finestre::Azzera();
        finestre::ImpostaAccountInUso({});
        qoGestioneAccessoMenu::ImpostaFonteDiritti({});
        MainModulo::ImpostaCartellaProgramma({});
        QORegistry::ImpostaArchivio({});
    }

    // The program's exit ends the application's event loop; with none running, as here, it leaves
    // every later loop (a modal window's too) ending at once. Running the loop once takes it back.
    static void RiprendiCicloEventi()
    {
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }

    frmMain& Carica()
    {
        m_main = new frmMain;
        m_shell.principale = m_main;
        return *m_main;
    }

    QStringList Comandi() const
    {
        QStringList chiavi;
        for (const auto& comando : m_shell.comandi)
            chiavi << comando.first;
        return chiavi;
    }

    QTemporaryDir m_cartella;
    QString m_programma;
    ShellFinta m_shell;
    QPointer<frmMain> m_main;
};
