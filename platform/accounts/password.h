#pragma once

#include <QString>

// Password storage of the user accounts: salted scrypt hashes (OpenSSL), written as
// "scrypt$<N>$<r>$<p>$<salt, base64>$<hash, base64>" so that the cost can grow later while
// stored hashes keep working.
namespace utenti {

// A new hash of `password` with a fresh random salt. Throws std::runtime_error when the system
// gives no random bytes.
QString ImprontaPassword(const QString& password);

// True when `password` matches `impronta`; the comparison takes the same time wherever the
// hashes differ. A malformed `impronta` matches nothing.
bool VerificaPassword(const QString& password, const QString& impronta);

// Spends the time of one check without matching anything, so that an unknown user name answers
// as slowly as a wrong password.
void VerificaFittizia(const QString& password);

// The reason why `password` cannot become a new password, or an empty text when it can: at least
// 8 characters, not only blanks.
QString ControllaNuovaPassword(const QString& password);

} // namespace utenti
