/*
 * Finds and checks the menu page of a host window. Trova looks first in the program's Menu folder
 * and otherwise unpacks the page from the page archive. It returns the unpacked files in
 * Pagina::estratti, so the caller can delete them with EliminaEstratti once the page has loaded.
 * Chiavi reads keys out of the loaded document and turns every missing or malformed value into an
 * ErrorePagina that names the page. Verifica makes the same reads the set-up makes, but catches
 * each failure, so one call lists every problem of a page instead of stopping at the first.
 */
#include "framework/paginamenu.h"

#include "framework/colonneelenco.h"
#include "platform/files/filesystem.h"
#include "platform/zip/qozip.h"

#include <QFile>

#include <utility>

namespace paginaMenu {

// Every occurrence of "frm" is removed, not only a leading one: "frmClienti" gives
// "mnuClienti.HTM".
QString NomeFile(const QString& nomeFinestra)
{
    QString nome = nomeFinestra;
    nome.remove(QStringLiteral("frm"));
    return QStringLiteral("mnu") + nome + QStringLiteral(".HTM");
}

Pagina Trova(const QString& nomeFinestra, const QString& cartellaProgramma, const QString& cartellaTemp)
{
    const QString file = NomeFile(nomeFinestra);
    const QString menu = cartellaProgramma + QStringLiteral("Menu/");
    // An empty result means the folder has no such page. A page found here needs no unpacking, so
    // its estratti stays empty.
    const QString nelMenu = QOFileSystem::RisolviFile(menu, file);
    if (!nelMenu.isEmpty())
        return {menu + nelMenu, {}};

    QOZip zip;
    zip.Archivio = cartellaProgramma + QStringLiteral("Pelvora.dll");
    zip.CartellaDestinazione = cartellaTemp + QStringLiteral("Pelvora/");
    zip.OpzioneEstrazione = true;
    Pagina pagina;
    QStringList problemi;
    if (zip.Apri()) {
        // Entries are numbered from 1. Looking for "mnuClienti.HTM" in an archive holding
        // menu.css, logo.gif, mnuClienti.HTM and mnuFornitori.HTM selects all but
        // mnuFornitori.HTM. Only mnuClienti.HTM and menu.css go into estratti, so logo.gif is not
        // deleted with them.
        for (int n = 1; n <= zip.NumeroVoci(); ++n) {
            const QString voce = zip.NomeVoce(n);
            const bool paginaCercata = voce.compare(file, Qt::CaseInsensitive) == 0;
            zip.Seleziona(n, !voce.endsWith(QStringLiteral("HTM")) || paginaCercata);
            if (paginaCercata)
                pagina.percorso = zip.CartellaDestinazione + voce;
            if (paginaCercata || voce.compare(QStringLiteral("menu.css"), Qt::CaseInsensitive) == 0)
                pagina.estratti << zip.CartellaDestinazione + voce;
        }
        zip.Estrai();
    }
    // The archive's errors are collected even when Apri failed, so the message can say why the
    // page was not found.
    problemi = zip.Errori();
    // A page that was listed but not written by Estrai also counts as missing. Whatever was listed
    // is deleted before throwing.
    if (pagina.percorso.isEmpty() || !QFile::exists(pagina.percorso)) {
        EliminaEstratti(pagina);
        throw ErrorePagina(QStringLiteral("La pagina di menu %1 non si trova né nella cartella Menu né "
                                          "nell'archivio delle pagine.%2")
                               .arg(file, problemi.isEmpty() ? QString() : QLatin1Char(' ') + problemi.join(u' '))
                               .toStdString());
    }
    return pagina;
}

void EliminaEstratti(const Pagina& pagina)
{
    for (const QString& file : pagina.estratti)
        QFile::remove(file);
}

Chiavi::Chiavi(const platform::page::Document& documento, QString nomePagina)
    : m_documento(documento)
    , m_nomePagina(std::move(nomePagina))
{
}

bool Chiavi::Esiste(const QString& chiave) const
{
    return m_documento.elementById(chiave) != nullptr;
}

void Chiavi::Errore(const QString& testo) const
{
    throw ErrorePagina(QStringLiteral("La pagina di menu %1 non è utilizzabile: %2.").arg(m_nomePagina, testo).toStdString());
}

QString Chiavi::Testo(const QString& chiave) const
{
    const platform::page::Element* elemento = m_documento.elementById(chiave);
    // Errore never returns, so elemento is not null past this check.
    if (!elemento)
        Errore(QStringLiteral("manca la chiave \"%1\"").arg(chiave));
    return elemento->outerText();
}

int Chiavi::Numero(const QString& chiave) const
{
    const QString testo = Testo(chiave);
    bool ok = false;
    const int numero = testo.toInt(&ok);
    // The range fits the one-byte counters that the set-up stores these counts in.
    if (!ok || numero < 0 || numero > 255)
        Errore(QStringLiteral("la chiave \"%1\" vale \"%2\" invece di un numero da 0 a 255").arg(chiave, testo));
    return numero;
}

int Chiavi::Intero(const QString& chiave) const
{
    const QString testo = Testo(chiave);
    bool ok = false;
    const int numero = testo.toInt(&ok);
    if (!ok)
        Errore(QStringLiteral("la chiave \"%1\" vale \"%2\" invece di un numero").arg(chiave, testo));
    return numero;
}

int Chiavi::NumeroIniziale(const QString& chiave) const
{
    const QString testo = Testo(chiave);
    qsizetype cifre = 0;
    // "12*" gives 12. "*" or "-3" give 0, because the sign is not a digit and an empty prefix
    // converts to 0.
    while (cifre < testo.size() && testo[cifre].isDigit())
        ++cifre;
    return testo.left(cifre).toInt();
}

QStringList Verifica(const platform::page::Document& documento, const QString& nomePagina)
{
    QStringList problemi;
    const Chiavi chiavi(documento, nomePagina);
    // prova makes one read and turns its exception into a problem line. Because calls are nested,
    // a bad count stops only its own indexed keys, while each missing indexed key is reported on
    // its own.
    const auto prova = [&](const auto& lettura) {
        try {
            lettura();
        } catch (const ErrorePagina& errore) {
            problemi << QString::fromStdString(errore.what());
        } catch (const colonneElenco::ColonnaNonValida& errore) {
            problemi << nomePagina + QStringLiteral(": ") + QString::fromStdString(errore.what());
        }
    };
    // For a count of 2 and roots A and B this checks A1, B1, A2 and B2. A count that cannot be
    // read skips them all.
    const auto indicizzate = [&](const QString& totale, const QStringList& radici) {
        prova([&] {
            const int n = chiavi.Numero(totale);
            for (int i = 1; i <= n; ++i)
                for (const QString& radice : radici)
                    prova([&] { chiavi.Testo(radice + QString::number(i)); });
        });
    };
    int schede = 0;
    prova([&] { schede = chiavi.Numero(QStringLiteral("TotaleSchedeInput")); });
    // ComandoSchedeInput is required only when the page has input cards. A missing
    // TotaleSchedeInput leaves schede at 0.
    if (schede > 0)
        prova([&] { chiavi.Testo(QStringLiteral("ComandoSchedeInput")); });
    indicizzate(QStringLiteral("TotaleSchedeInput"), {QStringLiteral("TitoloSchedaInput"), QStringLiteral("PulsantiSchedaInput")});
    prova([&] { chiavi.Numero(QStringLiteral("TotaleSchedeStampa")); });
    prova([&] { chiavi.Intero(QStringLiteral("IDHelp")); });
    indicizzate(QStringLiteral("TotaleMacro"), {QStringLiteral("Macro")});
    indicizzate(QStringLiteral("TotaleVariabili"), {QStringLiteral("Variabile")});
    for (const char* chiave : {"SqlSelect", "SqlWhere"})
        prova([&] { chiavi.Testo(QString::fromLatin1(chiave)); });
    QString from;
    prova([&] { from = chiavi.Testo(QStringLiteral("SqlFrom")); });
    // The list keys are checked only for a page with a non-empty SqlFrom, since the set-up builds
    // a list only then.
    if (!from.isEmpty()) {
        indicizzate(QStringLiteral("TotaleChiaviRicerca"), {QStringLiteral("ChiaveRicerca")});
        prova([&] { chiavi.Testo(QStringLiteral("TitoloElenco")); });
        prova([&] {
            const int colonne = chiavi.Numero(QStringLiteral("TotaleColumnGrid"));
            for (int i = 1; i <= colonne; ++i)
                prova([&] { colonneElenco::LeggiColonna(chiavi.Testo(QStringLiteral("ColumnGrid%1").arg(i))); });
        });
    }
    if (!chiavi.Esiste(QStringLiteral("txtInterfaceHost")))
        problemi << nomePagina + QStringLiteral(": manca l'elemento \"txtInterfaceHost\"");
    // The reserved-documents password stays in the session store: no page shows it or puts it
    // into a query.
    QStringList lette = {QStringLiteral("SqlSelect"), QStringLiteral("SqlFrom"), QStringLiteral("SqlWhere")};
    // Counts that cannot be read are skipped here, because they already produced a problem line
    // above.
    for (const auto& [totale, radice] : {std::pair{"TotaleMacro", "Macro"}, std::pair{"TotaleVariabili", "Variabile"}}) {
        try {
            for (int i = 1, n = chiavi.Numero(QString::fromLatin1(totale)); i <= n; ++i)
                lette << QString::fromLatin1(radice) + QString::number(i);
        } catch (const ErrorePagina&) { // reported above
        }
    }
    // Existence is tested first, so Testo cannot throw out of this loop.
    for (const QString& chiave : lette)
        if (chiavi.Esiste(chiave) && chiavi.Testo(chiave).contains(QStringLiteral("PasswordRiservati"), Qt::CaseInsensitive))
            problemi << nomePagina + QStringLiteral(": la chiave \"") + chiave +
                            QStringLiteral("\" non può nominare PasswordRiservati");
    return problemi;
}

} // namespace paginaMenu
