#pragma once

// Waiting for another thread of this process by what it does, never by the clock.
#include <QByteArray>
#include <QFile>

#include <sys/syscall.h>
#include <sys/types.h>

// The thread `thread` (a task of this process) is asleep in a timed sleep: for the code under test,
// one that waits for another's lock. Read from the kernel, so it holds however slow the machine is.
inline bool DormeAdAttendere(pid_t thread)
{
    QFile chiamata(QStringLiteral("/proc/self/task/%1/syscall").arg(thread));
    if (!chiamata.open(QIODevice::ReadOnly))
        return false;
    const long numero = chiamata.readAll().split(' ').value(0).toLong();
    return numero == SYS_clock_nanosleep || numero == SYS_nanosleep;
}
