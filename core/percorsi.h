#pragma once

#include <QString>

// The folder table: a 0-based list of folder paths filled at start and when an archive goes in line
// (0 and 1 the program folder, 2 and 11 the data folder, 3 its update folder, 4 its archives folder,
// 5 the folder of the archive in line, 7 the staging folder, 9 the support folder, 10 the
// attachments folder of the archive in line).
namespace qoSistema {

// Returns the entry as it was before the call and, when `cValore` is not empty, stores it there:
// an entry can be overwritten, never cleared. Reading past the end grows the table up to that
// index with empty entries. A negative index reads as empty; storing there throws std::out_of_range.
QString Percorso(int nIndicePercorso, const QString& cValore = {});

// How many entries the table holds (its last index plus one).
int NumeroPercorsi();

// The table as at start, with no entries.
void AzzeraPercorsi();

} // namespace qoSistema
