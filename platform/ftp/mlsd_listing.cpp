#include "platform/ftp/mlsd_listing.h"

#include <QByteArray>
#include <QTimeZone>

#include <array>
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

// The dates of a listing are read field by field: Qt's parser of date formats costs far more than
// the rest of a line, and a listing may hold tens of thousands of lines.

// The number `text` writes with `minDigits` to `maxDigits` digits and nothing else.
std::optional<int> digits(QByteArrayView text, qsizetype minDigits, qsizetype maxDigits)
{
    if (text.size() < minDigits || text.size() > maxDigits)
        return std::nullopt;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// 1 to 12 for "Jan" to "Dec", in any letter case.
std::optional<int> monthNumber(QByteArrayView name)
{
    static constexpr std::array<const char*, 12> names = {"jan", "feb", "mar", "apr", "may", "jun",
                                                          "jul", "aug", "sep", "oct", "nov", "dec"};
    for (std::size_t i = 0; i < names.size(); ++i)
        if (name.compare(QByteArrayView(names[i]), Qt::CaseInsensitive) == 0)
            return static_cast<int>(i) + 1;
    return std::nullopt;
}

// The moment the fields give in UTC, in local time; an invalid date when they name none.
QDateTime fromUtc(std::optional<int> year, std::optional<int> month, std::optional<int> day,
                  std::optional<int> hour = 0, std::optional<int> minute = 0, std::optional<int> second = 0)
{
    if (!year || !month || !day || !hour || !minute || !second)
        return {};
    const QDate date(*year, *month, *day);
    const QTime time(*hour, *minute, *second);
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, QTimeZone::utc()).toLocalTime();
}

// "YYYYMMDDHHMMSS" with optional ".sss", in UTC.
QDateTime parseModifyFact(QByteArrayView value)
{
    if (value.size() < 14)
        return {};
    const auto field = [&](qsizetype at, qsizetype size) { return digits(value.sliced(at, size), size, size); };
    return fromUtc(field(0, 4), field(4, 2), field(6, 2), field(8, 2), field(10, 2), field(12, 2));
}

// "hh:mm" on the 24-hour clock: the hour and the minute.
std::pair<std::optional<int>, std::optional<int>> clockTime(QByteArrayView text)
{
    const qsizetype colon = text.indexOf(':');
    if (colon < 0)
        return {};
    return {digits(text.first(colon), 2, 2), digits(text.sliced(colon + 1), 2, 2)};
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

// "mm-dd-yy" or "mm-dd-yyyy" and "hh:mmAM" or "hh:mmPM", in UTC; two-digit years are of this century.
QDateTime dosDateTime(const QByteArray& date, const QByteArray& clock)
{
    const QList<QByteArray> parts = date.split('-');
    if (parts.size() != 3)
        return {};
    std::optional<int> year = parts[2].size() == 2 ? digits(parts[2], 2, 2) : digits(parts[2], 4, 4);
    if (year && parts[2].size() == 2)
        *year += 2000;
    const QByteArray upper = clock.toUpper();
    const bool pm = upper.endsWith("PM");
    if (!pm && !upper.endsWith("AM"))
        return {};
    const auto [hour, minute] = clockTime(upper.chopped(2));
    if (!hour || *hour > 12)
        return {};
    return fromUtc(year, digits(parts[0], 2, 2), digits(parts[1], 2, 2), *hour % 12 + (pm ? 12 : 0), minute);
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
    const std::optional<int> month = monthNumber(f[5]);
    const std::optional<int> day = digits(f[6], 1, 2);
    QDateTime time;
    if (f[7].contains(':')) {
        const auto [hour, minute] = clockTime(f[7]);
        const QDate nowUtc = now.toUTC().date();
        for (int year : {nowUtc.year(), nowUtc.year() - 1}) {
            time = fromUtc(year, month, day, hour, minute);
            if (time.isValid() && time <= now.addDays(1))
                break;
        }
    } else {
        time = fromUtc(digits(f[7], 4, 4), month, day);
    }
    return QOFtpFile(QString::fromUtf8(fields->second), *size, time);
}

// "12-14-26  08:30AM  1234 name" (or "<DIR>" in place of the size).
std::optional<QOFtpFile> parseDosLine(const QByteArray& line)
{
    const auto fields = splitFields(line, 3);
    if (!fields)
        return std::nullopt;
    const QList<QByteArray>& f = fields->first;
    const std::optional<qint64> size = parseSize(f[2]);
    const QDateTime time = dosDateTime(f[0], f[1]);
    if (!size || !time.isValid())
        return std::nullopt;
    return QOFtpFile(QString::fromUtf8(fields->second), *size, time);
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
