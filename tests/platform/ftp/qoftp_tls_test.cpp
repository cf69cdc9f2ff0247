/*
 * Checks that a secure QOFtp session connects only when the server's certificate is among the CA
 * certificates set on the client. It then checks that a file survives an upload and download over
 * the encrypted channel.
 */
#include "tests/support/ftp_test_server.h"
#include "tests/platform/file_helpers.h"

#include <gtest/gtest.h>

TEST(FtpSecureSession, ConnectsOnlyWhenTheServerCertificateIsTrusted)
{
    FtpTestServer server({.tls = true});
    ASSERT_TRUE(server.started());
    QTemporaryDir local;
    writeFile(local.filePath("request.QOB"), "richiesta cifrata");

    {
        QOFtp ftp;
        server.configure(ftp);
        ftp.SetSecure(true);
        // Without SetCaCertificates, the test server's certificate is not trusted, so Connect ends
        // with SecureChannelFailed.
        EXPECT_EQ(complete(ftp, &QOFtp::OnConnect, [&] { return ftp.Connect(); }), QOFtp::SecureChannelFailed)
            << "a certificate that nobody vouches for";
    }

    QOFtp ftp;
    server.configure(ftp);
    ftp.SetSecure(true);
    ftp.SetCaCertificates(server.certificate());
    ASSERT_EQ(complete(ftp, &QOFtp::OnConnect, [&] { return ftp.Connect(); }), QOFtp::Success);
    EXPECT_EQ(complete(ftp, &QOFtp::OnUploadFile,
                       [&] { return ftp.UploadFile(local.filePath("request.QOB"), "request.QOB", false); }),
              QOFtp::Success);
    EXPECT_EQ(complete(ftp, &QOFtp::OnDownloadFile,
                       [&] { return ftp.DownloadFile("request.QOB", local.filePath("back.QOB"), true); }),
              QOFtp::Success);
    EXPECT_EQ(readFile(local.filePath("back.QOB")), "richiesta cifrata");
}
