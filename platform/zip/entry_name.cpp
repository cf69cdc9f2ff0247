/*
 * Accepts a zip entry name only as a plain relative path and returns its components. Anything that
 * could point outside the target folder gets nullopt.
 */
#include "platform/zip/entry_name.h"

namespace platform {

std::optional<QStringList> safeEntryPath(const QString& name)
{
    QString relative = name;
    if (relative.endsWith(QLatin1Char('/')))
        relative.chop(1);
    // The drive test refuses names such as "C:x", whose second character is a colon.
    if (relative.isEmpty() || relative.startsWith(QLatin1Char('/')) || relative.contains(QLatin1Char('\\'))
        || (relative.size() >= 2 && relative.at(1) == QLatin1Char(':')))
        return std::nullopt;
    for (const QChar c : relative)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return std::nullopt;
    // A doubled slash, as in "a//b", splits into an empty component and is refused.
    const QStringList parts = relative.split(QLatin1Char('/'));
    for (const QString& part : parts)
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return std::nullopt;
    return parts;
}

} // namespace platform
