#pragma once

#include <QString>

// A folder for the work files of one operation, "<folder>~lavoro-XXXXXX/" (the X drawn at random):
// made for the object and removed, with all it holds, when the object goes. While the object lives
// it holds a lock on the folder, so that RimuoviAbbandonate tells the folders of operations stopped
// by a kill or a power cut (nobody holds their lock) from those of operations still running in
// another process.
class CartellaDiLavoro
{
public:
    // Makes the folder in `cartella` (ending in "/"). Throws std::system_error, with the system's
    // error, when it cannot be made.
    explicit CartellaDiLavoro(const QString& cartella);
    ~CartellaDiLavoro();
    CartellaDiLavoro(const CartellaDiLavoro&) = delete;
    CartellaDiLavoro& operator=(const CartellaDiLavoro&) = delete;

    // The folder, ending in "/".
    const QString& Percorso() const { return m_percorso; }

    // Removes the work folders of `cartella` (ending in "/") that nobody holds a lock on; where the
    // lock cannot be tested (a file system without locks), those last changed more than a day ago.
    static void RimuoviAbbandonate(const QString& cartella);

private:
    QString m_percorso;
    int m_blocco = -1; // descriptor of the folder, holding its lock
};
