#pragma once

#include "protocollo_fixture.h"

#include "core/sistema.h"
#include "framework/grigliacelle.h"
#include "platform/dialogs/filedialogs.h"
#include "tests/support/attesa_processo.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>

// The register window with files around it: sources in a folder of their own, the attachments
// folder, and a card filled as the user fills it.
class ProtocolloConDocumenti : public ProtocolloDiProva
{
protected:
    void SetUp() override
    {
        ProtocolloDiProva::SetUp();
        db().execute(QStringLiteral("INSERT INTO Indirizzi (DescrizioneUtente) VALUES ('Comune di Prova')"));
        db().execute(QStringLiteral("INSERT INTO Classificazioni (Descrizione) VALUES ('Circolari')"));
        db().execute(QStringLiteral("INSERT INTO Nominativi (Nominativo) VALUES ('Rossi'), ('Bianchi')"));
        QDir().mkpath(Sorgenti());
    }

    static QString Allegati() { return qoSistema::Percorso(10); }
    QString Sorgenti() const { return m_cartella.path() + QStringLiteral("/Sorgenti/"); }

    // A file with `contenuto`; its path.
    static QString Scrivi(const QString& percorso, const QByteArray& contenuto)
    {
        QFile file(percorso);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contenuto);
        return percorso;
    }
    static QByteArray Leggi(const QString& percorso)
    {
        QFile file(percorso);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<mancante>");
    }
    // The names in the attachments folder, sorted.
    static QStringList FileAllegati() { return QDir(Allegati()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name); }

    static QVariant Valore(const QString& sql, const QVariantList& parametri = {})
    {
        db::Recordset righe = db::Recordset::open(db(), sql, parametri);
        return righe.isEOF() ? QVariant() : righe.value(0);
    }
    static int Conta(const QString& tabella)
    {
        return Valore(QStringLiteral("SELECT Count(*) FROM ") + tabella).toInt();
    }

    // A new entry's card with number `numero`, the required fields and `nominativi` recipients.
    static void NuovaScheda(frmProtocollo& f, long numero, int nominativi = 0)
    {
        f.qoExplorerBar1->AggiungiScheda();
        f.Controllo<QLineEdit>("txtNumero")->setText(QString::number(numero));
        f.Controllo<QLineEdit>("txtMittente")->setText(QStringLiteral("1"));
        f.Controllo<QLineEdit>("txtClassificazione")->setText(QStringLiteral("1"));
        f.Controllo<QPlainTextEdit>("txtOggetto")->setPlainText(QStringLiteral("Convocazione"));
        auto* griglia = f.Controllo<GrigliaCelle>("grdInput", 2);
        for (int r = 1; r <= nominativi; ++r) {
            griglia->AddRow();
            griglia->setCellText(r, 1, QString::number(r));
            griglia->setCellText(r, 3, QStringLiteral("0"));
        }
    }
    // A pending attachment row of a new entry, as the attachments card writes it.
    static void AggiungiAllegato(frmProtocollo& f, int sequenza, const QString& sorgente)
    {
        auto* griglia = f.Controllo<GrigliaCelle>("grdInput", 3);
        griglia->AddRow();
        const int r = griglia->Rows();
        griglia->setCellText(r, 1, QString::number(sequenza));
        griglia->setCellText(r, 2, QStringLiteral("Allegato %1").arg(sequenza));
        griglia->setCellText(r, 3, QStringLiteral(".txt"));
        griglia->setCellText(r, 5, QStringLiteral("0"));
        griglia->setCellText(r, 6, sorgente);
    }
    // Imports `file` as the pending main document.
    static void Importa(frmProtocollo& f, const QString& file)
    {
        dialoghi::RisposteProgrammate scelta({file});
        f.lblDocumento_Click();
    }
    static void Conferma(frmProtocollo& f) { f.qoExplorerBar1->ButtonOK()->click(); }

    // Another workstation taking the archive apart in the folder `cartella` is killed in the commit
    // of its first deletion, which waits behind a third one's read, once it has set the file `nome`
    // aside; the deletion rolls back at the next access.
    static void EliminazioneUccisaNelCommit(const QString& cartella, const QString& nome)
    {
        db::Connection lettore =
            db::Connection::open(db().path(), qoGestioneTabelle::PasswordDatabase(), db::OpenMode::Existing);
        lettore.execute(QStringLiteral("BEGIN"));
        lettore.execute(QStringLiteral("SELECT Count(*) FROM Protocollo"));
        QProcess eliminazioni;
        eliminazioni.start(QStringLiteral(ELIMINAZIONI_PROVA), {db().path(), qoGestioneTabelle::PasswordDatabase(), cartella});
        // Its commit cannot go through while the read holds: the deletion waits there until killed.
        ASSERT_TRUE(AttendiMentreLavora(eliminazioni, [&] { return !QFile::exists(cartella + nome); }))
            << eliminazioni.readAllStandardOutput().toStdString();
        eliminazioni.kill();
        ASSERT_TRUE(eliminazioni.waitForFinished(-1));
        lettore.execute(QStringLiteral("ROLLBACK"));
    }
};
