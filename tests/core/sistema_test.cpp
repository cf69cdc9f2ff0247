/*
 * Checks system helpers that read folders and values from the settings store; the fixture points
 * the store at an ini file in a private temporary folder for each test and resets it afterwards.
 * It covers the private temporary folder, folders from settings with their defaults, path and text
 * helpers, file existence with wildcards, the reversible text scrambler, fitting tree columns and
 * the orderly-close flag.
 */
#include "core/sistema.h"
#include "platform/settings/registry.h"

#include <QDir>
#include <QFile>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

class Sistema : public ::testing::Test
{
protected:
    void SetUp() override { QORegistry::ImpostaArchivio(impostazioni.filePath(QStringLiteral("Pelvora.ini"))); }
    void TearDown() override { QORegistry::ImpostaArchivio({}); }

    QTemporaryDir impostazioni;
};

TEST_F(Sistema, TemporaryFolderIsPrivate)
{
    const QString cartella = qoVersioni::CartellaTemp();
    ASSERT_TRUE(cartella.endsWith(u'/'));
    EXPECT_TRUE(cartella.startsWith(QDir::tempPath()));
    // Qt sets both the owner and the current-user flags when the test user owns the folder, so the
    // expected set holds both, with nothing for group or others.
    EXPECT_EQ(QFile::permissions(cartella), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser
            | QFile::WriteUser | QFile::ExeUser);
}

TEST_F(Sistema, FoldersComeFromSettings)
{
    // With nothing stored, the defaults are fixed folders, each ending in a slash.
    EXPECT_EQ(qoSistema::CartellaSistema(), QStringLiteral("/usr/bin/"));
    EXPECT_EQ(qoSistema::CartellaFileComuni(), QStringLiteral("/usr/share/"));
    EXPECT_TRUE(qoVersioni::CartellaWindows().endsWith(QStringLiteral("/Tavolent/Pelvora/")));

    QORegistry programma(QStringLiteral("Software\\Tavolent\\Pelvora"));
    // A stored folder has its trailing spaces trimmed and a slash added.
    ASSERT_TRUE(programma.ScriviValore(QStringLiteral("CartellaWindows"), QStringLiteral("/var/lib/pelvora  ")));
    EXPECT_EQ(qoVersioni::CartellaWindows(), QStringLiteral("/var/lib/pelvora/"));
    ASSERT_TRUE(QORegistry(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion"))
                    .ScriviValore(QStringLiteral("CommonFilesDir"), QStringLiteral("/opt/comuni")));
    EXPECT_EQ(qoSistema::CartellaFileComuni(), QStringLiteral("/opt/comuni/"));
}

TEST_F(Sistema, PathsAndTexts)
{
    const struct
    {
        const char* prima;
        const char* dopo;
    } casi[] = {{"/dati  ", "/dati/"}, {"/dati/", "/dati/"}, {"C:\\Dati\\", "C:\\Dati\\"}, {"", "/"}};
    // AggiungiBarra trims trailing spaces and adds a slash unless the path already ends in a slash
    // of either kind; an empty path becomes "/".
    for (const auto& caso : casi) {
        QString percorso = QString::fromLatin1(caso.prima);
        qoSistema::AggiungiBarra(percorso);
        EXPECT_EQ(percorso, QString::fromLatin1(caso.dopo)) << caso.prima;
    }
    // TroncaAlNul keeps what comes before the first NUL, and returns a string without a NUL
    // unchanged.
    EXPECT_EQ(qoVersioni::TroncaAlNul(QStringLiteral("C:\\TEMP\\") + QChar(0) + QStringLiteral("resto")),
        QStringLiteral("C:\\TEMP\\"));
    EXPECT_EQ(qoVersioni::TroncaAlNul(QStringLiteral("intero")), QStringLiteral("intero"));
}

TEST_F(Sistema, FileExistsForFoldersAndPatterns)
{
    QTemporaryDir cartella;
    // An empty file is enough for the wildcard and exact checks. A folder counts as existing, and
    // a pattern in a missing folder matches nothing.
    QFile(cartella.filePath(QStringLiteral("QOTemp1.pdf"))).open(QIODevice::WriteOnly);
    EXPECT_TRUE(qoSistema::EsisteFile(cartella.path()));
    EXPECT_TRUE(qoSistema::EsisteFile(cartella.filePath(QStringLiteral("QOTemp*.*"))));
    EXPECT_TRUE(qoSistema::EsisteFile(cartella.filePath(QStringLiteral("QOTemp1.pdf"))));
    EXPECT_FALSE(qoSistema::EsisteFile(cartella.filePath(QStringLiteral("Protocollo*.*"))));
    EXPECT_FALSE(qoSistema::EsisteFile(cartella.filePath(QStringLiteral("manca/QOTemp*.*"))));
}

TEST_F(Sistema, ScramblerReadsBackWhatItScrambled)
{
    const QString chiave = QStringLiteral("Tavolent");
    const QString cifre = QStringLiteral("2718281");
    EXPECT_EQ(qoSistema::Trasforma(1, QStringLiteral("Pelvora"), chiave, cifre), QStringLiteral("^kWoeuT"));
    // A code pushed past 255 drops its character; a digit that is not one keeps the one before.
    EXPECT_EQ(qoSistema::Trasforma(1, QStringLiteral("aÿb"), QStringLiteral("A"), QStringLiteral("x9")),
        QStringLiteral("€Š"));

    // For each text, empty included, Decifra reverses Trasforma given the same key and digits.
    for (const QString& testo : {QStringLiteral("Pelvora"), QStringLiteral("ASSISTENZA/INVIO"), QStringLiteral("utente42"),
             QStringLiteral("ftp.esempio.it"), QStringLiteral("Password 2026!"), QString()})
        EXPECT_EQ(qoSistema::Decifra(qoSistema::Trasforma(1, testo, chiave, cifre), chiave, cifre), testo)
            << testo.toStdString();

    // A stored offset changes the result, so the scrambler reads it from the settings.
    ASSERT_TRUE(QORegistry(QStringLiteral("Software\\Tavolent\\Pelvora"))
                    .ScriviValore(QStringLiteral("OffsetTrasforma"), QStringLiteral("70")));
    EXPECT_NE(qoSistema::Trasforma(1, QStringLiteral("Pelvora"), chiave, cifre), QStringLiteral("^kWoeuT"));
}

TEST_F(Sistema, ColumnsFitTheirWidestContentOrHeader)
{
    QStandardItemModel modello(1, 2);
    modello.setHorizontalHeaderLabels({QStringLiteral("Codice"), QStringLiteral("D")});
    modello.setItem(0, 0, new QStandardItem(QStringLiteral("A")));
    modello.setItem(0, 1, new QStandardItem(QStringLiteral("Una descrizione piuttosto lunga dell'archivio")));
    QTreeView vista;
    vista.setModel(&modello);
    // Both columns start too narrow, so each must grow: the first to its header, the second to its
    // long cell.
    vista.setColumnWidth(0, 5);
    vista.setColumnWidth(1, 5);
    qoSistema::AdattaColonne(&vista);
    EXPECT_GE(vista.columnWidth(0), vista.fontMetrics().horizontalAdvance(QStringLiteral("Codice")));
    EXPECT_GE(vista.columnWidth(1), vista.fontMetrics().horizontalAdvance(modello.item(0, 1)->text()));
}

} // namespace

TEST_F(Sistema, OrderlyCloseIsRecordedAsTrueOrFalseAndGivesThePreviousValue)
{
    QORegistry programma(QStringLiteral("Software\\Tavolent\\Pelvora"));
    // The call returns the value stored before it, true when none is stored, and stores True or
    // False as text.
    EXPECT_TRUE(qoVersioni::ScriviChiusuraRegolare(false)); // none stored: true
    EXPECT_EQ(programma.Valore(QStringLiteral("ChiusuraRegolare")), QStringLiteral("False"));
    EXPECT_FALSE(qoVersioni::ScriviChiusuraRegolare(true));
    EXPECT_EQ(programma.Valore(QStringLiteral("ChiusuraRegolare")), QStringLiteral("True"));
    EXPECT_TRUE(qoVersioni::ScriviChiusuraRegolare(true));
}
