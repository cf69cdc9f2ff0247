#include "maintenance/backuprestore.h"

namespace mBackupRestore {

bool EseguiCopiaSicurezza(const QString&, const QString&, const QString&, const QList<ArchivioDaCopiare>&, QWidget*)
{
    return false;
}

int CompattaOCopiaFile(const QString&, const QString&, const QString&, const QString&)
{
    return kInterrompi;
}

void EseguiRipristino() {}

bool InstallaArchivioRipristinato(const QString&, const QString&)
{
    return false;
}

} // namespace mBackupRestore
