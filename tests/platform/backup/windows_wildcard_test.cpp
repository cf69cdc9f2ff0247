/*
 * Checks matchesWindowsWildcard against a table of pattern, name and expected result, written as
 * UTF-8 literals.
 */
#include "platform/backup/windows_wildcard.h"

#include <gtest/gtest.h>

TEST(WindowsWildcard, MatchesLikeWindowsDoes)
{
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    // "*.*" matches names with no dot and "abc.*" matches "abc". Case is ignored, accented letters
    // included; "?" takes exactly one character, "*a*b" needs a final b, and brackets are plain
    // characters.
    const Case cases[] = {
        {"*.*", "ABC", true},
        {"*.*", "a.b.c", true},
        {"abc.*", "abc", true},
        {"{ARCHIVIO}{DEMO}*.*", "{archivio}{demo}{DESCRIZIONE}", true},
        {"{ARCHIVIO}{DEMO}*.*", "{ARCHIVIO}{DEMO}{ALLEGATI}12", true},
        {"{ARCHIVIO}{DEMO}*.*", "{ARCHIVIO}{DEMO2}Protocollo.mdb", false},
        {"{ARCHIVIO}*.*", "{ARCHIVIO}", true},
        {"*.Mdb", "PROTOCOLLO.MDB", true},
        {"*.mdb", "Protocollo.mdb.bak", false},
        {"*.txt", "notes", false},
        {"a?c", "abc", true},
        {"a?c", "ac", false},
        {"*a*b", "xaxbab", true},
        {"*a*b", "xaxba", false},
        {"[ab].txt", "[ab].txt", true},
        {"[ab].txt", "a.txt", false},
        {"RICHIESTA.TMP", "richiesta.tmp", true},
        {"àè.txt", "ÀÈ.TXT", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::matchesWindowsWildcard(QString::fromUtf8(c.pattern), QString::fromUtf8(c.name)), c.matches)
            << c.pattern << " / " << c.name;
}
