#pragma once

#include <QString>

#include <zip.h>

#include <memory>

namespace platform {

// An open libzip archive. Dropping it discards every change that zip_close did not write.
struct ZipDiscard {
    void operator()(zip_t* archive) const noexcept { zip_discard(archive); }
};
using ZipArchive = std::unique_ptr<zip_t, ZipDiscard>;

// Opens `path` with libzip's `flags`; on failure gives an empty pointer and puts libzip's reason
// into `error`.
ZipArchive openZipArchive(const QString& path, int flags, QString& error);

// The text of libzip's last error on `archive`.
QString zipErrorText(zip_t* archive);

} // namespace platform
