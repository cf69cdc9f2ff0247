/*
 * Keeps the program-wide state behind MainModulo: the program folder, the flags, a registry of
 * window factories, the hook table and the account component with its replaceable override.
 * Registry lookups upper-case the name, so "frmApri" and "FRMAPRI" reach the same entry. The
 * stored name keeps its original spelling for listing. Each entry can also hold one default
 * instance, which is made on first request.
 */
#include "shell/mainmodulo.h"

#include "core/database.h"
#include "core/diritti.h"
#include "core/dichiarazioni.h"
#include "framework/finestre.h"
#include "platform/accounts/qouseraccounts.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

namespace MainModulo {

bool lSviluppo = false;
bool lChiusura = false;
bool lAggiorna = false;

namespace {

QString g_cartellaProgramma;

// predefinita is a QPointer, so it turns null by itself once the default window, which deletes
// itself on close, is destroyed.
struct Registrazione {
    QString nome;
    elencoRicerca::Fabbrica fabbrica;
    QPointer<QWidget> predefinita;
};

// Keyed by the upper-case name.
QHash<QString, Registrazione>& registro()
{
    // Function-local static: it is built on first use, so registrations made during start-up find
    // it ready whatever the initialisation order.
    static QHash<QString, Registrazione> r;
    return r;
}

Registrazione* trova(const QString& cNome)
{
    auto it = registro().find(cNome.toUpper());
    // Returns a pointer into the hash, which any later insert or clear can invalidate; callers use
    // it only within the same call.
    return it == registro().end() ? nullptr : &it.value();
}

QOUserAccounts* g_account = nullptr;

} // namespace

QString CartellaProgramma() { return g_cartellaProgramma; }
void ImpostaCartellaProgramma(const QString& cartella) { g_cartellaProgramma = cartella; }

void RegistraFinestra(const QString& cNome, elencoRicerca::Fabbrica fabbrica)
{
    registro().insert(cNome.toUpper(), Registrazione{cNome, std::move(fabbrica), {}});
}

bool FinestraRegistrata(const QString& cNome) { return trova(cNome) != nullptr; }

QStringList FinestreRegistrate()
{
    QStringList nomi;
    for (const Registrazione& r : std::as_const(registro()))
        nomi << r.nome;
    nomi.sort(Qt::CaseInsensitive);
    return nomi;
}

QWidget* CreaFinestra(const QString& cNome)
{
    const Registrazione* r = trova(cNome);
    return r && r->fabbrica ? r->fabbrica() : nullptr;
}

QWidget* IstanzaPredefinita(const QString& cNome)
{
    Registrazione* r = trova(cNome);
    if (!r || !r->fabbrica)
        return nullptr;
    // Null both when no default instance has been made yet and when the last one closed and
    // deleted itself, so a closed window is rebuilt here.
    if (!r->predefinita) {
        QWidget* w = r->fabbrica();
        if (!w)
            return nullptr;
        w->setAttribute(Qt::WA_DeleteOnClose);
        r->predefinita = w;
    }
    return r->predefinita;
}

bool MostraFinestra(const QString& cNome)
{
    QWidget* w = IstanzaPredefinita(cNome);
    if (!w)
        return false;
    w->show();
    w->raise();
    w->activateWindow();
    return true;
}

void AzzeraFinestre()
{
    QList<QPointer<QWidget>> aperte;
    for (const Registrazione& r : std::as_const(registro()))
        aperte.append(r.predefinita);
    // The pointers are collected before clearing, so the registry is already empty while the
    // widgets are destroyed. Pointers to windows that are already gone are null, and qDeleteAll
    // deleting null does nothing.
    registro().clear();
    qDeleteAll(aperte);
}

TabellaAgganci& Agganci()
{
    static TabellaAgganci agganci;
    return agganci;
}

QOUserAccounts& Account()
{
    // An installed override wins. Otherwise a static component is made on the first call that
    // needs it and lives until the program exits.
    if (g_account)
        return *g_account;
    static QOUserAccounts account;
    return account;
}

void ImpostaAccount(QOUserAccounts* account) { g_account = account; }

void CollegaAccount()
{
    // The lambdas call Account() on each use instead of keeping the object, so a later
    // ImpostaAccount also changes the rights source and the in-use check.
    qoGestioneAccessoMenu::ImpostaFonteDiritti([] { return Account().Diritti(); });
    finestre::ImpostaAccountInUso([] { return Account().Abilitato(); });
}

void ApriCatalogo()
{
    mStruttureMDB::StrutturaCatalogo();
    qoGestioneTabelle::ApriDatabase(11, QStringLiteral("CatalogoProtocolli"), QStringLiteral("dbCatalogoProtocolli"), {},
                                    true);
}

void ChiudiCatalogo()
{
    if (qoGestioneTabelle::DatabaseAperto(QStringLiteral("dbCatalogoProtocolli")))
        qoGestioneTabelle::ChiudiDatabase(QStringLiteral("dbCatalogoProtocolli"));
}

} // namespace MainModulo
