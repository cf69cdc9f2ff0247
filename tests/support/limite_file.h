#pragma once

#include <csignal>

#include <sys/resource.h>

// A limit on the size of the files this process writes, as a full disk sets one; lifted when it goes.
// A write past the limit fails with EFBIG.
class LimiteFile
{
public:
    explicit LimiteFile(rlim_t byte)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_prima);
        m_segnale = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limite = m_prima;
        limite.rlim_cur = byte;
        ::setrlimit(RLIMIT_FSIZE, &limite);
    }
    ~LimiteFile()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_prima);
        std::signal(SIGXFSZ, m_segnale);
    }
    LimiteFile(const LimiteFile&) = delete;
    LimiteFile& operator=(const LimiteFile&) = delete;

private:
    rlimit m_prima{};
    void (*m_segnale)(int) = nullptr;
};
