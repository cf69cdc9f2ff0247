#pragma once

// The program around a window for a benchmark, as the tests give it: the benchmark's settings
// and data folder, a program folder with the menu pages the benchmark names, an administrator's
// session, the main window and the tests' shell.
#include "bench/ambiente_bench.h"
#include "core/datiglobali.h"
#include "core/percorsi.h"
#include "framework/finestre.h"
#include "tests/framework/prova_host.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QWidget>

class ProgrammaBench
{
public:
    explicit ProgrammaBench(const QStringList& pagine)
    {
        const QString programma = m_ambiente.cartella.path() + QStringLiteral("/Programma/");
        QDir().mkpath(programma + QStringLiteral("Menu"));
        for (const QString& pagina : pagine)
            QFile::copy(QStringLiteral(PELVORA_SOURCE_DIR "/resources/menu/") + pagina, programma + QStringLiteral("Menu/") + pagina);
        qoSistema::Percorso(0, programma);
        mDittaInLinea::ImpostaDatoGlobale(QStringLiteral("TipoUtente"), 0);
        m_shell.principale = &m_principale;
        shell::ImpostaServiziShell(&m_shell);
        finestre::Carica(&m_principale);
    }
    ~ProgrammaBench() { shell::ImpostaServiziShell(nullptr); }
    ProgrammaBench(const ProgrammaBench&) = delete;
    ProgrammaBench& operator=(const ProgrammaBench&) = delete;

private:
    AmbienteBench m_ambiente;
    QWidget m_principale;
    ShellFinta m_shell;
};
