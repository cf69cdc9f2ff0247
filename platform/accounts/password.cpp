/*
 * Hashes and checks account passwords with OpenSSL's scrypt. ImprontaPassword draws a 16-byte
 * salt, derives a 32-byte hash at kCosto, and joins scheme, cost, salt and hash with '$'.
 * VerificaPassword splits a stored text with scomponi and derives again at the cost stored there,
 * so hashes made at another cost still verify. deriva is the only caller of scrypt and wipes its
 * UTF-8 copy of the password.
 */
#include "platform/accounts/password.h"

#include <QByteArray>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdint>
#include <stdexcept>

namespace utenti {

namespace {

constexpr const char* kSchema = "scrypt";

// scrypt's cost: N (CPU and memory), r (block size), p (parallel lanes); 2^15, 8, 3 is the usual
// advice for 32 MiB of memory per check.
struct Costo {
    std::uint64_t n = 0;
    std::uint64_t r = 0;
    std::uint64_t p = 0;
};
constexpr Costo kCosto{32768, 8, 3};
// scrypt needs about 128·N·r bytes: 128 × 32768 × 8 = 32 MiB at kCosto, well under this limit.
constexpr std::uint64_t kMemoriaMassima = 256ull * 1024 * 1024;  // refuses stored costs beyond it
constexpr int kLunghezzaSale = 16;
constexpr int kLunghezzaHash = 32;
constexpr int kLunghezzaMinima = 8;

// Wipes the copy of the password when it goes out of scope.
struct PasswordUtf8 {
    explicit PasswordUtf8(const QString& password) : bytes(password.toUtf8()) {}
    // Zeroes the UTF-8 bytes before the QByteArray frees them; copying is deleted so that no
    // second buffer escapes the wipe.
    ~PasswordUtf8() { OPENSSL_cleanse(bytes.data(), size_t(bytes.size())); }
    PasswordUtf8(const PasswordUtf8&) = delete;
    PasswordUtf8& operator=(const PasswordUtf8&) = delete;
    QByteArray bytes;
};

// The hash, or an empty array when the cost is one that scrypt refuses.
QByteArray deriva(const QString& password, const QByteArray& sale, const Costo& costo)
{
    const PasswordUtf8 utf8(password);
    QByteArray hash(kLunghezzaHash, '\0');
    if (EVP_PBE_scrypt(utf8.bytes.constData(), size_t(utf8.bytes.size()),
                       reinterpret_cast<const unsigned char*>(sale.constData()), size_t(sale.size()), costo.n, costo.r,
                       costo.p, kMemoriaMassima, reinterpret_cast<unsigned char*>(hash.data()), kLunghezzaHash) != 1) {
        // Empties OpenSSL's error queue so the failure is not left behind for a later OpenSSL
        // call.
        ERR_clear_error();
        return {};
    }
    return hash;
}

// A stored hash taken apart; an empty hash when it is not one of ours.
struct Parti {
    Costo costo;
    QByteArray sale;
    QByteArray hash;
};

Parti scomponi(const QString& impronta)
{
    const QStringList parti = impronta.split('$');
    // Expects six fields, as in scrypt$32768$8$3$<salt>$<hash>; any other count or another scheme
    // name gives an empty Parti.
    if (parti.size() != 6 || parti[0] != QLatin1String(kSchema))
        return {};
    Parti risultato;
    bool letti[3] = {};
    risultato.costo = {parti[1].toULongLong(&letti[0]), parti[2].toULongLong(&letti[1]),
                       parti[3].toULongLong(&letti[2])};
    const auto sale = QByteArray::fromBase64Encoding(parti[4].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto hash = QByteArray::fromBase64Encoding(parti[5].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // An unreadable number, base64 that fails to decode, an empty salt or a hash that is not 32
    // bytes rejects the whole text; the empty hash is how VerificaPassword learns this.
    if (!letti[0] || !letti[1] || !letti[2] || !sale || !hash || sale.decoded.isEmpty() ||
        hash.decoded.size() != kLunghezzaHash)
        return {};
    risultato.sale = sale.decoded;
    risultato.hash = hash.decoded;
    return risultato;
}

} // namespace

QString ImprontaPassword(const QString& password)
{
    QByteArray sale(kLunghezzaSale, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(sale.data()), kLunghezzaSale) != 1)
        throw std::runtime_error("generazione casuale non disponibile");
    const QByteArray hash = deriva(password, sale, kCosto);
    if (hash.isEmpty())
        throw std::runtime_error("calcolo dell'impronta della password non riuscito");
    return QStringList{kSchema,
                       QString::number(kCosto.n),
                       QString::number(kCosto.r),
                       QString::number(kCosto.p),
                       QString::fromLatin1(sale.toBase64()),
                       QString::fromLatin1(hash.toBase64())}
        .join('$');
}

bool VerificaPassword(const QString& password, const QString& impronta)
{
    const Parti parti = scomponi(impronta);
    if (parti.hash.isEmpty())
        return false;
    const QByteArray hash = deriva(password, parti.sale, parti.costo);
    // CRYPTO_memcmp takes the same time wherever the bytes differ; scomponi already made the
    // stored hash 32 bytes long.
    return !hash.isEmpty() && CRYPTO_memcmp(hash.constData(), parti.hash.constData(), kLunghezzaHash) == 0;
}

void VerificaFittizia(const QString& password)
{
    // A fixed salt suffices because the result is discarded; only the time of one derivation at
    // kCosto matters.
    static const QByteArray sale(kLunghezzaSale, '\x5a');
    deriva(password, sale, kCosto);
}

QString ControllaNuovaPassword(const QString& password)
{
    // Text of blanks only, e.g. eight spaces, is refused before the length is counted.
    if (password.trimmed().isEmpty())
        return QStringLiteral("La password non può essere vuota.");
    // QString::size counts UTF-16 units, so a character outside the BMP counts as two.
    if (password.size() < kLunghezzaMinima)
        return QStringLiteral("La password deve avere almeno %1 caratteri.").arg(kLunghezzaMinima);
    return {};
}

} // namespace utenti
