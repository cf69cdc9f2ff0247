#pragma once

// The program around a window for a benchmark, as the tests give it: a private settings file, a
// program folder with the menu pages the benchmark names, the archives' folder, table creation,
// an administrator's session, the main window and the tests' shell.
#include "core/datiglobali.h"
#include "core/dichiarazioni.h"
#include "core/percorsi.h"
#include "framework/finestre.h"
#include "platform/settings/registry.h"
#include "tests/framework/prova_host.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

class ProgrammaBench
{
public:
    explicit ProgrammaBench(const QStringList& pagine)
    {
        QORegistry::ImpostaArchivio(m_cartella.filePath(QStringLiteral("Pelvora.ini")));
        const QString programma = m_cartella.path() + QStringLiteral("/Programma/");
        QDir().mkpath(programma + QStringLiteral("Menu"));
        for (const QString& pagina : pagine)
            QFile::copy(QStringLiteral(PELVORA_SOURCE_DIR "/resources/menu/") + pagina, programma + QStringLiteral("Menu/") + pagina);
        qoSistema::Percorso(0, programma);
        qoSistema::Percorso(4, m_cartella.path() + QStringLiteral("/DIT/"));
        QDir().mkpath(qoSistema::Percorso(4));
        mStruttureMDB::AttivaCreazioneTabelle();
        mDittaInLinea::ImpostaDatoGlobale(QStringLiteral("TipoUtente"), 0);
        m_shell.principale = &m_principale;
        shell::ImpostaServiziShell(&m_shell);
        finestre::Carica(&m_principale);
    }
    ~ProgrammaBench()
    {
        shell::ImpostaServiziShell(nullptr);
        QORegistry::ImpostaArchivio({});
    }
    ProgrammaBench(const ProgrammaBench&) = delete;
    ProgrammaBench& operator=(const ProgrammaBench&) = delete;

private:
    QTemporaryDir m_cartella;
    QWidget m_principale;
    ShellFinta m_shell;
};
