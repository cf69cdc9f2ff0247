#pragma once

#include "tests/support/percorsi_di_prova.h"

#include "core/database.h"
#include "core/dichiarazioni.h"
#include "core/percorsi.h"

#include <QDir>
#include <QFile>

// The register archive `sigla` in the archives folder (folder 4) as the structure builder makes it,
// with its relations, folder 5 then naming it. Building the tables and relations is the slow part of
// many fixtures, so the archive is a copy of the one the build made with the builder (whose own
// tests build theirs); an archive already there, or settings that give the archives a key of their
// own, go to the builder.
inline bool StrutturaProtocolloDiProva(const QString& sigla)
{
    const QString cartella = qoSistema::Percorso(4) + sigla + u'/';
    const QString archivio = cartella + QStringLiteral("Protocollo.mdb");
    if (QFile::exists(archivio) || qoGestioneTabelle::PasswordDatabase() != qoGestioneTabelle::kPasswordPredefinita)
        return mStruttureMDB::StrutturaProtocollo(sigla, true);
    if (!QDir().mkpath(cartella) || !QFile::copy(ModelloArchivio(), archivio))
        return false;
    qoSistema::Percorso(5, cartella);
    return true;
}
