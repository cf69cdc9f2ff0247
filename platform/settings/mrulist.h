#pragma once

#include <QString>
#include <QStringList>

class QORegistry;

// The recently-used archive list of the main window: newest first, no entry twice (entries compare
// without regard to case), at most `MaxVoci` entries. It is loaded from and saved to the values
// "MRU1", "MRU2", ... of a registry key. Entries are numbered from 1.
class QOMruList
{
public:
    int MaxVoci() const { return m_massimo; }
    // Lowering the limit drops the oldest entries; a limit below 1 counts as 1.
    void ImpostaMaxVoci(int massimo);

    int NumeroVoci() const { return static_cast<int>(m_voci.size()); }
    bool VoceValida(int numero) const { return numero >= 1 && numero <= NumeroVoci(); }
    // The entry's text, empty for a number the list does not hold.
    QString Voce(int numero) const;
    // The menu caption of the entry: "&", its number, a blank and the entry as stored (entries
    // already carry "&&" for an "&" to show).
    QString TitoloVoce(int numero) const;

    // Puts the entry first, removing an equal older one. An empty text is ignored.
    void Aggiungi(const QString& voce);

    // Replaces the list by the one stored under the registry key (empty when none is stored).
    void Carica(const QORegistry& chiave);
    // Writes the list under the registry key, clearing values of positions it no longer holds.
    bool Salva(QORegistry& chiave) const;

private:
    QStringList m_voci;
    int m_massimo = 4;
};
