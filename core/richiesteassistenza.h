#pragma once

#include <QString>

namespace db {
class Connection;
}

namespace mStruttureMDB {

// Imports the request files that an earlier support service left in `cCartella`: each
// "RICHIESTA-<code>.TXT" (name without regard to case, in name order), in the Windows ANSI code page
// with the lines "OGGETTO:", the subject, "DESCRIZIONE:" and the description, becomes one sent, open
// request of the table ServizioAssistenza, and the file is deleted. The row and the deletion go
// together: a file that is kept has no row. A file that cannot be read, lacks the "DESCRIZIONE:" line,
// holds a value the table cannot take or cannot be deleted is skipped and kept; the program reports
// each such file once per run, in the message box.
void ImportaRichiesteAssistenza(db::Connection& connessione, const QString& cCartella);

} // namespace mStruttureMDB
