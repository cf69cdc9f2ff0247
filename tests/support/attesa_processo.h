#pragma once

// Waiting for another process by what it does, never by the clock: on a loaded machine any fixed
// time runs out sooner or later. A process that hangs is ended by the test's own time limit.
#include <QByteArray>
#include <QProcess>

#include <functional>
#include <optional>

// The next line `processo` prints, trimmed, however long it takes; nothing when it ends first.
inline std::optional<QByteArray> ProssimaRiga(QProcess& processo)
{
    while (!processo.canReadLine())
        if (!processo.waitForReadyRead(-1) && !processo.canReadLine())
            return std::nullopt;
    return processo.readLine().trimmed();
}

// Reads `processo`'s output until it prints the line `riga` (the lines before it are dropped),
// however long that takes; false when it ends without printing it.
inline bool AttendiRiga(QProcess& processo, const QByteArray& riga)
{
    while (const std::optional<QByteArray> letta = ProssimaRiga(processo))
        if (*letta == riga)
            return true;
    return false;
}

// Looks again and again, however long it takes, until `condizione` holds or `processo` has ended,
// sleeping in between so as to leave the processor to the others; the condition's last value.
inline bool AttendiMentreLavora(QProcess& processo, const std::function<bool()>& condizione)
{
    while (!condizione())
        if (processo.state() == QProcess::NotRunning || processo.waitForFinished(20))
            return condizione();
    return true;
}
