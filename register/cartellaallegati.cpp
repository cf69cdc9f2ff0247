#include "register/cartellaallegati.h"

#include "platform/files/filesystem.h"
#include "register/filearchiviato.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

#include <optional>

namespace cartellaAllegati {

namespace {

const QString kPrefissoPrivato = QStringLiteral("~pelvora-");
const QString kSuffissoAccantonato = QStringLiteral(".del");
const QString kSuffissoSegno = QStringLiteral(".new");
// A name that a crash left set aside or marked this many times over, with no cleanup between,
// stops the transaction that needs one more: the next cleanup settles them.
constexpr int kPosti = 8;

// The names read at the last LeggiCartella of this process (or first look-up), by folder.
struct Indici
{
    QMutex mutex;
    QHash<QString, QOFileSystem::IndiceNomi> cartelle;
};

Indici& IndiciCartelle()
{
    static Indici indici;
    return indici;
}

// Runs `usa` on the names of `cartella` known to this process (none read yet: a first look-up
// that needs them reads them).
template <typename Usa>
QString Indice(const QString& cartella, Usa&& usa)
{
    Indici& indici = IndiciCartelle();
    const QMutexLocker blocco(&indici.mutex);
    auto indice = indici.cartelle.find(cartella);
    if (indice == indici.cartelle.end())
        indice = indici.cartelle.insert(cartella, QOFileSystem::IndiceNomi(cartella));
    return usa(*indice);
}

void Impara(const QString& cartella, const QStringList& nomi)
{
    Indici& indici = IndiciCartelle();
    const QMutexLocker blocco(&indici.mutex);
    indici.cartelle.insert(cartella, QOFileSystem::IndiceNomi(cartella, nomi));
}

QString NomePrivato(std::int32_t nVoce, const QString& nome, const QString& suffisso, int posto)
{
    return kPrefissoPrivato + QStringLiteral("%1-%2-").arg(posto).arg(nVoce) + nome + suffisso;
}

// A private name read back; its slot is any run of letters and digits (an older form drew six at
// random).
std::optional<Privato> LeggiPrivato(const QString& privato)
{
    const bool segno = privato.endsWith(kSuffissoSegno);
    const QString& suffisso = segno ? kSuffissoSegno : kSuffissoAccantonato;
    if (!privato.startsWith(kPrefissoPrivato) || !privato.endsWith(suffisso) ||
        privato.size() <= kPrefissoPrivato.size() + suffisso.size())
        return std::nullopt;
    const QString resto = privato.mid(kPrefissoPrivato.size()).chopped(suffisso.size());
    const qsizetype finePosto = resto.indexOf(QLatin1Char('-'));
    const qsizetype fineVoce = resto.indexOf(QLatin1Char('-'), finePosto + 1);
    if (finePosto <= 0 || fineVoce < 0 || fineVoce + 1 >= resto.size())
        return std::nullopt;
    for (const QChar carattere : QStringView(resto).left(finePosto))
        if (!carattere.isLetterOrNumber())
            return std::nullopt;
    bool valido = false;
    const int voce = resto.mid(finePosto + 1, fineVoce - finePosto - 1).toInt(&valido);
    if (!valido)
        return std::nullopt;
    return Privato{privato, {voce, resto.mid(fineVoce + 1)}, segno};
}

// Tries the slots of the name `nome` of entry nVoce until `prendi` takes one: its private name, or
// the empty text when every slot was taken.
template <typename Prendi>
QString PrendiPrivato(std::int32_t nVoce, const QString& nome, const QString& suffisso, Prendi&& prendi)
{
    for (int posto = 1; posto <= kPosti; ++posto)
        if (const QString privato = NomePrivato(nVoce, nome, suffisso, posto); prendi(privato))
            return privato;
    return {};
}

[[noreturn]] void Rifiuta(const QString& causa)
{
    throw FileArchiviato::Errore(causa.toStdString());
}

} // namespace

QString Risolvi(const QString& cartella, const QString& nome)
{
    return Indice(cartella, [&](QOFileSystem::IndiceNomi& indice) { return indice.Risolvi(nome); });
}

QString RisolviRileggendo(const QString& cartella, const QString& nome)
{
    return Indice(cartella, [&](QOFileSystem::IndiceNomi& indice) { return indice.RisolviRileggendo(nome); });
}

std::vector<Privato> Accantonati(const QString& cartella, std::int32_t nVoce, const QString& nome)
{
    std::vector<Privato> accantonati;
    for (int posto = 1; posto <= kPosti; ++posto)
        if (const QString privato = NomePrivato(nVoce, nome, kSuffissoAccantonato, posto);
            QFileInfo(cartella + privato).isFile())
            accantonati.push_back({privato, {nVoce, nome}, false});
    return accantonati;
}

QByteArray IdentitaSegnata(const QString& cartella, const Privato& segno)
{
    QFile file(cartella + segno.nome);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::vector<Privato> LeggiCartella(const QString& cartella)
{
    const QStringList nomi = QOFileSystem::NomiFile(cartella);
    FileArchiviato::PulisciTemporanei(cartella, nomi);
    Impara(cartella, nomi);
    std::vector<Privato> privati;
    for (const QString& nome : nomi)
        if (std::optional<Privato> privato = LeggiPrivato(nome))
            privati.push_back(std::move(*privato));
    return privati;
}

CambiCartella::~CambiCartella()
{
    for (const QString& nome : m_finali + m_segni)
        QFile::remove(m_cartella + nome);
    for (auto file = m_accantonati.crbegin(); file != m_accantonati.crend(); ++file)
        QOFileSystem::RinominaSenzaSostituire(m_cartella + file->second, m_cartella + file->first);
}

void CambiCartella::Assegna(FileArchiviato& copia, const QString& nome, std::int32_t nId)
{
    for (const Privato& privato : Accantonati(m_cartella, nId, nome))
        QFile::remove(m_cartella + privato.nome);
    Accantona(nome, 0);
    const QByteArray identita = QOFileSystem::IdentitaFile(copia.Temporaneo());
    const QString segno = PrendiPrivato(nId, nome, kSuffissoSegno, [&](const QString& privato) {
        QFile file(m_cartella + privato);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return false;
        if (file.write(identita) == identita.size() && file.flush())
            return true;
        file.remove();
        return false;
    });
    if (segno.isEmpty())
        Rifiuta(QStringLiteral("impossibile scrivere nella cartella degli allegati %1").arg(m_cartella));
    m_segni << segno;
    copia.Rinomina(nome);
    m_finali << nome;
}

void CambiCartella::Accantona(const QString& nome, std::int32_t nVoce)
{
    const QString trovato = Risolvi(m_cartella, nome);
    if (trovato.isEmpty())
        return;
    // Under the name asked for: a put-back gives the file its entry's spelling.
    const QString privato = PrendiPrivato(nVoce, nome, kSuffissoAccantonato, [&](const QString& candidato) {
        return QOFileSystem::RinominaSenzaSostituire(m_cartella + trovato, m_cartella + candidato);
    });
    if (privato.isEmpty())
        Rifiuta(QStringLiteral("impossibile spostare il file %1 della cartella degli allegati").arg(trovato));
    m_accantonati.emplace_back(trovato, privato);
}

void CambiCartella::Concludi()
{
    m_finali.clear();
    for (const QString& segno : std::exchange(m_segni, {}))
        QFile::remove(m_cartella + segno);
    for (const auto& file : m_accantonati)
        QFile::remove(m_cartella + file.second);
    m_accantonati.clear();
}

} // namespace cartellaAllegati
