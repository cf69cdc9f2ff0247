#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace platform {

// The folder components of a zip entry name when the name is a plain relative path: no absolute
// path or drive letter, no "." or ".." component, no backslash (a Windows separator smuggled into
// a name), no empty component and no control character. A trailing "/" (a folder entry) is
// dropped. Gives nothing for any other name, so nothing it accepts can leave the target folder.
std::optional<QStringList> safeEntryPath(const QString& name);

} // namespace platform
