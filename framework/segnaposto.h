#pragma once

#include <QChar>
#include <QString>
#include <QVariant>

#include <functional>

// Session values in the list query of a menu page: "{" name "}" in the select list, "[" name "]"
// in the FROM and WHERE parts.
namespace segnaposto {

// The text a session value takes in SQL: a Boolean is "True" or "False" whatever the language;
// anything else its default text.
QString TestoValore(const QVariant& valore);

// Replaces each `apertura` name `chiusura` of `testo` by the text of `valore(name)`. Each name is
// looked up once, however often it occurs. What a value puts in is final text: the resolution
// never searches inside it, so a value holding the marks is used as it is and the loop always
// ends. An opening mark with no closing mark after it is left as it stands. Whatever `valore`
// throws for a name that has no value goes to the caller.
QString Risolvi(const QString& testo, QChar apertura, QChar chiusura,
                const std::function<QVariant(const QString&)>& valore);

// The same with the values of the session-data store (mDittaInLinea::DatoMancante for a name
// that the store does not hold).
QString RisolviDatiGlobali(const QString& testo, QChar apertura, QChar chiusura);

} // namespace segnaposto
