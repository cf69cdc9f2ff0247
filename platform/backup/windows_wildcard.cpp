/*
 * Matches file names against Windows wildcard patterns: matchesWindowsWildcard runs one
 * case-insensitive linear match and, when the pattern ends in ".*", tries once more with those two
 * characters removed.
 */
#include "platform/backup/windows_wildcard.h"

namespace platform {

namespace {

bool sameLetter(QChar a, QChar b)
{
    return a.toCaseFolded() == b.toCaseFolded();
}

// Linear matching with one remembered star: on a mismatch the last star takes one more character.
bool matches(QStringView pattern, QStringView name)
{
    qsizetype p = 0;
    qsizetype n = 0;
    qsizetype star = -1;
    qsizetype resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == QLatin1Char('*')) {
            star = p++;
            resume = n;
        } else if (p < pattern.size() && (pattern[p] == QLatin1Char('?') || sameLetter(pattern[p], name[n]))) {
            ++p;
            ++n;
        } else if (star >= 0) {
            // Backtrack: the last star takes one more character. For "*b" on "ab", 'b' fails
            // against 'a', so matching restarts at n = 1 and then succeeds.
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    // Trailing stars match the empty rest, so "ab*" matches "ab".
    while (p < pattern.size() && pattern[p] == QLatin1Char('*'))
        ++p;
    return p == pattern.size();
}

} // namespace

bool matchesWindowsWildcard(const QString& pattern, const QString& name)
{
    if (matches(pattern, name))
        return true;
    return pattern.endsWith(QLatin1String(".*")) && matches(QStringView(pattern).chopped(2), name);
}

} // namespace platform
