/*
 * Hashes both texts to SHA-256 digests, so CRYPTO_memcmp always compares 32 bytes whatever the
 * lengths typed or stored.
 */
#include "shell/passwordarchivio.h"

#include <openssl/crypto.h>
#include <openssl/sha.h>

#include <array>

namespace mPasswordArchivio {

namespace {

std::array<unsigned char, SHA256_DIGEST_LENGTH> Impronta(const QString& testo)
{
    const QByteArray byte = testo.toUtf8();
    std::array<unsigned char, SHA256_DIGEST_LENGTH> impronta{};
    SHA256(reinterpret_cast<const unsigned char*>(byte.constData()), static_cast<size_t>(byte.size()), impronta.data());
    return impronta;
}

} // namespace

bool Coincide(const QString& digitata, const QVariant& memorizzata)
{
    // A Null variant is rejected before toString, and text that converts to empty is rejected too,
    // so an unset password matches nothing, not even an empty entry.
    if (memorizzata.isNull())
        return false;
    const QString attesa = memorizzata.toString();
    if (attesa.isEmpty())
        return false;
    const auto a = Impronta(digitata);
    const auto b = Impronta(attesa);
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

} // namespace mPasswordArchivio
