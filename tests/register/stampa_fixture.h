#pragma once

// The program around the register print: the register tests' archive "PRV" with its menu pages,
// the print window's page, the archive's code, and the print output written to files of the
// test's folder (a PDF, or the export as CSV) instead of the dialogs.
#include "protocollo_fixture.h"
#include "tests/support/percorsi_di_prova.h"

#include "platform/print/output_choice.h"
#include "register/frmstampaprotocollo.h"
#include "shell/mainmodulo.h"

#include <QDate>
#include <QProcess>

#include <optional>

class ProvaStampa : public ProtocolloDiProva
{
protected:
    void SetUp() override
    {
        ProtocolloDiProva::SetUp();
        m_programma = m_cartella.path() + QStringLiteral("/Programma/");
        QFile::copy(PercorsoSorgenti(QStringLiteral("resources/menu/mnuStampaProtocollo.HTM")),
                    m_programma + QStringLiteral("Menu/mnuStampaProtocollo.HTM"));
        MainModulo::ImpostaCartellaProgramma(m_programma);
        mDittaInLinea::Codice = QStringLiteral("PRV");
        m_sceltaPrecedente = qoprint::setOutputChooser([this](const qoprint::StartRequest& richiesta) {
            richieste.push_back(richiesta);
            return uscita;
        });
    }

    void TearDown() override
    {
        if (m_stampa) {
            m_stampa->close();
            delete m_stampa;
        }
        qoprint::setOutputChooser(m_sceltaPrecedente);
        mDittaInLinea::Codice.clear();
        MainModulo::ImpostaCartellaProgramma({});
        ProtocolloDiProva::TearDown();
    }

    // A register entry; its id.
    struct Registrazione
    {
        long numero;
        QDate data = QDate(2024, 3, 5);
        QString duplicato = {};
        bool entrata = true;
        int indirizzo = 0;
        int classificazione = 0;
        QString oggetto = QStringLiteral("Oggetto");
        QString note = {};
        bool riservato = false;
    };
    static int Registra(const Registrazione& r)
    {
        return Riga(QStringLiteral("Protocollo"),
                    {"IDConfigurazione", "IDIndirizzo", "IDClassificazione", "Data", "Numero", "Duplicato", "Entrata",
                     "Oggetto", "Note", "Riservato"},
                    {1, r.indirizzo, r.classificazione, r.data, static_cast<qlonglong>(r.numero), r.duplicato,
                     r.entrata, r.oggetto, r.note, r.riservato});
    }

    // Inserts a row; its ID.
    static int Riga(const QString& tabella, const QStringList& colonne, const QVariantList& valori)
    {
        const QString segni = QStringLiteral("?,").repeated(colonne.size()).chopped(1);
        db().execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(tabella, colonne.join(u','), segni), valori);
        return db::Recordset::open(db(), QStringLiteral("SELECT Max(ID) FROM ") + tabella).value(0).toInt();
    }

    // The print window, set up and showing its card.
    frmStampaProtocollo& ApriStampa()
    {
        m_stampa = frmStampaProtocollo::Crea();
        m_stampa->show();
        EXPECT_TRUE(Attendi([&] { return ProvaExplorerBar::SetupConcluso(*m_stampa->qoExplorerBar1); }));
        EXPECT_EQ(m_stampa->qoExplorerBar1->Visualizza(), 2);
        return *m_stampa;
    }

    // Presses the card's OK with the output going to the file `nome` of the test's folder; the
    // file's path, empty when nothing was written.
    QString Stampa(qoprint::OutputKind tipo, const QString& nome)
    {
        const QString percorso = m_cartella.filePath(nome);
        QFile::remove(percorso);
        uscita = qoprint::OutputChoice{tipo, percorso, {}};
        m_stampa->qoExplorerBar1->ButtonOK()->click();
        EXPECT_FALSE(qoGestioneTabelle::TabellaAperta(QStringLiteral("TabProtocollo")));
        EXPECT_FALSE(qoGestioneTabelle::TabellaAperta(QStringLiteral("TabConf")));
        return QFile::exists(percorso) ? percorso : QString();
    }

    // The rows of the export, without the row of names; empty when nothing was written.
    QList<QStringList> Esportazione()
    {
        const QString percorso = Stampa(qoprint::OutputKind::Export, QStringLiteral("registro.csv"));
        QFile file(percorso);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QList<QStringList> righe = LeggiCsv(QString::fromUtf8(file.readAll()).remove(QChar(0xFEFF)));
        EXPECT_EQ(righe.value(0), QStringList({"Numero", "Data", "E/U", "Mittente / Destinatario", "Oggetto",
                                               "Riservato", "Categoria", "Note"}));
        righe.removeFirst();
        return righe;
    }

    // The first field of each export row: the register numbers printed, in order.
    QStringList NumeriStampati()
    {
        QStringList numeri;
        for (const QStringList& riga : Esportazione())
            numeri << riga.value(0);
        return numeri;
    }

    // The export as spreadsheets read it: ";" between fields, quotes around fields that hold
    // one, CR LF after each row.
    static QList<QStringList> LeggiCsv(const QString& testo)
    {
        QList<QStringList> righe;
        QStringList riga;
        QString campo;
        bool virgolette = false;
        for (qsizetype i = 0; i < testo.size(); ++i) {
            const QChar c = testo[i];
            if (virgolette) {
                if (c == u'"' && i + 1 < testo.size() && testo[i + 1] == u'"')
                    campo += testo[++i];
                else if (c == u'"')
                    virgolette = false;
                else
                    campo += c;
            } else if (c == u'"') {
                virgolette = true;
            } else if (c == u';') {
                riga << std::exchange(campo, {});
            } else if (c == u'\r' && i + 1 < testo.size() && testo[i + 1] == u'\n') {
                riga << std::exchange(campo, {});
                righe << std::exchange(riga, {});
                ++i;
            } else {
                campo += c;
            }
        }
        return righe;
    }

    // The output of a poppler tool on the file.
    static QString Poppler(const QString& programma, const QStringList& argomenti)
    {
        QProcess processo;
        processo.start(programma, argomenti);
        EXPECT_TRUE(processo.waitForFinished(-1));
        return QString::fromUtf8(processo.readAllStandardOutput());
    }

    QPointer<frmStampaProtocollo> m_stampa;
    QString m_programma;
    std::optional<qoprint::OutputChoice> uscita;
    std::vector<qoprint::StartRequest> richieste;

private:
    qoprint::OutputChooser m_sceltaPrecedente;
};
