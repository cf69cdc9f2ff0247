/*
 * Builds a signed update package in a fixed order: CreaPacchetto checks the version format, the
 * folder and the key, then scriviZip writes the archive with its version trailer, and Firma signs
 * the finished file's bytes into "<out>.sig". leggiChiave is shared by all three public functions
 * and reads the PEM file anew on each call, returning null for anything that is not an Ed25519
 * private key. When signing or writing the signature fails, the package is removed.
 */
#include "tools/pacchettoaggiornamento/pacchetto.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>
#include <sys/stat.h>
#include <zip.h>

namespace pacchetto {
namespace {

using Chiave = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

// Null when the file cannot be opened, holds no readable private key, or holds a key of another
// type.
Chiave leggiChiave(const QString& chiavePrivataPem)
{
    Chiave chiave(nullptr, &EVP_PKEY_free);
    std::unique_ptr<BIO, decltype(&BIO_free)> file(BIO_new_file(QFile::encodeName(chiavePrivataPem).constData(), "r"), &BIO_free);
    if (file)
        chiave.reset(PEM_read_bio_PrivateKey(file.get(), nullptr, nullptr, nullptr));
    if (chiave && EVP_PKEY_get_id(chiave.get()) != EVP_PKEY_ED25519)
        chiave.reset();
    return chiave;
}

QString scriviZip(const QString& cartella, const QString& versione, const QString& uscita)
{
    int codice = 0;
    // ZIP_TRUNCATE makes the archive replace any existing file at uscita rather than add to it.
    zip_t* archivio = zip_open(QFile::encodeName(uscita).constData(), ZIP_CREATE | ZIP_TRUNCATE, &codice);
    if (!archivio)
        return QStringLiteral("%1: archivio non creato").arg(uscita);
    // Entries are named from the program folder, however the folder was given: a relative file
    // path would be taken as it stands.
    const QDir radice(QFileInfo(cartella).absoluteFilePath());
    QDirIterator voci(radice.path(), QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (voci.hasNext()) {
        const QString file = voci.next();
        const QByteArray nome = radice.relativeFilePath(file).toUtf8();
        struct stat info {};
        // Offset 0 and length -1 take the whole file.
        zip_source_t* sorgente = zip_source_file(archivio, QFile::encodeName(file).constData(), 0, -1);
        const zip_int64_t indice = sorgente ? zip_file_add(archivio, nome.constData(), sorgente, ZIP_FL_ENC_UTF_8) : -1;
        // Unix mode bits go in the high 16 bits of the external attributes, with the regular-file
        // type; mode 0755 gives (0x8000 | 0x1ED) << 16 = 0x81ED0000.
        if (indice < 0 || ::stat(QFile::encodeName(file).constData(), &info) != 0
            || zip_file_set_external_attributes(archivio, static_cast<zip_uint64_t>(indice), 0, ZIP_OPSYS_UNIX,
                   static_cast<zip_uint32_t>(S_IFREG | (info.st_mode & 0777)) << 16) != 0) {
            // zip_file_add takes ownership of the source only on success, so the source is freed
            // here only when the add failed.
            if (indice < 0)
                zip_source_free(sorgente);
            // Discarding closes the archive without writing it.
            zip_discard(archivio);
            return QStringLiteral("%1: voce non aggiunta").arg(file);
        }
    }
    // After CreaPacchetto's check the version is only digits and dots, so Latin-1 is exact;
    // "1.2.3" gives a 32-byte trailer.
    const QByteArray coda = "[Informazioni]\r\nVersione=" + versione.toLatin1() + "\r\n";
    // zip_close does the writing; on failure the archive stays open and must still be discarded.
    if (zip_set_archive_comment(archivio, coda.constData(), static_cast<zip_uint16_t>(coda.size())) != 0 || zip_close(archivio) != 0) {
        zip_discard(archivio);
        return QStringLiteral("%1: archivio non scritto").arg(uscita);
    }
    return {};
}

} // namespace

QByteArray Firma(const QByteArray& dati, const QString& chiavePrivataPem)
{
    const Chiave chiave = leggiChiave(chiavePrivataPem);
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> contesto(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    unsigned char firma[64];
    size_t lunghezza = sizeof firma;
    // Ed25519 signs in one pass with no digest, hence the null digest and single EVP_DigestSign;
    // the 64-byte signature becomes 88 base64 characters.
    if (!chiave || !contesto || EVP_DigestSignInit(contesto.get(), nullptr, nullptr, nullptr, chiave.get()) != 1
        || EVP_DigestSign(contesto.get(), firma, &lunghezza, reinterpret_cast<const unsigned char*>(dati.constData()),
               static_cast<size_t>(dati.size())) != 1)
        return {};
    return QByteArray(reinterpret_cast<const char*>(firma), static_cast<qsizetype>(lunghezza)).toBase64();
}

QString ChiavePubblica(const QString& chiavePrivataPem)
{
    const Chiave chiave = leggiChiave(chiavePrivataPem);
    unsigned char pubblica[32];
    size_t lunghezza = sizeof pubblica;
    if (!chiave || EVP_PKEY_get_raw_public_key(chiave.get(), pubblica, &lunghezza) != 1)
        return {};
    // The raw 32-byte key becomes 44 base64 characters.
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(pubblica), static_cast<qsizetype>(lunghezza)).toBase64());
}

QString CreaPacchetto(const QString& cartella, const QString& versione, const QString& chiavePrivataPem, const QString& uscita)
{
    static const QRegularExpression formato(QStringLiteral("^\\d{1,4}\\.\\d{1,4}\\.\\d{1,4}$"));
    if (!formato.match(versione).hasMatch())
        return QStringLiteral("versione non valida: %1 (attesa a.b.c)").arg(versione);
    if (!QFileInfo(cartella).isDir())
        return QStringLiteral("%1: cartella non trovata").arg(cartella);
    // Checked before any file is written, so a bad key leaves nothing behind.
    if (leggiChiave(chiavePrivataPem) == nullptr)
        return QStringLiteral("%1: nessuna chiave privata Ed25519").arg(chiavePrivataPem);
    // A stale signature is removed first so it can never sit beside a newer or failed package.
    QFile::remove(uscita + QStringLiteral(".sig"));
    if (QString errore = scriviZip(cartella, versione, uscita); !errore.isEmpty())
        return errore;
    QFile pacchetto(uscita);
    // The bytes signed are those written by zip_close.
    const QByteArray firma = pacchetto.open(QIODevice::ReadOnly) ? Firma(pacchetto.readAll(), chiavePrivataPem) : QByteArray();
    QFile fileFirma(uscita + QStringLiteral(".sig"));
    if (firma.isEmpty() || !fileFirma.open(QIODevice::WriteOnly) || fileFirma.write(firma) != firma.size()) {
        QFile::remove(uscita);
        return QStringLiteral("%1: firma non scritta").arg(uscita);
    }
    return {};
}

} // namespace pacchetto
