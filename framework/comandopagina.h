#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <cstdint>
#include <optional>

namespace mDittaInLinea {
class DatiGlobali;
}

// The two channels between the task-panel control and its menu page: the commands the page writes
// into its title, and the texts the control sends back (card entries, macros and variables).
namespace comandoPagina {

// Kinds of page command (the four characters after "#").
inline constexpr std::int32_t kMenu = 0;    // "MNU:" and any unknown kind: a main-menu command
inline constexpr std::int32_t kGuida = 1;   // "HLP:"
inline constexpr std::int32_t kComando = 2; // "CMD:"
inline constexpr std::int32_t kWeb = 3;     // "WEB:"
inline constexpr std::int32_t kParola = 4;  // "DOC:" a command word without option number

struct Comando
{
    std::int32_t nTipo = kMenu;
    QString cComando;
    std::uint8_t nScheda = 0;
};

// Decodes a page title: what precedes the first "#" is ignored, the four characters after it
// (upper-cased) give the kind, the rest is the command text; for "CMD:" a last digit is split off
// as the option number. Nothing for a title without "#".
std::optional<Comando> Decodifica(const QString& titolo);

// What is on show, for the macros "qoInput"n, "qoElenco" and "qoStampa"n.
struct Vista
{
    std::int32_t visualizza = 0;
    int schedaInput = 255;
    int schedaStampa = 255;
};

// The value of a page macro: the display macros from `vista`, "name_value" as a comparison with
// the session value under name, anything else the session value itself. Throws
// mDittaInLinea::DatoMancante for a session key that the store does not hold.
QVariant ValoreMacro(const QString& macro, const Vista& vista, const mDittaInLinea::DatiGlobali& dati);

// A value as the page reads it: a Boolean "Vero" or "Falso", a number in decimal, a text as it is.
QString TestoPagina(const QVariant& valore);

// The page script with the statement that shows input card n's entry turned to "block" or to
// "none" (the page's own card switching then keeps that entry shown or hidden).
QString ScriptVoceScheda(const QString& script, int nScheda, bool visibile);

// Where a "WEB:" command may lead: an http, https or mailto address, or a document inside one of
// `cartelle` (folders ending with "/"); a relative name is taken in the first of them.
struct DestinazioneWeb
{
    enum class Tipo { Rifiutata, Indirizzo, Documento };
    Tipo tipo = Tipo::Rifiutata;
    QUrl indirizzo;
    QString documento;
};
DestinazioneWeb ValutaWeb(const QString& cComando, const QStringList& cartelle);

} // namespace comandoPagina
