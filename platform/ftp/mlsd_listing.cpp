#include "platform/ftp/mlsd_listing.h"

#include <QByteArray>
#include <QLocale>
#include <QTimeZone>

#include <cctype>
#include <optional>

namespace platform {

bool isPlainFileName(QStringView name)
{
    if (name.isEmpty() || name.size() > 255 || name == u"." || name == u"..")
        return false;
    for (QChar c : name) {
        const char16_t u = c.unicode();
        const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')
                           || u == '.' || u == '_' || u == '-';
        if (!plain)
            return false;
    }
    return true;
}

namespace {

// "YYYYMMDDHHMMSS" with optional ".sss", in UTC.
QDateTime parseModifyFact(QByteArrayView value)
{
    const QByteArrayView whole = value.first(std::min<qsizetype>(value.size(), 14));
    QDateTime time = QDateTime::fromString(QString::fromLatin1(whole), QStringLiteral("yyyyMMddHHmmss"));
    if (!time.isValid())
        return {};
    time.setTimeZone(QTimeZone::utc());
    return time.toLocalTime();
}

// The lines of a listing, without their line ends.
QList<QByteArray> listingLines(QByteArrayView listing)
{
    QList<QByteArray> lines = listing.toByteArray().split('\n');
    for (QByteArray& line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    return lines;
}

// The name after the first `fields` blank-separated fields of `line`, and those fields.
std::optional<std::pair<QList<QByteArray>, QByteArray>> splitFields(const QByteArray& line, int fields)
{
    QList<QByteArray> parts;
    qsizetype at = 0;
    while (parts.size() < fields) {
        while (at < line.size() && line[at] == ' ')
            ++at;
        const qsizetype end = line.indexOf(' ', at);
        if (at >= line.size() || end < 0)
            return std::nullopt;
        parts << line.sliced(at, end - at);
        at = end;
    }
    while (at < line.size() && line[at] == ' ')
        ++at;
    return std::pair{parts, line.sliced(at)};
}

// A size field; none when it is not a number from 0 to maxListedFileSize.
std::optional<qint64> parseSize(QByteArrayView text)
{
    bool ok = false;
    const qint64 size = text.toLongLong(&ok);
    return ok && size >= 0 && size <= maxListedFileSize ? std::optional{size} : std::nullopt;
}

// "-rw-r--r-- 1 owner group 1234 Dec 14 08:30 name" or "... Dec 14  2025 name".
std::optional<QOFtpFile> parseUnixLine(const QByteArray& line, const QDateTime& now)
{
    const auto fields = splitFields(line, 8);
    if (!fields || !line.startsWith('-'))
        return std::nullopt;
    const QList<QByteArray>& f = fields->first;
    const std::optional<qint64> size = parseSize(f[4]);
    if (!size)
        return std::nullopt;
    const QString monthDay = QString::fromLatin1(f[5] + ' ' + f[6]);
    const QString yearOrTime = QString::fromLatin1(f[7]);
    QDateTime time;
    const QLocale c = QLocale::c();
    if (yearOrTime.contains(u':')) {
        const QDate nowUtc = now.toUTC().date();
        for (int year : {nowUtc.year(), nowUtc.year() - 1}) {
            time = c.toDateTime(monthDay + u' ' + QString::number(year) + u' ' + yearOrTime, QStringLiteral("MMM d yyyy HH:mm"));
            time.setTimeZone(QTimeZone::utc());
            if (time.isValid() && time <= now.addDays(1))
                break;
        }
    } else {
        time = c.toDateTime(monthDay + u' ' + yearOrTime, QStringLiteral("MMM d yyyy"));
        time.setTimeZone(QTimeZone::utc());
    }
    return QOFtpFile(QString::fromUtf8(fields->second), *size, time.isValid() ? time.toLocalTime() : QDateTime());
}

// "12-14-26  08:30AM  1234 name" (or "<DIR>" in place of the size).
std::optional<QOFtpFile> parseDosLine(const QByteArray& line)
{
    const auto fields = splitFields(line, 3);
    if (!fields)
        return std::nullopt;
    const QList<QByteArray>& f = fields->first;
    const std::optional<qint64> size = parseSize(f[2]);
    const QLocale c = QLocale::c();
    const QString when = QString::fromLatin1(f[0] + ' ' + f[1]).toUpper();
    QDateTime time = c.toDateTime(when, QStringLiteral("MM-dd-yy hh:mmAP"));
    if (!time.isValid())
        time = c.toDateTime(when, QStringLiteral("MM-dd-yyyy hh:mmAP"));
    if (!size || !time.isValid())
        return std::nullopt;
    // Two-digit years are of this century.
    if (time.date().year() < 2000)
        time = time.addYears(100);
    time.setTimeZone(QTimeZone::utc());
    return QOFtpFile(QString::fromUtf8(fields->second), *size, time.toLocalTime());
}

} // namespace

std::vector<QOFtpFile> parseMlsdListing(QByteArrayView listing)
{
    std::vector<QOFtpFile> files;
    const QList<QByteArray> lines = listingLines(listing);
    for (QByteArrayView line : lines) {
        const qsizetype space = line.indexOf(' ');
        if (space < 0)
            continue;
        const QString name = QString::fromUtf8(line.sliced(space + 1));
        if (!isPlainFileName(name))
            continue;

        bool isFile = false;
        std::optional<qint64> size = 0;
        QDateTime modified;
        const QList<QByteArray> facts = line.first(space).toByteArray().split(';');
        for (QByteArrayView fact : facts) {
            const qsizetype equals = fact.indexOf('=');
            if (equals < 0)
                continue;
            const QByteArray key = fact.first(equals).toByteArray().toLower();
            const QByteArrayView value = fact.sliced(equals + 1);
            if (key == "type")
                isFile = value.compare("file", Qt::CaseInsensitive) == 0;
            else if (key == "size")
                size = parseSize(value);
            else if (key == "modify")
                modified = parseModifyFact(value);
        }
        if (isFile && size)
            files.emplace_back(name, *size, modified);
    }
    return files;
}

std::vector<QOFtpFile> parseListListing(QByteArrayView listing, const QDateTime& now)
{
    std::vector<QOFtpFile> files;
    for (const QByteArray& line : listingLines(listing)) {
        std::optional<QOFtpFile> file = line.isEmpty() ? std::nullopt
                                        : std::isdigit(static_cast<unsigned char>(line[0])) ? parseDosLine(line)
                                                                                             : parseUnixLine(line, now);
        if (file && isPlainFileName(file->Name()))
            files.push_back(std::move(*file));
    }
    return files;
}

} // namespace platform
