/*
 * Paths, the last-copy row of the support database and the file-by-file tree copy behind the
 * complete copy of the archives, plus the reminder that reads that row. Both row functions hold
 * the support database open through SupportoAperto for their own scope only. CopiaAlbero runs on
 * the window thread and lets events run between files so that Annulla can reach it.
 */
#include "maintenance/copiaarchivi.h"

#include "core/database.h"
#include "core/dichiarazioni.h"
#include "core/messaggio.h"
#include "core/percorsi.h"
#include "core/servizishell.h"
#include "core/stringhe.h"
#include "core/tabelle.h"
#include "maintenance/manutenzione.h"
#include "maintenance/versioni.h"
#include "platform/db/compaction.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <exception>

namespace copiaArchivi {
namespace {

const QString kSupporto = QStringLiteral("dbSupporto");
const QString kTabella = QStringLiteral("CopiaArchiviQO");

// Drops seconds and milliseconds (10:42:57.300 becomes 10:42:00), both for the stored times and
// for Minuti.
QDateTime AlMinuto(const QDateTime& momento)
{
    QDateTime troncato = momento;
    troncato.setTime(QTime(momento.time().hour(), momento.time().minute()));
    return troncato;
}

// Opens the support database of folder 9 for the scope; closes it at the end only when it was not
// already open (the support window may be using it).
class SupportoAperto
{
public:
    // An open database is reused; otherwise it is opened only when folder 9 has a path.
    SupportoAperto()
        : m_giaAperto(qoGestioneTabelle::DatabaseAperto(kSupporto))
    {
        m_aperto = m_giaAperto
                   || (!qoSistema::Percorso(9).isEmpty()
                       && qoGestioneTabelle::ApriDatabase(9, mStruttureMDB::kMdbSupporto, kSupporto));
    }
    ~SupportoAperto()
    {
        // Closes only what this scope opened, and only if it is still open.
        if (m_aperto && !m_giaAperto && qoGestioneTabelle::DatabaseAperto(kSupporto))
            qoGestioneTabelle::ChiudiDatabase(kSupporto);
    }
    SupportoAperto(const SupportoAperto&) = delete;
    SupportoAperto& operator=(const SupportoAperto&) = delete;

    bool aperto() const { return m_aperto; }

private:
    bool m_giaAperto;
    bool m_aperto;
};

// The base path of a folder, without its final "/".
QString SenzaBarra(QString percorso)
{
    // Keeps a lone "/" so a root is never emptied; "D:/ARCHIVI.QO/Pelvora//" becomes
    // "D:/ARCHIVI.QO/Pelvora".
    while (percorso.size() > 1 && percorso.endsWith(u'/'))
        percorso.chop(1);
    return percorso;
}

} // namespace

QString CartellaOrigine(const QString& cartellaDati)
{
    const QString dati = SenzaBarra(cartellaDati);
    // "D:/ARCHIVI.QO/Pelvora/" gives "D:/ARCHIVI.QO".
    return dati.left(dati.lastIndexOf(u'/'));
}

QString CartellaCopia(const QString& destinazione, const QDateTime& momento)
{
    QString cartella = destinazione;
    if (!cartella.endsWith(u'/'))
        cartella += u'/';
    // The name goes to the minute, so two copies started in the same minute land in one folder.
    return cartella + QStringLiteral("Archivi.QO ") + momento.toString(QStringLiteral("yyyy-MM-dd HHmm")) + u'/';
}

bool DentroOrigine(const QString& origine, const QString& destinazione)
{
    // Both paths are made absolute and cleaned first; testing the prefix with o + "/" keeps
    // "ARCHIVI.QO2" from counting as inside "ARCHIVI.QO".
    const QString o = SenzaBarra(QDir::cleanPath(QFileInfo(origine).absoluteFilePath()));
    const QString d = SenzaBarra(QDir::cleanPath(QFileInfo(destinazione).absoluteFilePath()));
    return d == o || d.startsWith(o + u'/');
}

qint64 Minuti(const QDateTime& inizio, const QDateTime& fine)
{
    // From 10:59:50 to 11:00:10 counts 1 minute; from 10:00:10 to 10:00:50 counts 0.
    return AlMinuto(inizio).secsTo(AlMinuto(fine)) / 60;
}

std::optional<UltimaCopia> LeggiUltimaCopia()
{
    const SupportoAperto supporto;
    if (!supporto.aperto())
        return std::nullopt;
    try {
        // Only the first row is read.
        auto righe = db::Recordset::open(qoGestioneTabelle::colDatabase(kSupporto),
                                         QStringLiteral("SELECT * FROM CopiaArchiviQO"));
        UltimaCopia ultima;
        if (!righe.isEOF()) {
            ultima.inizio = righe.value(QStringLiteral("DataOraInizio")).toDateTime();
            ultima.fine = righe.value(QStringLiteral("DataOraFine")).toDateTime();
            const QVariant giorni = righe.value(QStringLiteral("Giorni"));
            if (!giorni.isNull())
                ultima.giorni = giorni.toInt();
        }
        return ultima;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool ScriviUltimaCopia(const QDateTime& inizio, const QDateTime& fine)
{
    const SupportoAperto supporto;
    if (!supporto.aperto())
        return false;
    try {
        int id = 0;
        {
            // The inner block closes this recordset before ScriviRecord writes the row.
            auto righe = db::Recordset::open(qoGestioneTabelle::colDatabase(kSupporto),
                                             QStringLiteral("SELECT ID FROM CopiaArchiviQO"));
            // An empty table leaves id 0, and with id 0 the lambda also sets Giorni to 30.
            if (!righe.isEOF())
                id = righe.value(0).toInt();
        }
        // With either time invalid only the row and its period are ensured; stored times stay as
        // they were.
        const bool tempi = inizio.isValid() && fine.isValid();
        qoGestioneTabelle::ScriviRecord(kSupporto, kTabella, id, QStringLiteral("rsScriviCopia"),
                                        [&](db::Recordset& riga) {
                                            if (id == 0)
                                                riga.setValue(QStringLiteral("Giorni"), 30);
                                            if (tempi) {
                                                riga.setValue(QStringLiteral("DataOraInizio"), AlMinuto(inizio));
                                                riga.setValue(QStringLiteral("DataOraFine"), AlMinuto(fine));
                                            }
                                        });
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool CopiaAlbero::Esegui(const QString& origine, const QString& destinazione)
{
    // State is reset for each run, so an Annulla from an earlier run does not stop this one.
    m_annulla = false;
    m_inCorso = true;
    m_motivo.clear();
    m_collegamenti.clear();
    const QDir radice(origine);
    QDirIterator voci(origine, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                      QDirIterator::Subdirectories);
    int numero = 0;
    bool esito = true;
    while (voci.hasNext()) {
        const QFileInfo voce(voci.next());
        // Appended straight to `destinazione`, which must therefore end in "/", as CartellaCopia
        // gives it.
        const QString relativo = radice.relativeFilePath(voce.filePath());
        // Tested before isFile(), which follows links; the iterator, without FollowSymlinks, does
        // not enter linked folders either.
        if (voce.isSymLink()) {
            m_collegamenti << relativo;
            continue;
        }
        // Folders themselves are skipped; CopiaFile makes the ones that receive a file.
        if (!voce.isFile())
            continue;
        emit Avanzamento(++numero, relativo);
        // Events run after the file is announced and before it is copied, so a cancel clicked
        // meanwhile stops before that file.
        QCoreApplication::processEvents();
        if (m_annulla) {
            m_motivo = QStringLiteral("operazione annullata dall'utente");
            esito = false;
            break;
        }
        // Stops at the first failure; files already copied stay in the destination.
        if (!CopiaFile(voce.filePath(), destinazione + relativo)) {
            m_motivo = QStringLiteral("impossibile copiare '") + relativo + u'\'';
            esito = false;
            break;
        }
    }
    m_inCorso = false;
    return esito;
}

bool CopiaAlbero::CopiaFile(const QString& origine, const QString& destinazione)
{
    const QFileInfo info(origine);
    if (!QDir().mkpath(QFileInfo(destinazione).absolutePath()))
        return false;
    // QFile::copy does not overwrite an existing file, so the old one goes first.
    QFile::remove(destinazione);
    bool copiato = false;
    if (info.suffix().compare(QStringLiteral("mdb"), Qt::CaseInsensitive) == 0) {
        // A database of this program is copied whole even while another workstation writes it.
        try {
            db::compactCopy(origine, destinazione, qoGestioneTabelle::PasswordDatabase());
            copiato = true;
        } catch (const std::exception&) {
            // A failed consistent copy (for example a file that will not open with the key) leaves
            // no partial file and falls back to a byte copy.
            QFile::remove(destinazione);
        }
    }
    if (!copiato && !QFile::copy(origine, destinazione))
        return false;
    // QFileDevice::setFileTime needs an open file; both copy paths give the copy a new time, so
    // the source's is put back.
    QFile copia(destinazione);
    return copia.open(QIODevice::ReadWrite)
           && copia.setFileTime(info.lastModified(), QFileDevice::FileModificationTime);
}

} // namespace copiaArchivi

namespace qoGestioneStringheProgrammi {

bool PromemoriaCopiaArchivi()
{
    // No reminder once the updater has been started.
    if (qoVersioni::AggiornatoreAvviato())
        return false;
    const QString supporto = qoSistema::Percorso(9);
    if (supporto.isEmpty() || qoGestioneStringhe::DirProtetta(supporto + u'*', 0).isEmpty())
        return false;
    const auto ultima = copiaArchivi::LeggiUltimaCopia();
    // A period of 0 or less turns the reminder off.
    if (!ultima || ultima->giorni <= 0)
        return false;

    // The duration of the last copy is offered as the estimate.
    const QString stima = ultima->inizio.isValid() && ultima->fine.isValid()
                              ? QStringLiteral("(Tempo stimato circa ")
                                    + QString::number(copiaArchivi::Minuti(ultima->inizio, ultima->fine))
                                    + QStringLiteral(" min.)")
                              : QStringLiteral("(Tempo stimato non disponibile)");
    QString domanda;
    if (ultima->inizio.isValid()) {
        // Whole calendar days: with Giorni 30, a copy 29 days back asks nothing and one 30 days
        // back asks.
        if (ultima->inizio.date().daysTo(manutenzione::Adesso().date()) < ultima->giorni)
            return false;
        domanda = QStringLiteral("Ultima copia eseguita in data ") + ultima->inizio.toString(QStringLiteral("dd/MM/yyyy"))
                  + QStringLiteral(".\r\nSono trascorsi ") + QString::number(ultima->giorni)
                  + QStringLiteral(" o più giorni.");
    } else {
        // A copy never recorded is asked about at every check.
        domanda = QStringLiteral("Ultima copia eseguita in data non disponibile.");
    }
    domanda += QStringLiteral("\r\nVuoi eseguire la copia adesso? ") + stima
               + QStringLiteral("\r\n\r\nPer modificare le impostazioni di Copia, esegui la voce di menù File -> "
                                "Proprietà.");
    // Only kSI goes on; any other answer lets the close go ahead.
    if (qoSistema::Messaggio(domanda, 292, QStringLiteral("Copia Archivi.QO")) != qoSistema::kSI)
        return false;
    shell::servizi().EseguiOpzione(QStringLiteral("CopiaArchiviQo"));
    return true;
}

} // namespace qoGestioneStringheProgrammi
