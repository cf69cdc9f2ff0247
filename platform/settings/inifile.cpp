#include "platform/settings/inifile.h"

#include "platform/text/ansi.h"

#include <QFile>
#include <QList>
#include <QSaveFile>

#include <optional>

namespace {

// One line of the file with its own line ending, so that untouched lines are written back as read.
struct Riga
{
    QByteArray testo;
    QByteArray fine;
};

// Lines end with CR LF, LF or a lone CR (files written on old Macintosh systems).
QList<Riga> righe(const QByteArray& contenuto)
{
    QList<Riga> risultato;
    qsizetype inizio = 0;
    while (inizio < contenuto.size()) {
        qsizetype fine = inizio;
        while (fine < contenuto.size() && contenuto[fine] != '\n' && contenuto[fine] != '\r')
            ++fine;
        qsizetype dopo = fine;
        if (dopo < contenuto.size() && contenuto[dopo] == '\r')
            ++dopo;
        if (dopo < contenuto.size() && contenuto[dopo] == '\n')
            ++dopo;
        risultato.append({contenuto.mid(inizio, fine - inizio), contenuto.mid(fine, dopo - fine)});
        inizio = dopo;
    }
    return risultato;
}

// A line without blanks around it, and without the byte-order mark that some editors put
// before the first line.
QByteArray pulita(const QByteArray& riga)
{
    const QByteArray testo = riga.trimmed();
    return testo.startsWith("\xEF\xBB\xBF") ? testo.mid(3).trimmed() : testo;
}

bool commento(const QByteArray& riga)
{
    const QByteArray testo = pulita(riga);
    return testo.startsWith(';') || testo.startsWith('#');
}

// "[name]", possibly followed by a comment.
std::optional<QString> nomeSezione(const QByteArray& riga)
{
    const QByteArray testo = pulita(riga);
    const qsizetype chiusa = testo.indexOf(']');
    if (!testo.startsWith('[') || chiusa < 0)
        return std::nullopt;
    const QByteArray resto = testo.mid(chiusa + 1);
    if (!resto.trimmed().isEmpty() && !commento(resto))
        return std::nullopt;
    return ansi::decodifica(testo.mid(1, chiusa - 1)).trimmed();
}

bool stessaChiave(const QByteArray& riga, const QString& chiave)
{
    const qsizetype uguale = riga.indexOf('=');
    return uguale > 0 && !commento(riga)
        && ansi::decodifica(pulita(riga.left(uguale))).compare(chiave, Qt::CaseInsensitive) == 0;
}

// Where a section runs in the file: the index of its header and the index just after its last
// line that is not blank; nullopt when the file has no such section.
struct Sezione
{
    qsizetype intestazione;
    qsizetype fine;
};

std::optional<Sezione> trovaSezione(const QList<Riga>& file, const QString& sezione)
{
    for (qsizetype i = 0; i < file.size(); ++i) {
        const auto nome = nomeSezione(file[i].testo);
        if (!nome || nome->compare(sezione, Qt::CaseInsensitive) != 0)
            continue;
        Sezione trovata{i, i + 1};
        for (qsizetype j = i + 1; j < file.size() && !nomeSezione(file[j].testo); ++j) {
            if (!file[j].testo.trimmed().isEmpty())
                trovata.fine = j + 1;
        }
        return trovata;
    }
    return std::nullopt;
}

std::optional<qsizetype> trovaChiave(const QList<Riga>& file, const Sezione& sezione, const QString& chiave)
{
    for (qsizetype i = sezione.intestazione + 1; i < sezione.fine; ++i) {
        if (stessaChiave(file[i].testo, chiave))
            return i;
    }
    return std::nullopt;
}

bool dentroUnaRiga(const QString& testo)
{
    return !testo.contains(u'\n') && !testo.contains(u'\r') && !testo.contains(QChar(u'\0'));
}

} // namespace

QOIniFile::QOIniFile(QString percorsoFile)
    : m_file(std::move(percorsoFile))
{
}

QString QOIniFile::Valore(const QString& sezione, const QString& chiave, const QString& predefinito) const
{
    QFile file(m_file);
    if (!file.open(QIODevice::ReadOnly))
        return predefinito;
    const QList<Riga> contenuto = righe(file.readAll());
    const auto trovata = trovaSezione(contenuto, sezione);
    if (!trovata)
        return predefinito;
    const auto riga = trovaChiave(contenuto, *trovata, chiave);
    if (!riga)
        return predefinito;
    const QByteArray& testo = contenuto[*riga].testo;
    return ansi::decodifica(testo.mid(testo.indexOf('=') + 1)).trimmed();
}

bool QOIniFile::ScriviValore(const QString& sezione, const QString& chiave, const QString& valore)
{
    const QString nomeSezione = sezione.trimmed();
    const QString nomeChiave = chiave.trimmed();
    if (nomeSezione.isEmpty() || nomeChiave.isEmpty() || nomeSezione.contains(u']')
        || nomeChiave.contains(u'=') || nomeChiave.startsWith(u'[') || nomeChiave.startsWith(u';')
        || nomeChiave.startsWith(u'#') || !dentroUnaRiga(nomeSezione + nomeChiave + valore))
        return false;

    QByteArray esistente;
    if (QFile file(m_file); file.exists()) {
        if (!file.open(QIODevice::ReadOnly))
            return false;
        esistente = file.readAll();
    }
    QList<Riga> contenuto = righe(esistente);
    // New lines follow the file's own line ending; a new file gets the Windows one.
    const QByteArray fineRiga = contenuto.isEmpty() || contenuto.first().fine.isEmpty()
        ? QByteArrayLiteral("\r\n")
        : contenuto.first().fine;
    const QByteArray rigaChiave = ansi::codifica(nomeChiave + u'=' + valore);

    if (const auto trovata = trovaSezione(contenuto, nomeSezione)) {
        if (const auto riga = trovaChiave(contenuto, *trovata, nomeChiave)) {
            // The key keeps the spelling it has in the file.
            const QByteArray& vecchia = contenuto[*riga].testo;
            contenuto[*riga].testo = vecchia.left(vecchia.indexOf('=') + 1) + ansi::codifica(valore);
        } else {
            if (contenuto[trovata->fine - 1].fine.isEmpty())
                contenuto[trovata->fine - 1].fine = fineRiga;
            contenuto.insert(trovata->fine, {rigaChiave, fineRiga});
        }
    } else {
        if (!contenuto.isEmpty() && contenuto.last().fine.isEmpty())
            contenuto.last().fine = fineRiga;
        contenuto.append({ansi::codifica(u'[' + nomeSezione + u']'), fineRiga});
        contenuto.append({rigaChiave, fineRiga});
    }

    QSaveFile file(m_file);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (const Riga& riga : std::as_const(contenuto)) {
        file.write(riga.testo);
        file.write(riga.fine);
    }
    return file.commit();
}
