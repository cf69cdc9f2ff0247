#pragma once

// What every register benchmark runs in: the settings file and the data folder (folder 4) in a
// temporary folder, with tables created from their declarations. The settings file is let go at
// the end.
#include "core/dichiarazioni.h"
#include "core/percorsi.h"
#include "platform/settings/registry.h"

#include <QDir>
#include <QTemporaryDir>

struct AmbienteBench
{
    AmbienteBench()
    {
        QORegistry::ImpostaArchivio(cartella.filePath(QStringLiteral("Pelvora.ini")));
        qoSistema::Percorso(4, cartella.path() + QStringLiteral("/DIT/"));
        QDir().mkpath(qoSistema::Percorso(4));
        mStruttureMDB::AttivaCreazioneTabelle();
    }
    ~AmbienteBench() { QORegistry::ImpostaArchivio({}); }
    AmbienteBench(const AmbienteBench&) = delete;
    AmbienteBench& operator=(const AmbienteBench&) = delete;

    QTemporaryDir cartella;
};
