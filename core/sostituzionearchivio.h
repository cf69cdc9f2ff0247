#pragma once

#include "platform/files/bloccouso.h"

#include <QByteArray>
#include <QString>

// The swap of a restored archive into its folder, made so that a program stopped at any point
// loses no archive. In the archives folder (folder table entry 4) the archive `<code>` owns these
// names:
//
//     "<code>"           the archive;
//     "<code>.BAK"       the kept copy: the folder that the last restore replaced;
//     "__<code>"         where a restore rebuilds the archive; nothing else is ever kept there;
//     ".<code>.NUOVO"    the rebuilt folder once whole, marked by its file ".ripristino", waiting
//                        to take the archive's place; after an exchange, the replaced archive on
//                        its way to "<code>.BAK";
//     ".<code>.VECCHIO"  the older kept copy set aside, deleted once the new state is complete;
//     ".<code>.ELIMINA"  a folder being deleted; no step reads it;
//     "<code>.NONVALIDO" an archive that did not open, set aside by a swap that kept the copy.
//
// At every instant the current archive is whole under "<code>" or "<code>.BAK". A swap left half
// done is finished, never undone, by Completa: the archive's open and the next restore call it.
// Swaps and their completion on one data folder are serialised by an exclusive lock on the file
// ".ripristino.uso" of the archives folder, which other workstations see too; and no step is made
// while another workstation has "<code>" in line (they share its BloccoUso; the steps take it
// exclusive). Every `cCodice` is an archive code (1 to 10 characters A-Z and 0-9): the
// callers check it.
namespace sostituzioneArchivio {

// Finishes a swap of archive `cCodice` that a stopped program left half done. True when nothing
// is left half done (also when there was nothing to do); false when another process holds the
// lock or has the archive in line, a step failed or the names are in a state that no swap leaves
// (then nothing is touched); what was done stays done, and the next call goes on from there.
bool Completa(const QString& cCodice);

// What happens to the archive that a swap replaces.
enum class Sostituito {
    Conservato, // it becomes "<code>.BAK"; an older kept copy is deleted once the swap is made
    Scartato,   // it goes aside as "<code>.NONVALIDO" (replacing an older one); the kept copy stays
};

// A restore's hold on one archive, from before its rebuild until its swap is complete, so that no
// other restore rebuilds or swaps it, no backup stages it and no workstation has it in line
// meanwhile. Released with the object.
class Possesso
{
public:
    // Takes, in this order: the exclusive lock on ".<code>.ripristino.uso" of the archives folder
    // (a backup staging the archive holds it shared, see PrendiPerCopia); the completion of a swap
    // left half done; the exclusive use of the archive folder when there is one. Empty when all
    // is held; otherwise why not, for the user (nothing is then held).
    QString Prendi(const QString& cCodice);
    void Rilascia();

    // Puts the whole rebuilt folder "__<code>" in the place of the archive folder, which goes as
    // `sostituito` says. Without an archive folder the rebuilt folder just takes its name and a
    // "<code>.BAK" there stays. Another workstation's swap holding the lock of the archives folder
    // is waited for, a few seconds at most. Empty when made; otherwise why not, for the user (also
    // when the hold was not taken): the folders are then as they were and the rebuilt folder is
    // "__<code>" again.
    QString Sostituisci(Sostituito sostituito = Sostituito::Conservato);

private:
    QString m_codice;
    BloccoUso m_ripristino;
    BloccoUso m_uso;
};

// Takes `blocco` on the restore lock of archive `cCodice` shared, as a backup does while it stages
// the archive. Empty when taken; otherwise why not, for the user.
QString PrendiPerCopia(BloccoUso& blocco, const QString& cCodice);

// The exchange of two names (renameat2 with RENAME_EXCHANGE): true when made. Where the file
// system has none (network shares), the swap renames twice instead. Tests install one that fails
// as such a file system does; nullptr brings back the real one.
using Scambio = bool (*)(const QByteArray& primo, const QByteArray& secondo);
void ImpostaScambio(Scambio scambio);

} // namespace sostituzioneArchivio
