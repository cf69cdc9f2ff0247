#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The program's registry: string values under key paths such as "Software\Tavolent\Pelvora" and
// its per-user subkeys ("Software\Tavolent\Pelvora\00042"), kept in one INI settings file of the
// user's configuration folder (mode 0600: it holds secrets such as the database key). Key paths
// take "\" or "/" as separators; key and value names compare without regard to case, as in the
// Windows registry. All values are strings.
//
// The machine-wide root (HKEY_LOCAL_MACHINE) is read-only: the few values the program reads there
// are fixed, unless the settings file names another value under the group "HKEY_LOCAL_MACHINE".
class QORegistry
{
public:
    enum class Radice { HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE };

    explicit QORegistry(QString chiave, Radice radice = Radice::HKEY_CURRENT_USER);

    // The stored text, or `predefinito` when the value (or the key) does not exist.
    QString Valore(const QString& nomeValore, const QString& predefinito = {}) const;

    // Writes the value, creating the key when it is missing. False when the value name is not
    // usable (empty, or holding a separator), the root is read-only or the file cannot be written.
    bool ScriviValore(const QString& nomeValore, const QString& valore);

    // The names of the key's direct subkeys; nullopt when the key does not exist.
    std::optional<QStringList> ElencaSottochiavi() const;

    // Deletes the key with its values and every subkey below it. False when there was no such key
    // or the file cannot be written.
    bool EliminaChiave();

    // The settings file; by default "Tavolent/Pelvora.ini" in the user's configuration folder.
    // Tests point it at a temporary folder.
    static QString Archivio();
    static void ImpostaArchivio(const QString& percorsoFile);

private:
    QStringList m_chiave;
    Radice m_radice;
};
