/*
 * Opens libzip archives as owning pointers and gives libzip's error text as QString.
 */
#include "platform/zip/zip_handle.h"

#include <QFile>

namespace platform {

ZipArchive openZipArchive(const QString& path, int flags, QString& error)
{
    int code = 0;
    ZipArchive archive(zip_open(QFile::encodeName(path).constData(), flags, &code));
    if (!archive) {
        zip_error_t reason;
        // zip_open fails with only a code; wrapping it in a zip_error_t yields its text.
        zip_error_init_with_code(&reason, code);
        error = QString::fromUtf8(zip_error_strerror(&reason));
        zip_error_fini(&reason);
    }
    return archive;
}

QString zipErrorText(zip_t* archive)
{
    return QString::fromUtf8(zip_error_strerror(zip_get_error(archive)));
}

} // namespace platform
