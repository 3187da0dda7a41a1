/*
 * Tests the block cipher under the text cipher, and the text cipher itself. DES is checked against
 * published answers in standard settings, and the cipher's own variant is tied to the standard by
 * two bit transforms: reversing the bits of each byte and swapping neighbouring bits. Triple DES
 * is checked as encipher-decipher-encipher over two 8-byte key halves, and its multi-block runs
 * against single-block results. EncipherText is pinned to fixed digit strings under two keys, and
 * its rules are tested: text passes through the ANSI code page, cipher bytes become lower-case hex
 * with a trailing zero byte dropped, and deciphering reads hex pairs leniently. Finally, a
 * prepared key and a batch must agree with DecipherText.
 */
#include "client/text_cipher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "base/codepage.h"
#include "client/des.h"

namespace zeva {
namespace {

// Reads two hex characters per byte for the block's eight bytes. std::stoi throws if a pair holds
// no hex digit.
DesBlock BlockFromHex(std::string_view hex) {
  DesBlock block{};
  for (size_t i = 0; i < block.size(); ++i) {
    block[i] = uint8_t(std::stoi(std::string(hex.substr(2 * i, 2)), nullptr, 16));
  }
  return block;
}

// Upper-case digits, high nibble first, match the form of the published answers.
std::string HexOf(const DesBlock& block) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (uint8_t b : block) {
    hex.push_back(kDigits[b >> 4]);
    hex.push_back(kDigits[b & 0xF]);
  }
  return hex;
}

// Each byte's bits in the opposite order: the standard's bit n at the place
// of the cipher's bit n.
DesBlock ReverseEachByte(DesBlock block) {
  for (uint8_t& b : block) {
    uint8_t r = 0;
    // Bit i moves to bit 7 - i, so 0x01 becomes 0x80 and 0x0F becomes 0xF0.
    for (int i = 0; i < 8; ++i) r = uint8_t(r | ((b >> i) & 1) << (7 - i));
    b = r;
  }
  return block;
}

// Exchanging L and R between IP and IP^-1 moves every bit to its neighbour:
// IP puts the even-numbered bits of each byte into L and the odd-numbered ones
// into R at the same places. The same holds in either bit numbering.
DesBlock SwapNeighbourBits(DesBlock block) {
  // 0xAA holds the odd bits and 0x55 the even ones. Each pair is exchanged, so 0x01 becomes 0x02
  // and 0x80 becomes 0x40.
  for (uint8_t& b : block) b = uint8_t((b & 0xAA) >> 1 | (b & 0x55) << 1);
  return block;
}

// A fixed seed gives the same blocks on every run, so a failure repeats.
std::vector<DesBlock> RandomBlocks(size_t count, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<DesBlock> blocks(count);
  for (DesBlock& block : blocks) {
    for (uint8_t& b : block) b = uint8_t(rng());
  }
  return blocks;
}

CipherKey Key(std::string_view hex) {
  const std::optional<CipherKey> key = ParseCipherKey(hex);
  // A key that does not parse fails the current test, which then goes on with a
  // default-constructed key.
  EXPECT_TRUE(key.has_value()) << hex;
  return key.value_or(CipherKey{});
}

// The triple DES key of a cipher key: the 15 bytes and a zero byte.
TripleDesKey Extended(const CipherKey& key) {
  // Value-initialization leaves byte 15 at zero once the 15 key bytes are copied.
  TripleDesKey extended{};
  std::copy(key.begin(), key.end(), extended.begin());
  return extended;
}

// Keeps only the low byte of each character. It is used on the cipher's digit strings, which are
// ASCII.
std::string Ascii(const Text& text) {
  std::string ascii;
  for (char16_t c : text) ascii.push_back(char(c));
  return ascii;
}

Text ToUpper(Text text) {
  for (char16_t& c : text) {
    // Only a to z change, so hex digits come out in upper case.
    if (c >= u'a' && c <= u'z') c = char16_t(c - u'a' + u'A');
  }
  return text;
}

// Single DES as published (FIPS 46-3, NIST SP 800-17 and the classic
// worked examples), in the standard's bit order and with its final exchange.
struct KnownAnswer {
  const char* key;
  const char* plain;
  const char* cipher;
};

// Each entry is a key, a plaintext and a ciphertext in hex, and the test below runs them in both
// directions.
constexpr KnownAnswer kKnownAnswers[] = {
    {"133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"},
    {"0E329232EA6D0D73", "8787878787878787", "0000000000000000"},
    {"0123456789ABCDEF", "4E6F772069732074", "3FA40E8A984D4815"},  // "Now is t"
    {"0101010101010101", "8000000000000000", "95F8A5E5DD31D900"},
    {"0101010101010101", "4000000000000000", "DD7F121CA5015619"},
    {"0101010101010101", "0000000000000001", "166B40B44ABA4BD6"},
    {"8001010101010101", "0000000000000000", "95A8D72813DAA94D"},
    {"4001010101010101", "0000000000000000", "0EEC1487DD8C26D5"},
    {"0101010101010101", "0000000000000000", "8CA64DE9C1B123A7"},
    {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "7359B2163E4EDC58"},
    {"3000000000000000", "1000000000000001", "958E6E627A05557B"},
    {"1111111111111111", "1111111111111111", "F40379AB9E0EC533"},
    {"FEDCBA9876543210", "0123456789ABCDEF", "ED39D950FA74BCC4"},
    {"7CA110454A1A6E57", "01A1D6D039776742", "690F5B0D9A26939B"},
    {"0131D9619DC1376E", "5CD54CA83DEF57DA", "7A389D10354BD271"},
    {"1046913489980131", "0000000000000000", "88D55E54F54C97B4"},
};

TEST(Des, StandardSettingsGiveThePublishedAnswers) {
  for (const KnownAnswer& v : kKnownAnswers) {
    SCOPED_TRACE(std::string(v.key) + " " + v.plain);
    const DesBlock key = BlockFromHex(v.key);
    // kStandardDes selects the standard's bit order and final exchange, the settings of the
    // published answers.
    EXPECT_EQ(HexOf(DesEncipher(key, BlockFromHex(v.plain), kStandardDes)), v.cipher);
    EXPECT_EQ(HexOf(DesDecipher(key, BlockFromHex(v.cipher), kStandardDes)), v.plain);
  }
}

TEST(Des, CipherBitOrderIsTheStandardOneWithEachByteReversed) {
  const std::vector<DesBlock> keys = RandomBlocks(16, 1), blocks = RandomBlocks(16, 2);
  for (bool final_swap : {true, false}) {
    const DesVariant lsb{.lsb_first_bits = true, .final_swap = final_swap};
    const DesVariant msb{.lsb_first_bits = false, .final_swap = final_swap};
    for (size_t i = 0; i < keys.size(); ++i) {
      const DesBlock rk = ReverseEachByte(keys[i]), rx = ReverseEachByte(blocks[i]);
      // Reversing the bits of key and block, running the standard order and reversing the result
      // must equal running the cipher's order directly. This must hold with and without the final
      // exchange, and in both directions.
      EXPECT_EQ(DesEncipher(keys[i], blocks[i], lsb), ReverseEachByte(DesEncipher(rk, rx, msb)));
      EXPECT_EQ(DesDecipher(keys[i], blocks[i], lsb), ReverseEachByte(DesDecipher(rk, rx, msb)));
    }
  }
}

TEST(Des, WithoutFinalExchangeTheHalvesComeOutInTheOtherOrder) {
  const std::vector<DesBlock> keys = RandomBlocks(16, 3), blocks = RandomBlocks(16, 4);
  for (bool lsb_first : {false, true}) {
    const DesVariant swapped{.lsb_first_bits = lsb_first, .final_swap = true};
    const DesVariant unswapped{.lsb_first_bits = lsb_first, .final_swap = false};
    for (size_t i = 0; i < keys.size(); ++i) {
      // Dropping the final exchange only swaps neighbouring output bits. On deciphering, the same
      // difference appears as swapped input bits.
      EXPECT_EQ(DesEncipher(keys[i], blocks[i], unswapped),
                SwapNeighbourBits(DesEncipher(keys[i], blocks[i], swapped)));
      EXPECT_EQ(DesDecipher(keys[i], blocks[i], unswapped),
                DesDecipher(keys[i], SwapNeighbourBits(blocks[i]), swapped));
    }
  }
  // The first known answer through both differences at once.
  const DesBlock key = BlockFromHex("133457799BBCDFF1"), plain = BlockFromHex("0123456789ABCDEF");
  // kCipherDes differs from the standard in both ways. On byte-reversed key and plaintext, it must
  // give the first published answer neighbour-swapped and then byte-reversed.
  EXPECT_EQ(DesEncipher(ReverseEachByte(key), ReverseEachByte(plain), kCipherDes),
            ReverseEachByte(SwapNeighbourBits(BlockFromHex("85E813540F0AB405"))));
}

// PC-1 leaves out one bit per key byte: the least significant in the
// standard's numbering, the most significant in the cipher's.
TEST(Des, KeyBitsLeftOutByPc1FollowTheNumbering) {
  const DesBlock key = BlockFromHex("0F1E2D3C4B5A6978"), plain = BlockFromHex("0123456789ABCDEF");
  struct Case {
    DesVariant variant;
    uint8_t ignored, used;
  };
  // For kCipherDes, flipping 0x80 in any key byte leaves the result unchanged while flipping 0x01
  // changes it. For kStandardDes it is the other way round.
  for (const Case& c : {Case{kCipherDes, 0x80, 0x01}, Case{kStandardDes, 0x01, 0x80}}) {
    const DesBlock reference = DesEncipher(key, plain, c.variant);
    for (size_t byte = 0; byte < key.size(); ++byte) {
      SCOPED_TRACE(byte);
      DesBlock k = key;
      k[byte] ^= c.ignored;
      EXPECT_EQ(DesEncipher(k, plain, c.variant), reference);
      k = key;
      k[byte] ^= c.used;
      EXPECT_NE(DesEncipher(k, plain, c.variant), reference);
    }
  }
}

TEST(Des, DecipherUndoesEncipherInEveryVariant) {
  const std::vector<DesBlock> keys = RandomBlocks(8, 5), blocks = RandomBlocks(8, 6);
  for (bool lsb_first : {false, true}) {
    for (bool final_swap : {false, true}) {
      const DesVariant variant{.lsb_first_bits = lsb_first, .final_swap = final_swap};
      for (size_t i = 0; i < keys.size(); ++i) {
        // Deciphering must undo enciphering in all four combinations of bit order and final
        // exchange.
        EXPECT_EQ(DesDecipher(keys[i], DesEncipher(keys[i], blocks[i], variant), variant),
                  blocks[i]);
      }
    }
  }
}

TEST(TripleDes, EqualHalvesOfTheKeyReduceToSingleDes) {
  const std::vector<DesBlock> keys = RandomBlocks(8, 7), blocks = RandomBlocks(8, 8);
  for (size_t i = 0; i < keys.size(); ++i) {
    TripleDesKey key;
    std::copy(keys[i].begin(), keys[i].end(), key.begin());
    std::copy(keys[i].begin(), keys[i].end(), key.begin() + 8);
    // With both halves equal, the middle decipher undoes the first encipher, leaving one DES with
    // that key. The two-argument calls use DesEncipher's default variant.
    EXPECT_EQ(TripleDesEncipher(key, blocks[i]), DesEncipher(keys[i], blocks[i]));
    EXPECT_EQ(TripleDesDecipher(key, blocks[i]), DesDecipher(keys[i], blocks[i]));
  }
}

TEST(TripleDes, IsEncipherDecipherEncipherWithFirstThenSecondHalf) {
  const TripleDesKey key = Extended(Key("0102030405060708090a0b0c0d0e0f"));
  DesBlock k1, k2;
  std::copy(key.begin(), key.begin() + 8, k1.begin());
  std::copy(key.begin() + 8, key.end(), k2.begin());
  for (const DesBlock& x : RandomBlocks(8, 9)) {
    const DesBlock y = TripleDesEncipher(key, x);
    // With y = E1(D2(E1(x))), deciphering y with the first half must equal deciphering E1(x) with
    // the second half. This pins the first half to both outer steps, and the second half (bytes 8
    // to 15, zero byte included) to the middle.
    EXPECT_EQ(DesDecipher(k1, y), DesDecipher(k2, DesEncipher(k1, x)));
    EXPECT_EQ(TripleDesDecipher(key, y), x);
  }
}

// Whole runs of blocks go through the rounds several blocks side by side;
// each block must still come out as on its own, under its own key when two
// ciphers are in use at once, and bytes after the last whole block untouched.
TEST(TripleDes, RunsOfBlocksAreEachBlockOnItsOwn) {
  const TripleDesKey keys[] = {Extended(Key("0102030405060708090a0b0c0d0e0f")),
                               Extended(Key("5a4556412b4b6579a7d3c91e4f6b20"))};
  // Two ciphers with different keys are used one after the other, so state in one cannot pass
  // unseen into the other.
  const TripleDes ciphers[] = {TripleDes(keys[0]), TripleDes(keys[1])};
  const std::vector<DesBlock> blocks = RandomBlocks(13, 10);
  // Counts from 0 to 13 blocks cover an empty run and every length in between.
  for (size_t count = 0; count <= blocks.size(); ++count) {
    SCOPED_TRACE(count);
    for (size_t k = 0; k < 2; ++k) {
      std::vector<uint8_t> plain;
      for (size_t i = 0; i < count; ++i) {
        plain.insert(plain.end(), blocks[i].begin(), blocks[i].end());
      }
      // Three bytes short of a block follow the run and must come out unchanged.
      plain.insert(plain.end(), {0xA5, 0x5A, 0x3C});
      std::vector<uint8_t> enciphered = plain, deciphered = plain;
      ciphers[k].EncipherBlocks(enciphered);
      ciphers[k].DecipherBlocks(deciphered);
      for (size_t i = 0; i < count; ++i) {
        DesBlock e, d;
        std::copy_n(enciphered.begin() + long(8 * i), 8, e.begin());
        std::copy_n(deciphered.begin() + long(8 * i), 8, d.begin());
        EXPECT_EQ(e, TripleDesEncipher(keys[k], blocks[i])) << i;
        EXPECT_EQ(d, TripleDesDecipher(keys[k], blocks[i])) << i;
      }
      EXPECT_TRUE(std::equal(plain.end() - 3, plain.end(), enciphered.end() - 3));
      EXPECT_TRUE(std::equal(plain.end() - 3, plain.end(), deciphered.end() - 3));
    }
  }
}

// Long runs go through the bitsliced rounds, 128 blocks at a time: every
// block must still come out as on its own, in whole and partial passes.
TEST(TripleDes, LongRunsAreEachBlockOnItsOwn) {
  const TripleDesKey key = Extended(Key("5a4556412b4b6579a7d3c91e4f6b20"));
  const TripleDes cipher(key);
  const std::vector<DesBlock> blocks = RandomBlocks(300, 11);
  // The counts lie just below, at and above 56, 128, 184 and 256, so full passes, partial last
  // passes and short runs all occur.
  for (size_t count : {55u, 56u, 57u, 127u, 128u, 129u, 183u, 184u, 256u, 300u}) {
    SCOPED_TRACE(count);
    std::vector<uint8_t> plain;
    for (size_t i = 0; i < count; ++i)
      plain.insert(plain.end(), blocks[i].begin(), blocks[i].end());
    plain.insert(plain.end(), {0xA5, 0x5A, 0x3C});
    std::vector<uint8_t> enciphered = plain, deciphered = plain;
    cipher.EncipherBlocks(enciphered);
    cipher.DecipherBlocks(deciphered);
    for (size_t i = 0; i < count; ++i) {
      DesBlock e, d;
      std::copy_n(enciphered.begin() + long(8 * i), 8, e.begin());
      std::copy_n(deciphered.begin() + long(8 * i), 8, d.begin());
      ASSERT_EQ(e, TripleDesEncipher(key, blocks[i])) << i;
      ASSERT_EQ(d, TripleDesDecipher(key, blocks[i])) << i;
    }
    EXPECT_TRUE(std::equal(plain.end() - 3, plain.end(), enciphered.end() - 3));
    EXPECT_TRUE(std::equal(plain.end() - 3, plain.end(), deciphered.end() - 3));
    // Deciphering the enciphered run restores the whole plaintext, the trailing bytes included.
    cipher.DecipherBlocks(enciphered);
    EXPECT_EQ(enciphered, plain);
  }
}

class TextCipher : public ::testing::Test {
 protected:
  // Text is converted through the ANSI code page, so each test starts from CP949. TearDown
  // restores it after a test switches pages.
  void SetUp() override { ASSERT_TRUE(SetAnsiCodePage("CP949")); }
  void TearDown() override { SetAnsiCodePage("CP949"); }

  const CipherKey key_ = Key("0102030405060708090a0b0c0d0e0f");
};

TEST(CipherKeyText, ExactlyThirtyHexDigitsAreAKey) {
  const CipherKey expected = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,
                              0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0xae, 0xff};
  EXPECT_EQ(ParseCipherKey("0102030405060708090a0b0c0daeff"), expected);
  EXPECT_EQ(ParseCipherKey("0102030405060708090A0B0C0DAEFF"), expected);
  // Only exactly 30 hex digits of either case parse. Too short, too long, odd length, a non-hex
  // letter, a 0x prefix or any space gives nullopt.
  for (const char* bad : {"", "0102030405060708090a0b0c0dae", "0102030405060708090a0b0c0daeff0",
                          "0102030405060708090a0b0c0daef", "0102030405060708090a0b0c0daefg",
                          "0x02030405060708090a0b0c0daeff", " 102030405060708090a0b0c0daeff",
                          "0102030405060708090a0b0c0dae f"}) {
    EXPECT_EQ(ParseCipherKey(bad), std::nullopt) << '"' << bad << '"';
  }
}

TEST(CipherKeyText, BuiltInKeyIsTheBuildsKey) {
  // BuiltInCipherKey must be the parsed value of the key text the build was given.
  EXPECT_EQ(BuiltInCipherKey(), Key(ZEVA_CIPHER_KEY_HEX));
}

// Fixed answers of this algorithm; a change here breaks every stored address.
struct Pinned {
  const char* key;
  Text text;
  const char* digits;
};

// This is the key the next tests expect built in, unless the build was given one of its own.
const char kDefaultKey[] = "5a4556412b4b6579a7d3c91e4f6b20";

const Pinned kPinned[] = {
    {"0102030405060708090a0b0c0d0e0f", u"12345678", "f4f941e89620e843"},
    {"0102030405060708090a0b0c0d0e0f", u"http://127.0.0.1:8080/zeva/",
     "c934bbdfe5d9f89bc980294c7c3110720a2e5132f7219f733176a44e66ea75b1"},
    {"0102030405060708090a0b0c0d0e0f", u"한국어 채널", "f4b7993b95752e41cb32666ba96002fd"},
    {kDefaultKey, u"12345678", "905c99c295dc84ac"},
    {kDefaultKey, u"http://127.0.0.1:8080/zeva/",
     "1ba172795e7a400d2e7f81b056d0a386b9ae1956efbee1b697dcdd43d19f3dab"},
    {kDefaultKey, u"비밀번호", "e5069f8c8a324e46"},
};

TEST_F(TextCipher, KnownValuesStayTheSame) {
  for (const Pinned& p : kPinned) {
    SCOPED_TRACE(Utf16ToUtf8(p.text));
    // Each pinned text must encipher to its lower-case digits and decipher back.
    EXPECT_EQ(Ascii(EncipherText(p.text, Key(p.key))), p.digits);
    EXPECT_EQ(DecipherText(AsciiToText(p.digits), Key(p.key)), p.text);
  }
}

TEST_F(TextCipher, DefaultKeyIsTheBuiltInOne) {
  // If the build's key differs, the one-argument calls cannot give the pinned digits, so the test
  // is skipped.
  if (BuiltInCipherKey() != Key(kDefaultKey)) GTEST_SKIP() << "built with a key of its own";
  for (const Pinned& p : kPinned) {
    if (std::string_view(p.key) != kDefaultKey) continue;
    EXPECT_EQ(Ascii(EncipherText(p.text)), p.digits);
    EXPECT_EQ(DecipherText(AsciiToText(p.digits)), p.text);
  }
}

TEST_F(TextCipher, EmptyGivesEmpty) {
  // With no bytes there are no blocks, so both directions give empty text.
  EXPECT_EQ(EncipherText(u"", key_), u"");
  EXPECT_EQ(DecipherText(u"", key_), u"");
}

TEST_F(TextCipher, EightBytesAreOneBlockInLowerCaseDigits) {
  const TripleDesKey key = Extended(key_);
  const DesBlock block = TripleDesEncipher(key, BlockFromHex("3132333435363738"));
  // "12345678" is exactly one block. The expected digits are that block in lower-case hex, with
  // trailing 00 pairs removed.
  std::string expected = HexOf(block);
  for (char& c : expected) c = char(std::tolower(c));
  while (expected.size() > 1 && expected.ends_with("00")) expected.resize(expected.size() - 2);
  EXPECT_EQ(Ascii(EncipherText(u"12345678", key_)), expected);
}

// Searches short texts for one whose cipher bytes satisfy `wanted`.
template <typename Wanted>
Text FindText(const TripleDesKey& key, size_t blocks, Wanted wanted) {
  // Tries "t0", "t1" and so on, padded with x to the block count, until the cipher bytes satisfy
  // wanted, giving up after a million tries.
  for (uint32_t n = 0; n < 1'000'000; ++n) {
    std::string plain = "t" + std::to_string(n);
    plain.resize(8 * blocks, 'x');
    std::string cipher;
    for (size_t b = 0; b < blocks; ++b) {
      DesBlock x;
      std::copy(plain.begin() + 8 * b, plain.begin() + 8 * b + 8, x.begin());
      const DesBlock y = TripleDesEncipher(key, x);
      cipher.append(y.begin(), y.end());
    }
    // The plaintext is ASCII, so its bytes are the same in any code page.
    if (wanted(cipher)) return AsciiToText(plain);
  }
  ADD_FAILURE() << "no text found";
  return {};
}

TEST_F(TextCipher, TrailingZeroCipherByteIsLeftOutAndRestored) {
  const Text text = FindText(Extended(key_), 1, [](const std::string& c) {
    // The last cipher byte is zero and the byte before it ends in a nonzero hex digit, so exactly
    // one byte is dropped.
    return c[7] == '\0' && c[6] != '\0' && (uint8_t(c[6]) & 0xF) != 0;
  });
  const Text digits = EncipherText(text, key_);
  // 14 digits means the final zero byte left no 00 pair, and deciphering must put it back to
  // complete the block.
  EXPECT_EQ(digits.size(), 14u);
  EXPECT_EQ(DecipherText(digits, key_), text);
}

TEST_F(TextCipher, LastCipherByteEndingInZeroDigitKeepsBothDigits) {
  const Text text = FindText(Extended(key_), 1, [](const std::string& c) {
    // The last byte is nonzero but has a zero low digit, so its pair stays whole: 16 digits ending
    // in '0'.
    return c[7] != '\0' && (uint8_t(c[7]) & 0xF) == 0;
  });
  const Text digits = EncipherText(text, key_);
  ASSERT_EQ(digits.size(), 16u);
  EXPECT_EQ(digits.back(), u'0');
  EXPECT_EQ(DecipherText(digits, key_), text);
}

TEST_F(TextCipher, ZeroCipherByteInTheMiddleIsDecipheredInFull) {
  const Text text = FindText(Extended(key_), 2,
                             [](const std::string& c) { return c[7] == '\0' && c[15] != '\0'; });
  const Text digits = EncipherText(text, key_);
  // A zero byte at the end of the first block is not at the end of the digits, so its 00 pair is
  // kept and all 32 digits remain.
  EXPECT_EQ(digits.substr(14, 2), u"00");
  EXPECT_EQ(digits.size(), 32u);
  EXPECT_EQ(DecipherText(digits, key_), text);
}

TEST_F(TextCipher, UpperCaseDigitsAreAccepted) {
  for (const Text& text :
       {Text(u"12345678"), Text(u"http://127.0.0.1:8080/zeva/"), Text(u"가나다")}) {
    // Upper-case digits must decipher the same as the lower-case ones EncipherText writes.
    EXPECT_EQ(DecipherText(ToUpper(EncipherText(text, key_)), key_), text);
  }
}

// How the digits are read, as pairs of characters: each case's digits read
// as the equivalent well-formed ones.
TEST_F(TextCipher, DigitsAreReadInPairsUpToTheFirstNonDigit) {
  const Text base = EncipherText(u"addresses", key_);  // two blocks, 9 bytes
  struct Case {
    Text tail, same_as;
  };
  const Case cases[] = {
      {u"5", u"05"},   // an odd last character is one digit
      {u"A", u"0a"},   //
      {u"1g", u"01"},  // reading stops at the non-digit
      {u"g1", u"00"},  // a pair not beginning with a digit is 0
      {u"zz", u"00"},  //
      {u" 7", u"00"},  //
      {u"F-", u"0f"},  //
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.tail));
    // Each tail adds one more byte after the two well-formed blocks, and both readings must
    // decipher alike.
    EXPECT_EQ(DecipherText(base + c.tail, key_), DecipherText(base + c.same_as, key_));
  }
  // A non-digit in the middle changes that byte only; later pairs still count.
  Text damaged = base;
  // The pair at indices 2 and 3 becomes one digit. The expected string therefore moves base[2] to
  // index 3 and puts 0 at index 2, leaving every other index unchanged.
  damaged[3] = u'x';
  Text expected = base;  // the pair's first digit read alone
  expected[3] = base[2];
  expected[2] = u'0';
  EXPECT_EQ(DecipherText(damaged, key_), DecipherText(expected, key_));
}

TEST_F(TextCipher, MeaninglessDigitsGiveSomeTextWithoutFailing) {
  const Text base = EncipherText(u"addresses", key_);
  for (const Text& digits : {Text(u"zz"), Text(u"0"), Text(u"한글"), base.substr(0, 5),
                             EncipherText(u"addresses", Key(kDefaultKey))}) {
    // Garbage, an odd count, non-ASCII characters, a cut-off string and digits from another key
    // all decipher to some text with no zero character, never to the original.
    const Text text = DecipherText(digits, key_);
    EXPECT_EQ(text.find(u'\0'), Text::npos);
    EXPECT_NE(text, u"addresses");
  }
}

TEST_F(TextCipher, TextIsEncipheredAsItsAnsiBytes) {
  // "가" is B0 A1 in CP949; the same two bytes are "°¡" in CP1252.
  const Text korean = EncipherText(u"가", key_);
  ASSERT_TRUE(SetAnsiCodePage("CP1252"));
  EXPECT_EQ(EncipherText(u"\u00b0\u00a1", key_), korean);
  // Deciphering gives the bytes as read in the current page, CP1252 here, and TearDown restores
  // CP949.
  EXPECT_EQ(DecipherText(korean, key_), u"\u00b0\u00a1");
}

TEST_F(TextCipher, EveryLengthRoundTrips) {
  const Text ascii = u"abcdefghijklmnopqrstuvwxyz0123456789:/.?=&-_ ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  const Text korean = u"가나다라마바사아자차카타파하한국어채널방송";
  // Byte counts from 1 to 200 cover every remainder modulo 8 many times over.
  for (size_t bytes = 1; bytes <= 200; ++bytes) {
    // Korean characters (two bytes each) and an ASCII one when the count is odd.
    Text mixed;
    for (size_t i = 0; i < bytes / 2; ++i) mixed.push_back(korean[i % korean.size()]);
    if (bytes % 2) mixed.push_back(u'x');
    Text plain;
    for (size_t i = 0; i < bytes; ++i) plain.push_back(ascii[i % ascii.size()]);

    for (const Text& text : {plain, mixed}) {
      SCOPED_TRACE(Utf16ToUtf8(text));
      ASSERT_EQ(TextToAnsi(text).size(), bytes);
      const Text digits = EncipherText(text, key_);
      EXPECT_EQ(digits.size() % 2, 0u);
      // With b whole blocks the length is at most 16b and more than 16b - 16. For 9 bytes, that is
      // 2 blocks, so between 17 and 32.
      EXPECT_LE(digits.size(), (bytes + 7) / 8 * 16);
      EXPECT_GT(digits.size(), (bytes + 7) / 8 * 16 - 16);
      // Only lower-case hex digits appear.
      EXPECT_EQ(digits.find_first_not_of(u"0123456789abcdef"), Text::npos);
      EXPECT_EQ(DecipherText(digits, key_), text);
    }
  }
}

// A prepared key and a batch give what DecipherText gives, for digits of
// every kind: enough of them that the batch's blocks take the bitsliced path.
TEST_F(TextCipher, PreparedKeyAndBatchDecipherAsDecipherText) {
  // Hex of both cases mixed with a space, x, g, - and a Korean syllable makes the random strings
  // cover the lenient reading rules.
  const Text alphabet = u"0123456789abcdefABCDEF0123456789abcdef xg-가";
  std::mt19937 rng(12);
  std::vector<Text> texts = {u"", u"0", u"zz", EncipherText(u"http://127.0.0.1:8080/", key_),
                             EncipherText(u"한국어 채널", key_)};
  for (int i = 0; i < 400; ++i) {
    Text digits;
    // Every fiftieth string may run to 699 characters, while the others stay under 90.
    const size_t size = rng() % (i % 50 == 0 ? 700 : 90);
    for (size_t k = 0; k < size; ++k) digits.push_back(alphabet[rng() % alphabet.size()]);
    texts.push_back(digits);
  }
  const PreparedCipherKey prepared(key_);
  DecipherBatch batch(prepared);
  // "unchanged" would show if the batch ever failed to write an output.
  std::vector<Text> batched(texts.size(), u"unchanged");
  for (size_t i = 0; i < texts.size(); ++i) {
    // Even entries go in as text. Odd ASCII entries go in as ANSI bytes through AddAnsi, so both
    // entry points are tested.
    if (i % 2 == 0) {
      batch.Add(texts[i], &batched[i]);
    } else if (TextToAnsi(texts[i]) == Utf16ToUtf8(texts[i])) {  // ASCII
      batch.AddAnsi(TextToAnsi(texts[i]), &batched[i]);
    } else {
      batch.Add(texts[i], &batched[i]);
    }
  }
  // The outputs are written when Run is called. prepared.Decipher is also checked on its own
  // against DecipherText.
  batch.Run();
  for (size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(Utf16ToUtf8(texts[i]));
    const Text expected = DecipherText(texts[i], key_);
    EXPECT_EQ(prepared.Decipher(texts[i]), expected);
    EXPECT_EQ(batched[i], expected);
  }
  // A batch starts empty again after each run.
  Text again;
  // texts[3] is the enciphered address, so the second run must decipher only that one.
  batch.Add(texts[3], &again);
  batch.Run();
  EXPECT_EQ(again, u"http://127.0.0.1:8080/");
}

}  // namespace
}  // namespace zeva
