#pragma once

#include <QString>

// One key of an INI file, read and written the way Windows does it for files shared with other
// programs (the update folder's "UPDATE.INI" is shared with the updater): sections and keys
// compare without regard to case, the file is text in the Windows ANSI code page, and a write
// changes only the line of its key (or adds the key, or the section and the key), keeping every
// other byte of the file as it was. Lines may end in CR LF, LF or CR alone; a UTF-8 byte-order
// mark before the first line and a comment after a section header are allowed.
class QOIniFile
{
public:
    explicit QOIniFile(QString percorsoFile);

    // The value of the key (the text after "=", without surrounding blanks), or `predefinito`
    // when the file, the section or the key does not exist.
    QString Valore(const QString& sezione, const QString& chiave, const QString& predefinito = {}) const;

    // Writes the value, creating the file, the section and the key when missing. False when a
    // name or the value cannot stand in an INI line (line breaks, NUL, "]" in a section, "=" in a
    // key, empty names) or the file cannot be written; the file is then left as it was.
    bool ScriviValore(const QString& sezione, const QString& chiave, const QString& valore);

private:
    QString m_file;
};
