/*
 * Checks the FTP listing parsers. parseMlsdListing reads machine-readable MLSD fact lines.
 * parseListListing reads Unix-style and DOS-style LIST lines against a reference time.
 * isPlainFileName is the name filter both parsers apply. Each parser keeps only regular files
 * whose names pass that filter, with a size and a time that equals the UTC instant read but is
 * held in local time. The QOFtpFiles container is also exercised: its Item and Remove are
 * one-based and throw std::out_of_range outside the range.
 */
#include "platform/ftp/mlsd_listing.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using platform::isPlainFileName;
using platform::parseListListing;
using platform::parseMlsdListing;

TEST(MlsdListing, KeepsPlainFilesWithSizeAndUtcTimeInLocalTime)
{
    // Fact names match without regard to case. A missing or unreadable modify fact keeps the entry
    // with an invalid time. A bare LF ends a line just as CRLF does. The fractional part of a
    // modify time is dropped, as the exact-second comparison below requires.
    const QByteArray listing =
        "type=cdir;modify=20260101000000; .\r\n"
        "type=pdir;modify=20260101000000; ..\r\n"
        "type=dir;modify=20260101000000; RICEZIONE\r\n"
        "Type=File;Size=1234;Modify=20261214083015.123; Pelvora-20261214-3001.QOB\r\n"
        "size=7;type=file;modify=20261214083016; con spazio.QOB\r\n"
        "type=file;size=5; __Pelvora-1.QOB\r\n"
        "type=file;size=9;modify=bad; x.TMP\n"
        "type=OS.unix=slink:/etc;size=1; link\r\n"
        "type=file;size=3;modify=20261214083016; ../escape\r\n"
        "type=file;size=3;modify=20261214083016; a;b\r\n"
        "type=file;size=3;modify=20261214083016; caff\xc3\xa8.txt\r\n"
        "garbage-without-space\r\n";

    const std::vector<QOFtpFile> files = parseMlsdListing(listing);

    // Three of the twelve lines survive. The current, parent and child folders, the link, and
    // names with a blank, a path part, a semicolon or a non-ASCII letter are dropped, as is the
    // line with no space before a name.
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[0].Name(), "Pelvora-20261214-3001.QOB");
    EXPECT_EQ(files[0].Size(), 1234);
    // QDateTime equality compares instants, so the local-time value still equals the UTC one; the
    // next check pins how it is held.
    EXPECT_EQ(files[0].DateTime(), QDateTime(QDate(2026, 12, 14), QTime(8, 30, 15), QTimeZone::utc()));
    EXPECT_EQ(files[0].DateTime().timeSpec(), Qt::LocalTime);
    EXPECT_EQ(files[1].Name(), "__Pelvora-1.QOB");
    EXPECT_FALSE(files[1].DateTime().isValid());
    EXPECT_EQ(files[2].Name(), "x.TMP");
    EXPECT_FALSE(files[2].DateTime().isValid());
}

TEST(MlsdListing, PlainFileNames)
{
    // Leading dots, dashes and underscores are accepted, as long as the whole name is not a single
    // or double dot.
    for (const char* name : {"Pelvora-20261214-3001.QOB", "_Pelvora-1.TMP", "a", "...x", "-n"})
        EXPECT_TRUE(isPlainFileName(QString::fromLatin1(name))) << name;
    // Refused: the empty name, the two dot names, either slash, a blank, control characters that
    // could smuggle a second command, a semicolon and a wildcard.
    for (const char* name : {"", ".", "..", "a/b", "../a", "a\\b", "a b", "a\r\nDELE b", "a;b", "a*"})
        EXPECT_FALSE(isPlainFileName(QString::fromLatin1(name))) << name;
    // A name of 256 characters is already over the length limit.
    EXPECT_FALSE(isPlainFileName(QString(256, u'a')));
    // Letters outside ASCII are refused, even though this one fits in Latin-1.
    EXPECT_FALSE(isPlainFileName(u"caff\u00e8"));
}

TEST(FtpFileList, IndexesFromOneAndRemovesOnlyFromTheList)
{
    // Empty braces give each item a null time.
    QOFtpFiles files({QOFtpFile("a", 1, {}), QOFtpFile("b", 2, {}), QOFtpFile("c", 3, {})});

    // Remove takes a one-based position, so 2 drops "b" and "c" moves up to position 2.
    files.Remove(2);
    ASSERT_EQ(files.Count(), 2);
    EXPECT_EQ(files.Item(1).Name(), "a");
    EXPECT_EQ(files.Item(2).Name(), "c");
    const QDateTime when(QDate(2026, 1, 2), QTime(3, 4, 5));
    // The new time is stored in the list itself, so the next Item call sees it.
    files.Item(2).SetDateTime(when);
    EXPECT_EQ(files.Item(2).DateTime(), when);
    // Both 0 and Count() + 1 lie outside the one-based range.
    EXPECT_THROW(files.Item(0), std::out_of_range);
    EXPECT_THROW(files.Item(3), std::out_of_range);
    EXPECT_THROW(files.Remove(3), std::out_of_range);
}

TEST(ListListing, ReadsUnixAndDosFormsAndKeepsOnlyPlainFiles)
{
    // now is the reference for Unix lines that show a time of day but no year.
    const QDateTime now(QDate(2026, 12, 14), QTime(12, 0), QTimeZone::utc());
    // A Unix date without a year takes the year of now, unless that would put it after now; then
    // it falls in the year before. A Unix date with a year gets midnight. DOS dates take two- or
    // four-digit years and a 12-hour clock: 12:05am is 00:05 and 12:30PM is 12:30. The total line,
    // the folders, the link, the blank name, the non-numeric size and the garbage line are all
    // dropped.
    const QByteArray listing =
        "total 12\r\n"
        "-rw-------    1 0        0            1234 Dec 14 08:30 Pelvora-20261214-3001.QOB\r\n"
        "-rw-r--r--    1 ftp      ftp             7 Dec 24  2025 Pelvora-old.QOB\r\n"
        "-rw-r--r--    1 ftp      ftp             5 Dec 20 10:00 Pelvora-lastyear.QOB\n"
        "drwxr-xr-x    2 ftp      ftp          4096 Dec 14 08:30 RICEZIONE\r\n"
        "lrwxrwxrwx    1 ftp      ftp             4 Dec 14 08:30 link -> /etc\r\n"
        "-rw-r--r--    1 ftp      ftp             3 Dec 14 08:30 con spazio.QOB\r\n"
        "-rw-r--r--    1 ftp      ftp           big Dec 14 08:30 bad-size.QOB\r\n"
        "12-14-26  08:30AM                 2048 DOS-1.QOB\r\n"
        "12-14-26  01:05PM       <DIR>          CARTELLA\r\n"
        "01-02-2026  11:59PM                 9 DOS-2.QOB\r\n"
        "12-14-26  12:05am                   4 DOS-3.QOB\r\n"
        "12-14-26  12:30PM                   6 DOS-4.QOB\r\n"
        "garbage\r\n";

    const std::vector<QOFtpFile> files = parseListListing(listing, now);

    const struct
    {
        const char* name;
        qint64 size;
        QDateTime utc;
    } expected[] = {
        {"Pelvora-20261214-3001.QOB", 1234, QDateTime(QDate(2026, 12, 14), QTime(8, 30), QTimeZone::utc())},
        {"Pelvora-old.QOB", 7, QDateTime(QDate(2025, 12, 24), QTime(0, 0), QTimeZone::utc())},
        {"Pelvora-lastyear.QOB", 5, QDateTime(QDate(2025, 12, 20), QTime(10, 0), QTimeZone::utc())},
        {"DOS-1.QOB", 2048, QDateTime(QDate(2026, 12, 14), QTime(8, 30), QTimeZone::utc())},
        {"DOS-2.QOB", 9, QDateTime(QDate(2026, 1, 2), QTime(23, 59), QTimeZone::utc())},
        {"DOS-3.QOB", 4, QDateTime(QDate(2026, 12, 14), QTime(0, 5), QTimeZone::utc())},
        {"DOS-4.QOB", 6, QDateTime(QDate(2026, 12, 14), QTime(12, 30), QTimeZone::utc())},
    };
    // Seven entries remain, in listing order: the Unix ones first, then the DOS ones.
    ASSERT_EQ(files.size(), std::size(expected));
    for (std::size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(files[i].Name(), QString::fromLatin1(expected[i].name));
        EXPECT_EQ(files[i].Size(), expected[i].size) << expected[i].name;
        EXPECT_EQ(files[i].DateTime(), expected[i].utc) << expected[i].name;
        EXPECT_EQ(files[i].DateTime().timeSpec(), Qt::LocalTime) << expected[i].name;
    }
}

TEST(ListingSizes, BothParsersLeaveOutAnEntryWhoseSizeIsNegativeAbsurdOrNotANumber)
{
    const QDateTime now(QDate(2026, 12, 14), QTime(12, 0), QTimeZone::utc());
    // Feeds the same size text to an MLSD line, a Unix LIST line and a DOS LIST line. Returns one
    // size per parser, with -1 meaning the entry was left out.
    const auto sizesRead = [&](const char* size) {
        const QByteArray text(size);
        QList<qint64> sizes;
        for (const std::vector<QOFtpFile>& files :
             {parseMlsdListing("type=file;size=" + text + "; a.QOB\r\n"),
              parseListListing("-rw-r--r--    1 ftp      ftp  " + text + " Dec 14 08:30 a.QOB\r\n", now),
              parseListListing("12-14-26  08:30AM  " + text + " a.QOB\r\n", now)})
            sizes << (files.empty() ? -1 : files.front().Size());
        return sizes;
    };

    // Refused: a negative number, the 64-bit maximum, a value past 64 bits, 1099511627777 (which
    // fits in 64 bits but is still too large), and a number with a unit suffix.
    for (const char* refused : {"-7", "9223372036854775807", "99999999999999999999", "1099511627777", "12k"})
        EXPECT_EQ(sizesRead(refused), QList<qint64>({-1, -1, -1})) << refused;
    // All three parsers keep zero, a size past the 32-bit range and maxListedFileSize itself, so
    // that ceiling is inclusive.
    for (const qint64 size : {qint64(0), qint64(3'000'000'000), platform::maxListedFileSize})
        EXPECT_EQ(sizesRead(QByteArray::number(size).constData()), QList<qint64>({size, size, size})) << size;
}
