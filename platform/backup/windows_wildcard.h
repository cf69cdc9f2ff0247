#pragma once

#include <QString>

namespace platform {

// Whether a file name matches a Windows wildcard pattern: "*" stands for any run of characters,
// "?" for one character, everything else (brackets and braces too) for itself, compared without
// regard to case. As on Windows, a pattern ending in ".*" also matches names without a dot, so
// "*.*" matches every name.
bool matchesWindowsWildcard(const QString& pattern, const QString& name);

} // namespace platform
