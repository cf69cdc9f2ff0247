/*
 * Checks the account helpers against fixed tables. Menu codes map to a position and five offered
 * rights, and a rights byte array grows on demand. Password hashes must fail to verify when any
 * field is corrupted, and the wait after refused logins must follow a capped series.
 */
#include "platform/accounts/diritti.h"
#include "platform/accounts/password.h"
#include "platform/accounts/qouseraccounts.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

TEST(AccountRights, MenuCodesGivePositionAndOfferedRights)
{
    struct Caso {
        long codice;
        int posizione;
        std::array<bool, 5> previsti;
    };
    // Each row pairs a code with the position and five rights the test expects. For example,
    // 11110007 expects position 7 with the first four rights, while codes below 10000000, such as
    // 255 and 0, expect position 0 and no rights.
    const Caso casi[] = {
        {11110007, 7, {true, true, true, true, false}},
        {10100006, 6, {true, false, true, false, false}},
        {10000022, 22, {true, false, false, false, false}},
        {11111254, 254, {true, true, true, true, true}},
        {255, 0, {false, false, false, false, false}},
        {10000000, 0, {true, false, false, false, false}},
        {0, 0, {false, false, false, false, false}},
    };
    for (const Caso& caso : casi) {
        EXPECT_EQ(utenti::PosizioneVoce(caso.codice), caso.posizione) << caso.codice;
        EXPECT_EQ(utenti::DirittiPrevisti(caso.codice), caso.previsti) << caso.codice;
    }
}

TEST(AccountRights, BitsAreSetAndClearedAtTheirPosition)
{
    QByteArray diritti;
    EXPECT_TRUE(utenti::Consentito(diritti, 200, 0x80));  // missing positions allow
    // Clearing bit 0x80 of position 200 in an empty array must grow it to 254 bytes and leave byte
    // 199 as 0x7f. So positions count from 1 and the added bytes start with every bit set, and
    // setting the bit again must give exactly TuttiIDiritti.
    utenti::ImpostaConsentito(diritti, 200, 0x80, false);
    ASSERT_EQ(diritti.size(), 254);
    EXPECT_EQ(quint8(diritti[199]), 0x7f);
    EXPECT_FALSE(utenti::Consentito(diritti, 200, 0x80));
    utenti::ImpostaConsentito(diritti, 200, 0x80, true);
    EXPECT_EQ(diritti, utenti::TuttiIDiritti());
}

TEST(AccountPasswords, MalformedHashesMatchNothing)
{
    const QString buona = utenti::ImprontaPassword("password-1");
    ASSERT_TRUE(utenti::VerificaPassword("password-1", buona));
    // scheme $ N $ r $ p $ salt $ hash
    auto cambiata = [&](int parte, const QString& valore) {
        QStringList parti = buona.split('$');
        parti[parte] = valore;
        return parti.join('$');
    };
    // Each case either alters one field of a good hash (scheme, N, p, salt or hash) or is no hash
    // at all, and none may verify the right password.
    for (const QString& guasta : {QString(), QStringLiteral("password-1"), cambiata(0, "md5"), cambiata(1, "3"),
                                  cambiata(1, "x"), cambiata(3, "0"), cambiata(4, "!!"), cambiata(5, "QUJD"),
                                  cambiata(1, QString::number(1u << 30))})
        EXPECT_FALSE(utenti::VerificaPassword("password-1", guasta)) << guasta.toStdString();
}

TEST(AccountPasswords, RefusalWaitDoublesUpToHalfAMinute)
{
    // The expected wait is 2^(n-1) seconds up to a cap. So 5 failures give 16 s, 6 would give 32 s
    // but get 30 s, and 40 still gets 30 s.
    const std::pair<int, std::chrono::milliseconds> casi[] = {{0, 0s}, {1, 1s}, {2, 2s}, {5, 16s}, {6, 30s}, {40, 30s}};
    for (const auto& [falliti, attesa] : casi)
        EXPECT_EQ(QOUserAccounts::Ritardo(falliti), attesa) << falliti;
}

} // namespace
