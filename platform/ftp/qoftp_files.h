#pragma once

#include <QDateTime>
#include <QString>

#include <vector>

// One entry of a server listing: a bare file name of the listed folder, its size in bytes and its
// date and time (local time). The date and time can be changed; that changes only the entry.
class QOFtpFile
{
public:
    QOFtpFile(QString name, qint64 size, QDateTime dateTime);

    const QString& Name() const { return m_name; }
    qint64 Size() const { return m_size; }
    const QDateTime& DateTime() const { return m_dateTime; }
    void SetDateTime(const QDateTime& dateTime) { m_dateTime = dateTime; }

private:
    QString m_name;
    qint64 m_size;
    QDateTime m_dateTime;
};

// The listing of a server folder in the server's order. Indexes run from 1 to Count(); an index
// outside that range throws std::out_of_range. Remove() drops an entry from the list only.
class QOFtpFiles
{
public:
    explicit QOFtpFiles(std::vector<QOFtpFile> entries);

    int Count() const;
    QOFtpFile& Item(int index);
    const QOFtpFile& Item(int index) const;
    void Remove(int index);

private:
    std::size_t position(int index) const;

    std::vector<QOFtpFile> m_entries;
};
