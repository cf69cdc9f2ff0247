/*
 * Tests the rights helpers of qoGestioneAccessoMenu and MainModulo. They cover the conversion
 * between a byte and its eight-character bit text, the operations allowed by the current command's
 * bit text, and the reading of a byte string of rights by menu item. The state they share is
 * cDirittiOpzione and the rights source set by ImpostaFonteDiritti. TearDown clears both, so a
 * later test starts with no source.
 */
#include "core/diritti.h"

#include <gtest/gtest.h>

namespace {

namespace accesso = qoGestioneAccessoMenu;

class Diritti : public ::testing::Test
{
protected:
    void TearDown() override
    {
        accesso::cDirittiOpzione.clear();
        accesso::ImpostaFonteDiritti({});
    }
};

TEST_F(Diritti, BytesAndBitTexts)
{
    const struct
    {
        std::uint8_t byte;
        const char* bit;
    } casi[] = {{0, "00000000"}, {5, "00000101"}, {128, "10000000"}, {255, "11111111"}};
    for (const auto& caso : casi) {
        EXPECT_EQ(MainModulo::ByteInBit(caso.byte), QString::fromLatin1(caso.bit));
        EXPECT_EQ(MainModulo::BitInByte(QString::fromLatin1(caso.bit)), caso.byte);
    }
    // Shorter texts read as binary, the x in "1x1" counts as 0, and extra leading zeros are
    // allowed. A value above 255 throws overflow_error, and so does "3333333".
    EXPECT_EQ(MainModulo::BitInByte(QStringLiteral("0101")), 5);
    EXPECT_EQ(MainModulo::BitInByte(QStringLiteral("1111")), 15);
    // An empty text gives 0.
    EXPECT_EQ(MainModulo::BitInByte(QString()), 0);
    EXPECT_EQ(MainModulo::BitInByte(QStringLiteral("1x1")), 5);
    EXPECT_EQ(MainModulo::BitInByte(QStringLiteral("0000000000000011")), 3);
    EXPECT_THROW(MainModulo::BitInByte(QStringLiteral("100000000")), std::overflow_error);
    EXPECT_THROW(MainModulo::BitInByte(QStringLiteral("3333333")), std::overflow_error);
}

TEST_F(Diritti, OperationsOfTheCommandBeingRun)
{
    const struct
    {
        const char* bit;
        const char* descrizione;
        bool aggiungi;
    } casi[] = {
        {"", "Aggiungi, Modifica, Elimina, Avanzato", true},
        {"10100000", "Modifica", false},
        {"10000000", "Visualizzazione", false},
        {"11011000", "Aggiungi, Elimina, Avanzato", true},
    };
    for (const auto& caso : casi) {
        // The bit text is read by position: first the right to view, then Aggiungi, Modifica,
        // Elimina and Avanzato, so "11011000" lacks only Modifica. An empty text grants all four,
        // and operations 7 and -1 are allowed whatever the text.
        accesso::cDirittiOpzione = QString::fromLatin1(caso.bit);
        EXPECT_EQ(accesso::DescrizioneAutorizzazioni(), QString::fromLatin1(caso.descrizione)) << caso.bit;
        EXPECT_EQ(accesso::DirittoOperazione(1), caso.aggiungi) << caso.bit;
        EXPECT_TRUE(accesso::DirittoOperazione(7));
        EXPECT_TRUE(accesso::DirittoOperazione(-1));
    }
}

TEST_F(Diritti, RightsStringIsReadByPositionAsBytes)
{
    // 22 bytes, one for each menu position from 1 to 22, with every bit set except in the fourth
    // and fifth bytes.
    QByteArray diritti(22, static_cast<char>(0xFF));
    diritti[3] = static_cast<char>(0x7F); // access denied, everything else allowed
    diritti[4] = static_cast<char>(0x80); // access alone
    accesso::ImpostaFonteDiritti([&] { return diritti; });

    // The last three digits of the item choose the byte, counting from 1, so 10203004 reads byte
    // 3, 0x7F, whose first bit is clear. Positions 0 and 23 fall outside the string and throw
    // invalid_argument.
    EXPECT_FALSE(accesso::AccessoVoceMenu(10203004));
    EXPECT_TRUE(accesso::AccessoVoceMenu(10203005));
    EXPECT_TRUE(accesso::AccessoVoceMenu(10203001));
    EXPECT_THROW(accesso::AccessoVoceMenu(10203000), std::invalid_argument);
    EXPECT_THROW(accesso::AccessoVoceMenu(10203023), std::invalid_argument);

    // The chosen byte becomes the command's bit text: 0x80 gives "10000000", which allows viewing
    // only. Position 255 gives an empty text, and 99, which lies beyond the string, gives all
    // zeros.
    accesso::ImpostaDirittiComando(10203005);
    EXPECT_EQ(accesso::cDirittiOpzione, QStringLiteral("10000000"));
    EXPECT_EQ(accesso::DescrizioneAutorizzazioni(), QStringLiteral("Visualizzazione"));
    accesso::ImpostaDirittiComando(10203255);
    EXPECT_EQ(accesso::cDirittiOpzione, QString());
    accesso::ImpostaDirittiComando(10203099);
    EXPECT_EQ(accesso::cDirittiOpzione, QStringLiteral("00000000"));
}

TEST_F(Diritti, WithoutAccountsEveryCommandIsAllowed)
{
    // With no rights source set, every item is allowed, even at positions past 22, and the command
    // gets every operation.
    for (const long voce : {10000001L, 10000022L, 10000254L})
        EXPECT_TRUE(accesso::AccessoVoceMenu(voce)) << voce;
    accesso::ImpostaDirittiComando(10000022);
    EXPECT_EQ(accesso::DescrizioneAutorizzazioni(), QStringLiteral("Aggiungi, Modifica, Elimina, Avanzato"));
}

} // namespace
