/*
 * Verifies Ed25519 signatures of update packages with OpenSSL. The public key comes from the
 * program's registry setting, and the signature comes from a small text file beside the package.
 * PacchettoFirmato reads the signature, then the whole package, and passes both to FirmaValida.
 * Every failure along the way answers false, never an error.
 */
#include "platform/updater/firma.h"

#include "platform/settings/registry.h"

#include <QFile>

#include <openssl/evp.h>

#include <memory>

namespace aggiornamento {

QString ChiaveAggiornamenti(const QString& cProgramma)
{
    // Trimming lets blanks or a line break around the stored base64 text still decode.
    return QORegistry(QStringLiteral("Software\\Tavolent\\") + cProgramma).Valore(QStringLiteral("ChiaveAggiornamenti")).trimmed();
}

bool FirmaValida(const QByteArray& dati, const QByteArray& firmaBase64, const QString& chiavePubblicaBase64)
{
    // With AbortOnBase64DecodingErrors, any character outside the alphabet makes the result test
    // false. 88 base64 characters decode to 64 bytes, and 44 decode to 32.
    const auto chiave = QByteArray::fromBase64Encoding(chiavePubblicaBase64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto firma = QByteArray::fromBase64Encoding(firmaBase64.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    // 32 and 64 bytes are the only sizes of an Ed25519 public key and signature. Any other length
    // is refused before OpenSSL sees it.
    if (!chiave || !firma || chiave.decoded.size() != 32 || firma.decoded.size() != 64)
        return false;

    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
            reinterpret_cast<const unsigned char*>(chiave.decoded.constData()), static_cast<size_t>(chiave.decoded.size())),
        &EVP_PKEY_free);
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> contesto(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // Ed25519 uses no separate digest, so the digest type is null. The one-shot EVP_DigestVerify
    // below is used rather than update/final calls.
    if (!pkey || !contesto || EVP_DigestVerifyInit(contesto.get(), nullptr, nullptr, nullptr, pkey.get()) != 1)
        return false;
    // Only 1 means a valid signature. 0 (mismatch) and negative values (errors) both give false.
    return EVP_DigestVerify(contesto.get(), reinterpret_cast<const unsigned char*>(firma.decoded.constData()),
               static_cast<size_t>(firma.decoded.size()), reinterpret_cast<const unsigned char*>(dati.constData()),
               static_cast<size_t>(dati.size())) == 1;
}

QByteArray LeggiFirma(const QString& fileFirma)
{
    // At most 1024 bytes are read; trimmed() drops the trailing line break a text editor may add.
    QFile file(fileFirma);
    // A signature is 88 characters of base64; anything much longer is not one.
    return file.open(QIODevice::ReadOnly) ? file.read(1024).trimmed() : QByteArray();
}

bool PacchettoFirmato(const QString& pacchetto, const QString& fileFirma, const QString& chiavePubblicaBase64)
{
    // The signature is read first, so a missing or empty signature file costs no read of the
    // package.
    const QByteArray firma = LeggiFirma(fileFirma);
    QFile file(pacchetto);
    if (firma.isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    // The whole package is held in memory, because the verification takes all data at once.
    return FirmaValida(file.readAll(), firma, chiavePubblicaBase64);
}

} // namespace aggiornamento
