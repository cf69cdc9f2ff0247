/*
 * Reads the commands a menu page writes into its title, answers the page's macros and variables,
 * switches a card entry's visibility inside the page script, and decides where a "WEB:" command
 * may lead. The functions share no state. ValoreMacro reads the view for the "qo" macros and the
 * session store for the rest, and turns a "name_value" macro into a text comparison through
 * TestoPagina. ValutaWeb accepts only http, https or mailto addresses, or paths whose real
 * location lies inside one of the given folders.
 */
#include "framework/comandopagina.h"

#include "core/datiglobali.h"

#include <QDir>
#include <QFileInfo>

namespace comandoPagina {

namespace {

// The leading decimal number of a text, 0 when it starts with no digit.
int NumeroIniziale(QStringView testo)
{
    // The loop stops once the value passes 100000, so at most one more digit is added and the int
    // cannot overflow. "12ab" gives 12, and "ab" gives 0.
    int numero = 0;
    for (const QChar c : testo) {
        if (!c.isDigit() || numero > 100000)
            break;
        numero = numero * 10 + c.digitValue();
    }
    return numero;
}

QString IstruzioneVoce(int nScheda, const char* valore)
{
    // For card 3 and "none" this gives: itmScheda3.style.display = "none";
    return QStringLiteral("itmScheda%1.style.display = \"%2\";").arg(nScheda).arg(QLatin1String(valore));
}

// A path made comparable: the real path of what exists, the cleaned path otherwise.
QString PercorsoReale(const QString& percorso)
{
    const QFileInfo info(percorso);
    // canonicalFilePath is empty for a path that does not exist. Such a path is made absolute
    // against the current directory and cleaned, so ".." steps are resolved either way.
    const QString reale = info.canonicalFilePath();
    return reale.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : reale;
}

} // namespace

std::optional<Comando> Decodifica(const QString& titolo)
{
    const qsizetype cancelletto = titolo.indexOf(u'#');
    if (cancelletto < 0)
        return std::nullopt;
    // mid stays within the title, so a short title gives a short kind and an empty command. For
    // example, "Menu#cmd:Apri2" gives the kind "CMD:" and the text "Apri2".
    const QString tipo = titolo.mid(cancelletto + 1, 4).toUpper();
    Comando comando;
    comando.cComando = titolo.mid(cancelletto + 5);
    if (tipo == QLatin1String("HLP:"))
        comando.nTipo = kGuida;
    else if (tipo == QLatin1String("CMD:"))
        comando.nTipo = kComando;
    else if (tipo == QLatin1String("WEB:"))
        comando.nTipo = kWeb;
    else if (tipo == QLatin1String("DOC:"))
        comando.nTipo = kParola;
    else
        comando.nTipo = kMenu;
    if (comando.nTipo == kComando && !comando.cComando.isEmpty()) {
        const QChar ultimo = comando.cComando.back();
        // Only one digit is split off: "Apri12" gives option 2 and the text "Apri1". With no final
        // digit, nScheda stays 0.
        if (ultimo >= u'0' && ultimo <= u'9') {
            comando.nScheda = std::uint8_t(ultimo.unicode() - u'0');
            comando.cComando.chop(1);
        }
    }
    return comando;
}

QVariant ValoreMacro(const QString& macro, const Vista& vista, const mDittaInLinea::DatiGlobali& dati)
{
    static const QString input = QStringLiteral("qoInput");
    static const QString elenco = QStringLiteral("qoElenco");
    static const QString stampa = QStringLiteral("qoStampa");
    // The number after the prefix counts from 1, and the card index from 0. "qoInput3" is true
    // only while input is shown (2) on card 2. A bare "qoInput" gives -1.
    if (macro.startsWith(input))
        return vista.visualizza == 2 && NumeroIniziale(QStringView(macro).mid(input.size())) - 1 == vista.schedaInput;
    if (macro.startsWith(elenco))
        return vista.visualizza == 3;
    if (macro.startsWith(stampa))
        return vista.visualizza == 4 && NumeroIniziale(QStringView(macro).mid(stampa.size())) - 1 == vista.schedaStampa;
    // Checked before the "_" split, so an unknown "qo" macro never reaches the session store, even
    // if it contains "_".
    if (macro.startsWith(QLatin1String("qo")))
        return false;
    if (const qsizetype trattino = macro.indexOf(u'_'); trattino >= 0)
        return TestoPagina(dati.Item(macro.left(trattino))) == macro.mid(trattino + 1);
    return dati.Item(macro);
}

QString TestoPagina(const QVariant& valore)
{
    // Checked first, because QVariant would turn a Boolean into "true" or "false".
    if (valore.typeId() == QMetaType::Bool)
        return valore.toBool() ? QStringLiteral("Vero") : QStringLiteral("Falso");
    return valore.toString();
}

QString ScriptVoceScheda(const QString& script, int nScheda, bool visibile)
{
    QString risultato = script;
    // Only the opposite statement is rewritten, at every place it occurs. A script without it
    // comes back unchanged, and so does a script already in the wanted state.
    return risultato.replace(IstruzioneVoce(nScheda, visibile ? "none" : "block"),
                             IstruzioneVoce(nScheda, visibile ? "block" : "none"));
}

DestinazioneWeb ValutaWeb(const QString& cComando, const QStringList& cartelle)
{
    DestinazioneWeb destinazione;
    const QString testo = cComando.trimmed();
    if (testo.isEmpty())
        return destinazione;
    // In strict mode, a malformed address leaves the URL invalid, so it can only go on as a file
    // path.
    const QUrl indirizzo(testo, QUrl::StrictMode);
    const QString schema = indirizzo.scheme().toLower();
    const bool web = (schema == QLatin1String("http") || schema == QLatin1String("https")) && !indirizzo.host().isEmpty();
    const bool posta = schema == QLatin1String("mailto") && !indirizzo.path().isEmpty();
    if (indirizzo.isValid() && (web || posta)) {
        destinazione.tipo = DestinazioneWeb::Tipo::Indirizzo;
        destinazione.indirizzo = indirizzo;
        return destinazione;
    }

    QString percorso;
    if (schema == QLatin1String("file"))
        percorso = indirizzo.toLocalFile();
    else if (schema.size() > 1) // another scheme ("javascript:", "ftp:" ...); "C:" is a drive letter
        return destinazione;
    else
        percorso = QString(testo).replace(u'\\', u'/');
    if (QDir::isRelativePath(percorso)) {
        if (cartelle.isEmpty())
            return destinazione;
        // A relative name is joined to the first folder. An empty folder list refuses it.
        percorso = cartelle.first() + percorso;
    }
    const QString reale = PercorsoReale(percorso);
    for (const QString& cartella : cartelle) {
        if (cartella.isEmpty())
            continue;
        const QString radice = PercorsoReale(cartella);
        // The "/" after the root keeps a folder "doc" from matching "doc2/x". A path with ".." is
        // judged by where it lands after PercorsoReale.
        if (reale.startsWith(radice + u'/')) {
            destinazione.tipo = DestinazioneWeb::Tipo::Documento;
            destinazione.documento = reale;
            return destinazione;
        }
    }
    // No folder holds the path, so the default kind, Rifiutata, is returned.
    return destinazione;
}

} // namespace comandoPagina
