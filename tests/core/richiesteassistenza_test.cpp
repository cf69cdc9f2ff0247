/*
 * Checks importing old support request text files from folder 2 into the ServizioAssistenza table
 * of the Supporto database in folder 9. Each richiesta call writes a file encoded with
 * ansi::codifica, optionally with a chosen modification time. importate runs the structure step
 * that imports, then reads the table back in ID order. A good file becomes a row and is deleted;
 * files that cannot be read stay and are listed together in one warning.
 */
#include "strutture_fixture.h"

#include "core/dichiarazioni.h"
#include "platform/text/ansi.h"

#include <QDateTime>
#include <QFile>

namespace {

class RichiesteAssistenza : public StruttureTest
{
protected:
    QString richiesta(const QString& nome, const QString& testo, const QDateTime& modifica = {})
    {
        const QString percorso = qoSistema::Percorso(2) + nome;
        QFile file(percorso);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ansi::codifica(testo));
        // The data is flushed before the time is set, so a later write on close cannot move the
        // modification time again.
        file.flush();
        if (modifica.isValid())
            file.setFileTime(modifica, QFileDevice::FileModificationTime);
        return percorso;
    }

    QString importate()
    {
        EXPECT_TRUE(mStruttureMDB::StrutturaSupporto(QStringLiteral("Supporto")));
        auto connessione = apri(qoSistema::Percorso(9) + QStringLiteral("Supporto.mdb"));
        return righe(connessione, QStringLiteral("SELECT Programma, Utente, DataOra, Protocollo, Oggetto, Descrizione,"
                                                 " Allegati, Tipo, Stato, DataUltimoMsg FROM ServizioAssistenza"
                                                 " ORDER BY ID"));
    }
};

TEST_F(RichiesteAssistenza, OldRequestBecomesASentOpenRequestAndTheFileGoes)
{
    const QDateTime inviata(QDate(2024, 3, 5), QTime(9, 30, 15));
    const QString file = richiesta(QStringLiteral("RICHIESTA-00042.TXT"),
        QStringLiteral("OGGETTO:\r\nStampa non riuscita\r\nDESCRIZIONE:\r\nLa stampa si ferma.\r\nSecondo rigo: però"),
        inviata);

    EXPECT_EQ(importate(),
        QStringLiteral("Pelvora|<null>|") + inviata.toString(Qt::ISODateWithMs)
            + QStringLiteral("|00042|Stampa non riuscita|La stampa si ferma.\r\nSecondo rigo: però|false|I|A|<null>"));
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(risposte.mostrati().isEmpty());
}

TEST_F(RichiesteAssistenza, FilesThatCannotBeImportedAreKeptAndReportedOncePerRun)
{
    const QString senzaDescrizione
        = richiesta(QStringLiteral("RICHIESTA-1.TXT"), QStringLiteral("OGGETTO:\r\nSolo oggetto\r\n"));
    const QString oggettoLungo = richiesta(QStringLiteral("RICHIESTA-2.TXT"),
        QStringLiteral("OGGETTO:\r\n") + QString(51, u'x') + QStringLiteral("\r\nDESCRIZIONE:\r\nTesto"));
    richiesta(QStringLiteral("richiesta-3.txt"), QStringLiteral("OGGETTO:\r\nBuona\r\nDESCRIZIONE:\r\nTesto"));

    // A request missing DESCRIZIONE and one with a 51-character subject are refused. The
    // lower-case file name is still read and gives protocol 3.
    const QString dopoLaPrima = importate();
    EXPECT_TRUE(dopoLaPrima.contains(QStringLiteral("|3|Buona|Testo|"))) << dopoLaPrima.toStdString();
    EXPECT_EQ(dopoLaPrima.count(u';'), 0);
    EXPECT_TRUE(QFile::exists(senzaDescrizione));
    EXPECT_TRUE(QFile::exists(oggettoLungo));
    ASSERT_EQ(risposte.mostrati().size(), 1);
    const auto& avviso = risposte.mostrati().front();
    EXPECT_TRUE(avviso.testo.contains(QStringLiteral("RICHIESTA-1.TXT: ")));
    EXPECT_TRUE(avviso.testo.contains(QStringLiteral("RICHIESTA-2.TXT: ")));
    EXPECT_EQ(avviso.codice, 48);

    // A second import adds no row and no second warning.
    EXPECT_EQ(importate(), dopoLaPrima);
    EXPECT_EQ(risposte.mostrati().size(), 1);
}

} // namespace
