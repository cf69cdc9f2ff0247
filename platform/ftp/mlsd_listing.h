#pragma once

#include "platform/ftp/qoftp_files.h"

#include <QByteArrayView>
#include <QStringView>

#include <vector>

namespace platform {

// True for a name that can only mean a file of the current server folder: letters, digits, ".",
// "_" and "-", at most 255 characters, and not "." or "..". Names from the server and names given
// to the FTP client are both held to it, so that no name ever walks to another folder or carries
// a second command.
bool isPlainFileName(QStringView name);

// The largest size a listed file is believed to have (1 TiB): both parsers leave out an entry whose
// size is larger, negative or not a number, so that sums of listed sizes stay far from overflowing.
constexpr qint64 maxListedFileSize = qint64(1) << 40;

// The files of a machine-readable listing (MLSD reply, one "fact=value;...; name" line each):
// plain files only, with a plain name; folders and other names are left out. "modify" is UTC and
// comes back in local time; a missing size is 0 and a missing time an invalid date.
std::vector<QOFtpFile> parseMlsdListing(QByteArrayView listing);

// The files of a LIST reply in the Unix form ("-rw-r--r-- 1 user group size Mon dd hh:mm|yyyy name")
// or the DOS form ("mm-dd-yy hh:mmAM size name", "<DIR>" for folders): plain files with a plain name
// only, as above. The times are taken as UTC, as the servers that list this way give them, and come
// back in local time; a date without a year is the latest one not after `now` + 1 day.
std::vector<QOFtpFile> parseListListing(QByteArrayView listing, const QDateTime& now);

} // namespace platform
