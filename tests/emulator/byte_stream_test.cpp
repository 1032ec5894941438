// The checksum and the replies of command blocks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "emulator/byte_stream.h"

namespace qarn::emu {
namespace {

// Checks Crc16Xmodem on known inputs, then BlockReply on blocks made by Block: a checksum answer,
// a refusal, or no reply at all.
std::vector<std::uint8_t> Bytes(const std::string &s) {
    return {s.begin(), s.end()};
}

// The sum starts at 0 with no final inversion, so empty input gives 0.
TEST(Crc16Test, PublishedCheckValues) {
    EXPECT_EQ(Crc16Xmodem(Bytes("123456789")), 0x31C3);
    EXPECT_EQ(Crc16Xmodem(Bytes("abc")), 0x9DD6);
    EXPECT_EQ(Crc16Xmodem({}), 0x0000);
}

// Fills the payload with i * 7 cut to a byte, so neighbouring bytes differ. The size must be at
// least 2 for the marker and the command.
std::vector<std::uint8_t> Block(std::size_t size, std::uint8_t command) {
    std::vector<std::uint8_t> block(size);
    block[0] = 0xA5;
    block[1] = command;
    for (std::size_t i = 2; i < size; ++i) block[i] = static_cast<std::uint8_t>(i * 7);
    return block;
}

TEST(BlockReplyTest, ChecksumCommandAnswersTheCrcOfEveryByteReceived) {
    for (std::size_t size : {127u, 128u}) {
        const auto block = Block(size, 0x17);
        const std::uint16_t crc = Crc16Xmodem(block);
        auto reply = BlockReply(block);
        ASSERT_TRUE(reply) << size;
        // The sum goes out low byte first.
        EXPECT_EQ(*reply, (ReplyPacket{0x5A, 0x17, std::uint8_t(crc), std::uint8_t(crc >> 8)}));
    }
    // The 128th byte takes part in the sum when it was sent.
    EXPECT_NE(*BlockReply(Block(127, 0x17)), *BlockReply(Block(128, 0x17)));
}

// The refused command is returned in the third byte, after 0xFF.
TEST(BlockReplyTest, OtherCommandsAreRefusedWithANak) {
    EXPECT_EQ(*BlockReply(Block(127, 0x42)), (ReplyPacket{0x5A, 0xFF, 0x42, 0x00}));
}

// Only lengths 127 and 128 with the 0xA5 marker count as a block.
TEST(BlockReplyTest, WritesThatAreNoBlockQueueNothing) {
    EXPECT_FALSE(BlockReply(Block(126, 0x17)));
    EXPECT_FALSE(BlockReply(Block(129, 0x17)));
    EXPECT_FALSE(BlockReply(Block(20, 0x02)));  // a sampling parameter block is no command
    auto unmarked = Block(127, 0x17);
    unmarked[0] = 0xA4;
    EXPECT_FALSE(BlockReply(unmarked));
}

}  // namespace
}  // namespace qarn::emu
