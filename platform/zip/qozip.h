#pragma once

#include "platform/zip/zip_handle.h"

#include <QString>
#include <QStringList>

#include <vector>

// Zip extraction for the program's packed archives (page archive, demonstration package, support
// replies, backup packages). Set the archive and the options, call Apri, optionally choose
// entries with Seleziona, then Estrai.
//
// Every entry name is checked before anything is written: absolute names, "..", backslashes,
// links and names that would pass through an existing link or file are refused, and no entry is
// ever written outside CartellaDestinazione. An entry larger than DimensioneMassimaVoce, or
// whose data run longer than the size it declares, is refused too. Refused entries do not stop
// the others; they are listed in Errori() and make Estrai give false. Without folders, entries
// that would land on one file are refused after the first of them.
//
// Before writing, Estrai adds up the sizes the chosen entries declare: above
// DimensioneMassimaTotale, or above the free space of the target, nothing is written.
class QOZip
{
public:
    QOZip();
    ~QOZip();
    QOZip(const QOZip&) = delete;
    QOZip& operator=(const QOZip&) = delete;

    QString Archivio;              // path of the zip file that Apri reads
    QString CartellaDestinazione;  // folder Estrai writes into; created when missing
    bool OpzioneCartelle = false;  // true: entries keep their folders; false: every file lands flat in the target
    bool OpzioneEstrazione = false; // true: existing files are overwritten; false: they are left as they are
    // true: a file stored by a Unix system gets the permission bits stored with it, within 0755
    // (execute bits kept, set-id and sticky bits and write access for others never); false: files
    // get the default permissions.
    bool OpzionePermessi = false;
    qint64 DimensioneMassimaVoce = qint64(4) << 30; // largest entry Estrai writes, in bytes
    qint64 DimensioneMassimaTotale = qint64(16) << 30; // most Estrai writes in all, in bytes

    // Opens Archivio. False when it cannot be read as a zip archive (Errori() says why).
    bool Apri();
    // Entries of the open archive, numbered 1 to NumeroVoci(); 0 when none is open.
    int NumeroVoci() const;
    // Name of entry n as stored (folders separated by "/"); empty outside 1..NumeroVoci().
    QString NomeVoce(int n) const;
    // Comment stored with entry n, and the archive's own comment.
    QString CommentoVoce(int n) const;
    QString Commento() const;
    // Marks entry n for extraction or not. Once any entry has been marked, Estrai writes only
    // the marked ones; before that it writes every entry.
    void Seleziona(int n, bool selezionata);
    // Writes the chosen entries into CartellaDestinazione, each with its stored modification
    // time. True when every chosen entry was written (or deliberately left because it exists and
    // OpzioneEstrazione is false).
    bool Estrai();

    // Problems met by the last Apri or Estrai, one line each, naming the entry.
    QStringList Errori() const { return m_errori; }

private:
    // Refuses the extraction (in Errori) when the declared sizes pass the bounds.
    bool entroILimiti();
    bool estraiVoce(zip_uint64_t index, const QString& nome);
    bool scriviFile(zip_uint64_t index, const QString& nome, const QString& percorso);

    platform::ZipArchive m_archivio;
    std::vector<bool> m_selezionate;
    bool m_selezioneFatta = false;
    QStringList m_errori;
};
