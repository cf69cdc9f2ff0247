/*
 * Checks that documents and addresses reach the system launcher only when the opener accepts them.
 * The fixture swaps the launcher for a lambda that records each URL and reports success, so
 * nothing is really started. It puts the default back after every test. Each test writes its files
 * into a temporary directory and then compares the returned Esito with the list of URLs that
 * reached the launcher.
 */
#include "platform/desktop/opener.h"

#include "../file_helpers.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using apertura::Esito;

class Apertura : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every accepted open ends here, so `aperti` shows exactly what would have been launched,
        // and in what order.
        apertura::ImpostaLanciatore([this](const QUrl& indirizzo) {
            aperti.append(indirizzo);
            return true;
        });
    }
    // An empty function is handed over so that later tests do not keep this fixture's lambda,
    // which captures `this`.
    void TearDown() override { apertura::ImpostaLanciatore({}); }

    // Writes `contenuto` under `nome` in the temporary directory and returns the full path, ready
    // to pass to the opener.
    QString file(const QString& nome, const QByteArray& contenuto)
    {
        const QString percorso = cartella.filePath(nome);
        writeFile(percorso, contenuto);
        return percorso;
    }

    QTemporaryDir cartella;
    QList<QUrl> aperti;
};

TEST_F(Apertura, OpensDocumentsWithTheDefaultProgram)
{
    // The third file has no extension, so acceptance does not depend on a known suffix.
    for (const QString& documento : {file(QStringLiteral("Protocollo12.pdf"), "%PDF-1.4\n%\xe2\xe3\n"),
             file(QStringLiteral("QOTemp3.txt"), "Gentile cliente,\n"), file(QStringLiteral("Protocollo13"), "testo")}) {
        EXPECT_EQ(apertura::ApriDocumento(documento), Esito::Aperto) << documento.toStdString();
        // The launcher gets a file URL built from the local path, not the bare path.
        EXPECT_EQ(aperti.last(), QUrl::fromLocalFile(documento));
    }
}

TEST_F(Apertura, RefusesWhatRunsWhateverItsName)
{
    // The test program's own first 4096 bytes give content that really is an executable, whatever
    // name it is saved under.
    QFile programma(QCoreApplication::applicationFilePath());
    ASSERT_TRUE(programma.open(QIODevice::ReadOnly));
    const QByteArray elf = programma.read(4096);
    // Names that look like documents carry runnable content, and the other names are of types that
    // run by themselves. All must be refused.
    const QString casi[] = {
        file(QStringLiteral("fattura.pdf"), "#!/bin/sh\nrm -rf \"$HOME\"\n"),
        file(QStringLiteral("lettera.doc"), elf),
        file(QStringLiteral("lettera"), elf),
        file(QStringLiteral("avvia.sh"), "echo ciao\n"),
        file(QStringLiteral("Documento.desktop"), "[Desktop Entry]\nType=Application\nExec=xterm\n"),
        file(QStringLiteral("setup.exe"), "MZ\x90\x00"),
    };
    for (const QString& caso : casi)
        EXPECT_EQ(apertura::ApriDocumento(caso), Esito::TipoRifiutato) << caso.toStdString();
    // A missing file and a directory are both reported as FileMancante, not as a refused type.
    EXPECT_EQ(apertura::ApriDocumento(cartella.filePath(QStringLiteral("manca.pdf"))), Esito::FileMancante);
    EXPECT_EQ(apertura::ApriDocumento(cartella.path()), Esito::FileMancante);
    // Not one refused or missing case may reach the launcher.
    EXPECT_TRUE(aperti.isEmpty());
}

TEST_F(Apertura, OpensOnlyWebAndMailAddresses)
{
    EXPECT_EQ(apertura::ApriIndirizzo(QUrl(QStringLiteral("https://www.example.com/"))), Esito::Aperto);
    EXPECT_EQ(apertura::ApriIndirizzo(QUrl(QStringLiteral("mailto:assistenza@example.com"))), Esito::Aperto);
    // The empty URL is refused too, together with the local file, script and network-share
    // schemes.
    for (const char* rifiutato : {"file:///usr/bin/xterm", "javascript:alert(1)", "smb://server/x", ""})
        EXPECT_EQ(apertura::ApriIndirizzo(QUrl(QString::fromUtf8(rifiutato))), Esito::IndirizzoRifiutato) << rifiutato;
    // Only the https and mailto addresses got through.
    EXPECT_EQ(aperti.size(), 2);
}

} // namespace
