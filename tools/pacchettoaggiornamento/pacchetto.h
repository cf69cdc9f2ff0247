#pragma once

#include <QString>

// Release of program updates: the package "<out>" is a zip archive of every file below a folder
// (names relative to it, Unix permission bits kept) whose zip comment is the trailer
// "[Informazioni]" CR LF "Versione=<version>" CR LF; "<out>.sig" beside it holds the base64
// Ed25519 signature of the package's bytes, made with the release's private key (PEM).
namespace pacchetto {

// Builds the package and its signature. Empty on success, otherwise the reason (nothing usable
// is left at `uscita` then).
QString CreaPacchetto(const QString& cartella, const QString& versione, const QString& chiavePrivataPem, const QString& uscita);

// The base64 public key of a PEM private key, the value of the setting `ChiaveAggiornamenti`;
// empty when the file holds no Ed25519 key.
QString ChiavePubblica(const QString& chiavePrivataPem);

// Signs bytes with the PEM private key: the base64 signature, empty on failure.
QByteArray Firma(const QByteArray& dati, const QString& chiavePrivataPem);

} // namespace pacchetto
