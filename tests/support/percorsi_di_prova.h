#pragma once

#include <QString>

// Where the tests find the project's files and what the build made. Only one file of the tests
// knows these folders, so that no other depends on where the clone lies (a compiler cache then
// reuses the test files compiled in any other clone).

// `relativo` inside the source tree ("resources/menu/"); the tree itself, with a final slash, when empty.
QString PercorsoSorgenti(const QString& relativo = {});
// `relativo` inside the folder of the built program (pages, help, data); the folder, with a final
// slash, when empty.
QString PercorsoProgramma(const QString& relativo = {});
// The register archive that the fixtures copy instead of building their own.
QString ModelloArchivio();
