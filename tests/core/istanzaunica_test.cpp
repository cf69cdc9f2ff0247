#include <QProcess>

#include <gtest/gtest.h>

namespace {

bool attendiRiga(QProcess& processo, const QByteArray& riga)
{
    for (int tentativo = 0; tentativo < 100; ++tentativo) {
        if (processo.canReadLine() && processo.readLine().trimmed() == riga)
            return true;
        if (!processo.canReadLine())
            processo.waitForReadyRead(100);
    }
    return false;
}

TEST(IstanzaUnica, ASecondStartBringsTheFirstForwardAndEnds)
{
    QProcess prima;
    prima.start(QStringLiteral(ISTANZA_PROVA), {});
    ASSERT_TRUE(prima.waitForStarted());
    ASSERT_TRUE(attendiRiga(prima, "pronto"));

    QProcess seconda;
    seconda.start(QStringLiteral(ISTANZA_PROVA), {});
    ASSERT_TRUE(seconda.waitForFinished(10000));
    EXPECT_EQ(seconda.exitCode(), 3);
    EXPECT_TRUE(seconda.readAllStandardOutput().isEmpty());
    EXPECT_TRUE(attendiRiga(prima, "massimizzata"));

    prima.terminate();
    prima.waitForFinished(5000);
}

} // namespace
