/*
 * Runs a real SANE scan through QOScanner and checks the bitmap it leaves: header fields, row
 * padding, density, and that Qt loads it. The fixture gives SANE a private dll.conf for each test
 * and clears the variable afterwards. A device that no enabled back-end knows must set the error
 * code and leave no file.
 */
#include "platform/scanner/qoscanner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// SANE reads its back-ends from a private configuration that enables only the "test" back-end,
// which scans a generated picture without any hardware.
class Scanner : public ::testing::Test
{
protected:
    QTemporaryDir temp;

    void SetUp() override
    {
        QFile config(temp.filePath("dll.conf"));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write("test\n");
        config.close();
        // Set before the test body builds any QOScanner, so the scan reads this dll.conf.
        qputenv("SANE_CONFIG_DIR", QFile::encodeName(temp.path()));
    }
    void TearDown() override { qunsetenv("SANE_CONFIG_DIR"); }
};

template <typename T>
T field(const QByteArray& bytes, int offset)
{
    // Reads a little-endian value of type T at a byte offset, as BMP headers store them.
    return qFromLittleEndian<T>(bytes.constData() + offset);
}

} // namespace

TEST_F(Scanner, ScansAPageIntoA24BitBitmapAt5600PixelsPerMetre)
{
    QOScanner scanner;
    scanner.Dispositivo = "test:0";
    const QString path = temp.filePath("Scansione.bmp");
    // Starts at -1 so that the assertion proves Acquisisci wrote the success code.
    int errore = -1;
    scanner.Acquisisci(nullptr, path, errore);
    ASSERT_EQ(errore, QOScanner::Nessuno);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_GE(bytes.size(), 54);
    EXPECT_EQ(bytes.left(2), "BM");
    // Offsets follow the BMP layout: 2 file size, 10 pixel data start, 14 info header size, 18 and
    // 22 width and height, 28 bits per pixel, 30 compression, 38 and 42 pixels per metre.
    EXPECT_EQ(field<quint32>(bytes, 2), quint32(bytes.size()));
    EXPECT_EQ(field<quint32>(bytes, 10), 54u);
    EXPECT_EQ(field<quint32>(bytes, 14), 40u);
    const qint32 width = field<qint32>(bytes, 18);
    const qint32 height = field<qint32>(bytes, 22);
    EXPECT_GT(width, 0);
    EXPECT_GT(height, 0);
    EXPECT_EQ(field<quint16>(bytes, 28), 24);
    EXPECT_EQ(field<quint32>(bytes, 30), 0u);
    EXPECT_EQ(field<qint32>(bytes, 38), 5600);
    EXPECT_EQ(field<qint32>(bytes, 42), 5600);
    // Each row is padded to a multiple of 4 bytes: width 2 gives (6 + 3) / 4 * 4 = 8.
    EXPECT_EQ(bytes.size(), 54 + (width * 3 + 3) / 4 * 4 * height);
    EXPECT_EQ(QImage(path).size(), QSize(width, height));
    // Only the bitmap is left: the scan's own file went with its working folder.
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 2);
}

TEST_F(Scanner, SetsTheErrorFlagWhenNoScannerAnswers)
{
    QOScanner scanner;
    // Only the test back-end is enabled, so this name reaches no device.
    scanner.Dispositivo = "nessuno:0";
    const QString path = temp.filePath("Scansione.bmp");
    int errore = 0;
    scanner.Acquisisci(nullptr, path, errore);
    EXPECT_EQ(errore, QOScanner::ScannerNonRisponde);
    EXPECT_FALSE(QFileInfo::exists(path));
}
