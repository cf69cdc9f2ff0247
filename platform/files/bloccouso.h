#pragma once

#include <QString>

// The in-use marker of an archive folder: open-file-description locks on its empty file
// "Protocollo.uso". Every workstation that has the archive in line holds a shared lock; the
// deletion of the archive takes the exclusive one, which no other open of the file can share.
// Locks end with the object (its descriptor is closed). A file system without lock support
// counts as free: the lock is then "taken" without being held. The same locks on another file
// guard other work on shared folders (the swap of a restored archive). A lock that Prendi gives is
// on the file that stands under the name asked for when it returns, even when a folder of the path
// was renamed meanwhile.
class BloccoUso
{
public:
    static inline const QString kNomeFile = QStringLiteral("Protocollo.uso");

    enum class Modo { Condiviso, Esclusivo };

    BloccoUso() = default;
    ~BloccoUso();
    BloccoUso(const BloccoUso&) = delete;
    BloccoUso& operator=(const BloccoUso&) = delete;

    // Takes the lock on the file `nomeFile` of `cartella` (ending in "/"), creating the empty file
    // when missing, without waiting. Releases a lock held before. False when another open holds a
    // lock that conflicts, or the file cannot be opened or created (the folder is missing).
    bool Prendi(const QString& cartella, Modo modo, const QString& nomeFile = kNomeFile);
    void Rilascia();
    bool Preso() const { return m_fd >= 0 || m_senzaSupporto; }
    // Why the last Prendi could not open or create the file (the system's text, as for a folder
    // without write permission); empty after a success and when the refusal was another's lock.
    QString Motivo() const { return m_motivo; }

private:
    int m_fd = -1;
    bool m_senzaSupporto = false;
    QString m_motivo;
};
