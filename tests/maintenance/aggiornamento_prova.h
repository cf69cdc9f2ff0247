#pragma once

// What the update tests share: a signing key made for the test, packages, and a private registry.

#include "platform/settings/registry.h"
#include "tools/pacchettoaggiornamento/pacchetto.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <ostream>

// Readable texts in test failures.
inline void PrintTo(const QString& testo, std::ostream* uscita)
{
    *uscita << '"' << testo.toStdString() << '"';
}

namespace prova {

inline QByteArray leggi(const QString& percorso)
{
    QFile file(percorso);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<assente>");
}

inline void scrivi(const QString& percorso, const QByteArray& dati)
{
    QDir().mkpath(QFileInfo(percorso).absolutePath());
    QFile file(percorso);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << percorso.toStdString();
    file.write(dati);
}

// A fresh Ed25519 key pair: the private key is written as PEM to `pem`; the base64 public key
// is returned.
inline QString creaChiave(const QString& pem)
{
    EVP_PKEY* chiave = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
    BIO* file = BIO_new_file(QFile::encodeName(pem).constData(), "w");
    EXPECT_TRUE(chiave && file && PEM_write_bio_PrivateKey(file, chiave, nullptr, nullptr, 0, nullptr, nullptr) == 1);
    BIO_free(file);
    EVP_PKEY_free(chiave);
    return pacchetto::ChiavePubblica(pem);
}

// A package made of `corpo` and then `coda` (its trailer), with "<pacchetto>.sig" signed by the
// key of `pem`; with `firmaValida` false the signature is of other bytes.
inline void scriviPacchetto(const QString& pacchetto, const QByteArray& corpo, const QByteArray& coda, const QString& pem,
    bool firmaValida = true)
{
    scrivi(pacchetto, corpo + coda);
    scrivi(pacchetto + ".sig", pacchetto::Firma(firmaValida ? corpo + coda : corpo, pem));
}

inline QByteArray coda(const QString& versione)
{
    return "[Informazioni]\r\nVersione=" + versione.toLatin1() + "\r\n";
}

// The program's registry in a file of the test's own, forgotten at the end.
class RegistroProva
{
public:
    explicit RegistroProva(const QString& file) { QORegistry::ImpostaArchivio(file); }
    ~RegistroProva() { QORegistry::ImpostaArchivio({}); }
    RegistroProva(const RegistroProva&) = delete;
    RegistroProva& operator=(const RegistroProva&) = delete;

    static QORegistry programma() { return QORegistry(QStringLiteral("Software\\Tavolent\\Pelvora")); }
};

} // namespace prova
