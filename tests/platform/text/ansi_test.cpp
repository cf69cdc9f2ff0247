/*
 * Checks ansi::codifica and ansi::decodifica against the Windows code page.
 */
#include "platform/text/ansi.h"

#include <gtest/gtest.h>

TEST(Ansi, EveryByteRoundTrips)
{
    QByteArray tutti;
    for (int b = 0; b < 256; ++b)
        tutti.append(static_cast<char>(b));
    EXPECT_EQ(ansi::codifica(ansi::decodifica(tutti)), tutti);
}

TEST(Ansi, UsesTheWindowsCodePageAndMarksWhatItLacks)
{
    EXPECT_EQ(ansi::decodifica("\x80\xe8\x92"), QStringLiteral("€è’"));
    // The emoji is two UTF-16 units, hence two question marks.
    EXPECT_EQ(ansi::codifica(QStringLiteral("€ è Ω 😀")), QByteArray("\x80 \xe8 ? ??"));
}
