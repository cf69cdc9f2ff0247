/*
 * Holds a server listing as a vector of entries and maps the one-based indexes that callers use
 * onto zero-based vector positions; Item and Remove both go through position, which rejects any
 * index outside 1..Count() before the vector is touched.
 */
#include "platform/ftp/qoftp_files.h"

#include <stdexcept>
#include <string>

QOFtpFile::QOFtpFile(QString name, qint64 size, QDateTime dateTime)
    : m_name(std::move(name)), m_size(size), m_dateTime(std::move(dateTime))
{
}

QOFtpFiles::QOFtpFiles(std::vector<QOFtpFile> entries) : m_entries(std::move(entries)) {}

int QOFtpFiles::Count() const
{
    return static_cast<int>(m_entries.size());
}

QOFtpFile& QOFtpFiles::Item(int index)
{
    return m_entries[position(index)];
}

const QOFtpFile& QOFtpFiles::Item(int index) const
{
    return m_entries[position(index)];
}

void QOFtpFiles::Remove(int index)
{
    m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(position(index)));
}

// Index 1 maps to position 0 and Count() to the last one; on an empty list every index throws.
std::size_t QOFtpFiles::position(int index) const
{
    if (index < 1 || index > Count())
        throw std::out_of_range("file list index " + std::to_string(index) + " outside 1.."
                                + std::to_string(Count()));
    return static_cast<std::size_t>(index - 1);
}
