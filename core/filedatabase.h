#pragma once

#include <QString>
#include <QtGlobal>

// The files beside a database "<base>.mdb" that the open takes care of: the compaction lock
// "<base>.Flag", the leftover copy "<base>.mdb_" and the copy "<base>.bak" of the file as it was
// before its last compaction. `cBase` is the folder plus the file name without extension.
namespace fileDatabase {

// The clock of the waits below, replaceable for tests. `millisecondi` is elapsed time (never the
// wall clock); `pausa` lets pending window events run for a short while.
class Orologio
{
public:
    virtual ~Orologio() = default;
    virtual qint64 millisecondi() = 0;
    virtual void pausa() = 0;
};

// Installs `orologio` (not owned; nullptr restores the real one).
void ImpostaOrologio(Orologio* orologio);
// The clock in use: the installed one, else the real one.
Orologio& OrologioCorrente();

// While another workstation's lock exists, shows the countdown in the wait window and lets events
// run, for at most 80 seconds of elapsed time; then deletes the lock, but only when it is still the
// one seen at the start (a lock written meanwhile belongs to a compaction that has just begun).
// The lock names the host and process that wrote it: a lock of this host whose process no longer
// runs is deleted at once.
void AttendiSblocco(const QString& cBase, const QString& cNome);

// Deletes a leftover "<base>.mdb_", retrying a few times; gives up when it cannot be deleted, and
// leaves it alone while a lock exists (it is then another workstation's compaction copy).
void RimuoviResiduo(const QString& cBase);

// Due when "<base>.bak" is missing or its last change fell on another day than that of "<base>.mdb".
bool CompattazioneDovuta(const QString& cBase);

// Compacts "<base>.mdb" in place under a lock of its own, after copying it (with its modification
// time) to "<base>.bak". The live file is never removed or renamed: a failure at any step leaves
// the database and the ".bak" as they were. The copy replaces the ".bak" only when it is still the
// whole copy (its size, opens with the key, passes the integrity check). Nothing happens when
// another workstation holds the lock. False when the copy could not be made or kept (the old
// ".bak" stays); a database in use elsewhere, which cannot be compacted, is not a failure.
bool Compatta(const QString& cBase, const QString& cPassword);

} // namespace fileDatabase
