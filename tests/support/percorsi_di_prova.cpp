/*
 * Joins a relative path to the source tree or to the built program's folder, and names the
 * template archive, all from folders fixed by macros at build time.
 */
#include "percorsi_di_prova.h"

QString PercorsoSorgenti(const QString& relativo)
{
    return QStringLiteral(PELVORA_SOURCE_DIR "/") + relativo;
}

QString PercorsoProgramma(const QString& relativo)
{
    return QStringLiteral(PELVORA_PROGRAM_DIR "/") + relativo;
}

QString ModelloArchivio()
{
    return QStringLiteral(PELVORA_MODELLO_ARCHIVIO);
}
