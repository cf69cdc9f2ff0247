#include "platform/ftp/mlsd_listing.h"

#include <QByteArray>
#include <QTimeZone>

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

} // namespace

std::vector<QOFtpFile> parseMlsdListing(QByteArrayView listing)
{
    std::vector<QOFtpFile> files;
    const QList<QByteArray> lines = listing.toByteArray().split('\n');
    for (QByteArrayView line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        const qsizetype space = line.indexOf(' ');
        if (space < 0)
            continue;
        const QString name = QString::fromUtf8(line.sliced(space + 1));
        if (!isPlainFileName(name))
            continue;

        bool isFile = false;
        qint64 size = 0;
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
                size = value.toLongLong();
            else if (key == "modify")
                modified = parseModifyFact(value);
        }
        if (isFile)
            files.emplace_back(name, size, modified);
    }
    return files;
}

} // namespace platform
