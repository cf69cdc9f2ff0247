#pragma once

#include <QByteArray>
#include <QString>

// Ed25519 signatures of update packages. The signature file "<package>.sig" beside a package holds
// the base64 signature of the package's bytes; the public key is the setting
// `ChiaveAggiornamenti` (base64 of the 32-byte key) of the program's registry key. Without a
// usable key nothing is trusted.
namespace aggiornamento {

// The setting `ChiaveAggiornamenti` of "Software\Tavolent\<cProgramma>".
QString ChiaveAggiornamenti(const QString& cProgramma);

// True when `firmaBase64` is a valid signature of `dati` under the base64 public key. Every
// malformed input (key, signature) answers false.
bool FirmaValida(const QByteArray& dati, const QByteArray& firmaBase64, const QString& chiavePubblicaBase64);

// The signature file's text without surrounding blanks; empty when it cannot be read.
QByteArray LeggiFirma(const QString& fileFirma);

// True when the package at `pacchetto` verifies against the signature file `fileFirma`.
bool PacchettoFirmato(const QString& pacchetto, const QString& fileFirma, const QString& chiavePubblicaBase64);

} // namespace aggiornamento
