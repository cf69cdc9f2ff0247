/*
 * Checks running an external program and waiting for it. The wait keeps the event loop turning,
 * can be cut short by a timeout, and reports through the message box a program that cannot start.
 * The last test finds and ends a running program by its exact file name.
 */
#include "core/messaggio.h"
#include "core/processi.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

TEST(Processi, RunAndWaitKeepsEventsRunningUntilTheProgramEnds)
{
    bool eventoEseguito = false;
    // The 50 ms timer can fire only if events are processed during the 0.3 s wait.
    QTimer::singleShot(50, [&] { eventoEseguito = true; });
    EXPECT_EQ(qoSistema::EseguiEAttendi(QStringLiteral("sleep"), {QStringLiteral("0.3")}),
        qoSistema::EsitoEsecuzione::Terminato);
    EXPECT_TRUE(eventoEseguito);
}

TEST(Processi, TheWaitIsBounded)
{
    QElapsedTimer tempo;
    tempo.start();
    // A program far longer than any start on a loaded machine: an unbounded wait would last it out.
    EXPECT_EQ(qoSistema::EseguiEAttendi(QStringLiteral("sleep"), {QStringLiteral("60")}, 200ms),
        qoSistema::EsitoEsecuzione::TempoScaduto);
    // Thirty seconds leaves room for a slow machine while staying far below the 60 s program.
    EXPECT_LT(tempo.elapsed(), 30000);
}

TEST(Processi, AProgramThatCannotStartIsReportedAndTheWaitReturns)
{
    qoSistema::RisposteMessaggio risposte;
    // The argument holds shell punctuation. The report begins with the program path and a CRLF,
    // with code 48 and the title Error.
    EXPECT_EQ(qoSistema::EseguiEAttendi(QStringLiteral("/nessun/programma"), {QStringLiteral("; rm -rf /")}),
        qoSistema::EsitoEsecuzione::AvvioFallito);
    ASSERT_EQ(risposte.mostrati().size(), 1);
    EXPECT_TRUE(risposte.mostrati()[0].testo.startsWith(QStringLiteral("Error starting task /nessun/programma\r\n")));
    EXPECT_EQ(risposte.mostrati()[0].codice, 48);
    EXPECT_EQ(risposte.mostrati()[0].titolo, QStringLiteral("Error"));
}

TEST(Processi, FindsAndEndsTheUsersProgramsByTheirFullName)
{
    QTemporaryDir cartella;
    // A name longer than the 15 characters the kernel keeps as the short name.
    const QString nome = QStringLiteral("PelvoraTeleAssistenza.bin");
    const QString programma = cartella.filePath(nome);
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), programma));
    QProcess processo;
    processo.start(programma, {QStringLiteral("30")});
    ASSERT_TRUE(processo.waitForStarted(-1));

    // The match is on the full name and is case-sensitive: neither the lower-case form, nor the
    // first 15 characters, nor an empty name matches.
    EXPECT_TRUE(qoSistema::ProcessoAttivo(nome));
    EXPECT_FALSE(qoSistema::ProcessoAttivo(nome.toLower()));
    EXPECT_FALSE(qoSistema::ProcessoAttivo(nome.left(15)));
    EXPECT_FALSE(qoSistema::ProcessoAttivo(QString()));

    qoSistema::TerminaProcesso(nome);
    EXPECT_TRUE(processo.waitForFinished(-1));
    // CrashExit is what QProcess reports for a program ended by a signal, so the copy did not exit
    // on its own.
    EXPECT_EQ(processo.exitStatus(), QProcess::CrashExit);
    EXPECT_FALSE(qoSistema::ProcessoAttivo(nome));
}

} // namespace
