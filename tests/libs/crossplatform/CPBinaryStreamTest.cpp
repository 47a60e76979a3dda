/*
 * Pins down the binary stream classes byte by byte, in memory and on disk. A table of write calls,
 * each with the bytes it must produce in both byte orders, drives one parameterized test; the
 * other tests feed hand-made bytes to input streams or write a block and read it back. Byte order
 * is a state of the stream: setSwapBytes sets it, readByteOrder takes it from the data, and it
 * holds for the reads and writes that follow. The unswapped expectations are low byte first, so
 * they hold on a little-endian host.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "CPBinaryInputStream.h"
#include "CPBinaryOutputStream.h"
#include "TestFolder.h"

namespace {
using Bytes = std::vector<unsigned char>;

Bytes bytesOf(CPMemBinaryOutputStream& out) {
    CPMemFile* f = out.memFile();
    return Bytes(f->data(), f->data() + f->size());
}

// write is a plain function pointer, so the lambdas in the table can capture nothing, and one
// function can run on both the plain and the swapped stream.
struct GoldenCase {
    const char* name;
    void (*write)(CPBinaryOutputStream&);
    Bytes little;  // as written
    Bytes swapped; // as written with swapBytes set
};

// Values of one byte look the same in both columns. Longer values are reversed whole: 256 is 00 01
// 00 00 as written and 00 00 01 00 swapped. Of a text just the length word is swapped, and a wide
// text's length counts 16-bit units: 2 is stored ahead of 4 bytes.
const GoldenCase kGolden[] = {
    {"int_256", [](CPBinaryOutputStream& s) { s.write(256); }, {0, 1, 0, 0}, {0, 0, 1, 0}},
    {"int_minus_2",
     [](CPBinaryOutputStream& s) { s.write(-2); },
     {0xFE, 0xFF, 0xFF, 0xFF},
     {0xFF, 0xFF, 0xFF, 0xFE}},
    {"uint", [](CPBinaryOutputStream& s) { s.write(0x01020304u); }, {4, 3, 2, 1}, {1, 2, 3, 4}},
    {"ushort",
     [](CPBinaryOutputStream& s) { s.write(static_cast<unsigned short>(0x1234)); },
     {0x34, 0x12},
     {0x12, 0x34}},
    {"float_one", [](CPBinaryOutputStream& s) { s.write(1.0f); }, {0, 0, 0x80, 0x3F}, {0x3F, 0x80, 0, 0}},
    {"double_one",
     [](CPBinaryOutputStream& s) { s.write(1.0); },
     {0, 0, 0, 0, 0, 0, 0xF0, 0x3F},
     {0x3F, 0xF0, 0, 0, 0, 0, 0, 0}},
    {"bool_true", [](CPBinaryOutputStream& s) { s.write(true); }, {1}, {1}},
    {"char", [](CPBinaryOutputStream& s) { s.write('A'); }, {0x41}, {0x41}},
    {"byte", [](CPBinaryOutputStream& s) { s.write(static_cast<unsigned char>(0xAB)); }, {0xAB}, {0xAB}},
    {"string_abc",
     [](CPBinaryOutputStream& s) { s.writeString("abc"); },
     {3, 0, 0, 0, 'a', 'b', 'c'},
     {0, 0, 0, 3, 'a', 'b', 'c'}},
    {"cstring_abc",
     [](CPBinaryOutputStream& s) { s.writeCString("abc"); },
     {3, 0, 0, 0, 'a', 'b', 'c'},
     {0, 0, 0, 3, 'a', 'b', 'c'}},
    {"empty_string", [](CPBinaryOutputStream& s) { s.writeString(""); }, {0, 0, 0, 0}, {0, 0, 0, 0}},
    {"wstring_units_unswapped",
     [](CPBinaryOutputStream& s) { s.writeWString(u"\u0102\u0304"); },
     {2, 0, 0, 0, 0x02, 0x01, 0x04, 0x03},
     {0, 0, 0, 2, 0x02, 0x01, 0x04, 0x03}},
    {"byte_order", [](CPBinaryOutputStream& s) { s.writeByteOrder(); }, {0}, {0}},
    {"ints",
     [](CPBinaryOutputStream& s) {
         const unsigned int w[2] = {1, 0x0A0B0C0Du};
         s.writeInts(w, 2);
     },
     {1, 0, 0, 0, 0x0D, 0x0C, 0x0B, 0x0A},
     {0, 0, 0, 1, 0x0A, 0x0B, 0x0C, 0x0D}},
};

class StreamGolden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(StreamGolden, WritesTheseBytes) {
    const GoldenCase& c = GetParam();
    CPMemBinaryOutputStream plain;
    c.write(plain);
    EXPECT_EQ(bytesOf(plain), c.little);
    CPMemBinaryOutputStream swapped;
    swapped.setSwapBytes(true);
    c.write(swapped);
    EXPECT_EQ(bytesOf(swapped), c.swapped);
}

INSTANTIATE_TEST_SUITE_P(Cases, StreamGolden, ::testing::ValuesIn(kGolden),
                         [](const ::testing::TestParamInfo<GoldenCase>& info) {
                             // GoogleTest accepts just letters, digits and underscores in these
                             // suffixes and needs each to be unique, which binds the name field of
                             // new cases.
                             return std::string(info.param.name);
                         });

// Reading the swapped golden bytes after a stored byte-order byte of 1 gives the value back.
TEST(BinaryInput, ByteSwappedReadsAfterByteOrderOne) {
    // After the magic and the order byte come 00 00 01 00 for 256, 12 34, the float 3F 80 00 00,
    // the double 3F F0 and six zeros, then the length 3 high byte first and its letters.
    const Bytes data = {'Q',  'K',  'T', 'S', 1, 0, 0, 1, 0, 0x12, 0x34, 0x3F, 0x80, 0,   0,
                        0x3F, 0xF0, 0,   0,   0, 0, 0, 0, 0, 0,    0,    3,    'a',  'b', 'c'};
    CPMemBinaryInputStream in(data.data(), static_cast<int>(data.size()));
    char magic[4];
    ASSERT_EQ(in.readBytes(magic, 4), 4);
    // The call also turns swapping on for the reads below; nothing here calls setSwapBytes.
    EXPECT_TRUE(in.readByteOrder());
    int i = 0;
    unsigned short us = 0;
    float f = 0;
    double d = 0;
    std::string s;
    in.read(i).read(us).read(f).read(d).readString(s);
    EXPECT_EQ(i, 256);
    EXPECT_EQ(us, 0x1234);
    EXPECT_EQ(f, 1.0f);
    EXPECT_EQ(d, 1.0);
    EXPECT_EQ(s, "abc");
}

TEST(BinaryInput, ByteOrderConvention) {
    struct Case {
        unsigned char stored;
        bool swap;
        int value; // read(int&) of 00 00 01 00
    };
    // Of these, just a stored 1 turns swapping on. The bytes 00 00 01 00 are 0x00010000, or 65536,
    // low byte first and 0x100, or 256, when reversed.
    const Case cases[] = {{0, false, 65536}, {1, true, 256}, {2, false, 65536}, {0xFF, false, 65536}};
    for (const Case& c : cases) {
        const unsigned char data[] = {c.stored, 0, 0, 1, 0};
        CPMemBinaryInputStream in(data, 5);
        EXPECT_EQ(in.readByteOrder(), c.swap) << int(c.stored);
        int v = 0;
        in.read(v);
        EXPECT_EQ(v, c.value) << int(c.stored);
    }
    CPMemBinaryOutputStream out;
    out.writeByteOrder();
    CPMemBinaryInputStream in(out.memFile()->data(), out.memFile()->size());
    EXPECT_FALSE(in.readByteOrder());
}

TEST(BinaryInput, BoolFromAnyNonZeroByte) {
    const unsigned char data[] = {2, 0};
    CPMemBinaryInputStream in(data, 2);
    // b starts true so that the zero byte has to clear it, and c starts true so that a read past
    // the end shows it leaves the variable alone.
    bool a = false, b = true, c = true;
    in.read(a).read(b).read(c);
    EXPECT_TRUE(a);
    EXPECT_FALSE(b);
    EXPECT_TRUE(c) << "nothing left: the old value stays";
}

TEST(BinaryInput, TextsWithInnerZero) {
    const unsigned char data[] = {3, 0, 0, 0, 'a', 0, 'c'};
    std::string s;
    CPMemBinaryInputStream(data, 7).readCString(s);
    EXPECT_EQ(s, "a");
    CPMemBinaryInputStream(data, 7).readString(s);
    // The length 3 must be given: from the literal alone the expected text would stop at its inner
    // zero too.
    EXPECT_EQ(s, std::string("a\0c", 3));
}

TEST(BinaryInput, WideTextRoundTrip) {
    CPMemBinaryOutputStream out;
    out.writeWString(u"\u00e9\u4e2d").writeWString(u"");
    EXPECT_EQ(out.memFile()->size(), 8 + 4);
    CPMemBinaryInputStream in(out.memFile()->data(), out.memFile()->size());
    in.setSwapBytes(false);
    std::u16string a, b = u"x";
    in.readWString(a).readWString(b);
    EXPECT_EQ(a, u"\u00e9\u4e2d");
    EXPECT_EQ(b, u"");
}

// Stored lengths are bounded by the bytes that remain: nothing huge is allocated and the text is
// cut to what arrived.
TEST(BinaryInput, LengthsBoundedByRemainingBytes) {
    struct Case {
        const char* name;
        Bytes data;
        std::string text;
    };
    const Case cases[] = {
        {"length_ffffffff", {0xFF, 0xFF, 0xFF, 0xFF, 'h', 'i'}, "hi"},
        {"length_larger_than_rest", {10, 0, 0, 0, 'a', 'b', 'c'}, "abc"},
        {"length_cut_short", {5, 0}, ""},
        {"no_bytes", {}, ""},
    };
    for (const Case& c : cases) {
        std::string s = "old";
        CPMemBinaryInputStream(c.data.data(), static_cast<int>(c.data.size())).readString(s);
        EXPECT_EQ(s, c.text) << c.name;
        std::u16string w = u"old";
        CPMemBinaryInputStream(c.data.data(), static_cast<int>(c.data.size())).readWString(w);
        // Two bytes make a unit, so 7 bytes allow at most 3 units. For the last two cases the
        // limit is 1 and 0, which also proves that the old text is gone.
        EXPECT_LE(w.size(), c.data.size() / 2) << c.name;
    }
}

TEST(BinaryInput, ShortReadLeavesBytesUnswapped) {
    const unsigned char data[] = {0x11, 0x22};
    CPMemBinaryInputStream in(data, 2);
    in.setSwapBytes(true);
    // v starts at zero because the read fills just its two low bytes, 11 22. Swapping the
    // half-filled word would have given 0x11220000.
    unsigned int v = 0;
    in.read(v);
    EXPECT_EQ(v, 0x2211u);
}

TEST(BinaryInput, ReadIntsCountsWholeWords) {
    const unsigned char data[10] = {1, 0, 0, 0, 2, 0, 0, 0, 0xAA, 0xBB};
    CPMemBinaryInputStream in(data, 10);
    unsigned int words[3] = {0, 0, 0};
    // Ten bytes hold two whole words, and the return value counts those; the last two bytes still
    // land in the third word.
    EXPECT_EQ(in.readInts(words, 3), 2);
    EXPECT_EQ(words[0], 1u);
    EXPECT_EQ(words[1], 2u);
    EXPECT_EQ(words[2], 0xBBAAu) << "the third word is partly written";
    EXPECT_EQ(in.readInts(words, -1), 0);

    CPMemBinaryInputStream swapped(data, 8);
    swapped.setSwapBytes(true);
    EXPECT_EQ(swapped.readInts(words, 2), 2);
    EXPECT_EQ(words[0], 0x01000000u);
}

TEST(BinaryOutput, WriteIntsWithSwapLeavesArrayAlone) {
    std::vector<unsigned int> words(200);
    for (unsigned int i = 0; i < words.size(); ++i)
        words[i] = 0x01020304u * (i + 1);
    std::vector<unsigned int> copy = words;
    CPMemBinaryOutputStream out;
    out.setSwapBytes(true);
    EXPECT_EQ(out.writeInts(words.data(), 200), 200);
    EXPECT_EQ(words, copy);
    CPMemBinaryInputStream in(out.memFile()->data(), out.memFile()->size());
    in.setSwapBytes(true);
    std::vector<unsigned int> back(200);
    EXPECT_EQ(in.readInts(back.data(), 200), 200);
    EXPECT_EQ(back, words);
}

TEST(BinaryInput, MemoryInputRefusesWritesAndReopens) {
    const char first[] = "abcd";
    CPMemBinaryInputStream in(first, 4);
    EXPECT_EQ(in.file()->write("zz", 2), 0);
    EXPECT_TRUE(in.isInput());
    EXPECT_FALSE(in.isOutput());
    const unsigned char second[] = {7, 0, 0, 0};
    in.reopen(second, 4);
    int v = 0;
    in.read(v);
    EXPECT_EQ(v, 7);
}

TEST(BinaryStreams, FileRoundTripWithOrder) {
    TestFolder dir;
    {
        CPFileBinaryOutputStream out(dir.file("f.bin"));
        ASSERT_TRUE(out.file()->open());
        out.writeBytes("QKPF", 4);
        out.writeByteOrder();
        out.write(42).write(2.5f).writeString("name").write(true);
    }
    // 4 magic bytes, 1 order byte, int and float of 4 each, 4 length bytes with 4 letters, and 1
    // for the bool make 22. The inner scope has ended the output stream before the file is
    // measured.
    EXPECT_EQ(dir.read("f.bin").size(), 4u + 1 + 4 + 4 + 8 + 1);
    CPFileBinaryInputStream in(dir.file("f.bin"));
    ASSERT_TRUE(in.file()->open());
    char magic[4];
    in.readBytes(magic, 4);
    EXPECT_EQ(std::memcmp(magic, "QKPF", 4), 0);
    EXPECT_FALSE(in.readByteOrder());
    int i = 0;
    float f = 0;
    std::string s;
    bool b = false;
    in.read(i).read(f).readString(s).read(b);
    EXPECT_EQ(i, 42);
    EXPECT_EQ(f, 2.5f);
    EXPECT_EQ(s, "name");
    EXPECT_TRUE(b);
    EXPECT_TRUE(in.file()->eof() || in.file()->tell() == in.file()->size());
}

TEST(BinaryStreams, FileTextLengthsBoundedByFileSize) {
    TestFolder dir;
    // The length word reads as 0x7FFFFFFF with 3 bytes left. The literal is split because a, b and
    // c are hex digits and would be taken into the last escape.
    dir.write("damaged.bin", std::string("\xff\xff\xff\x7f"
                                         "abc",
                                         7));
    CPFileBinaryInputStream in(dir.file("damaged.bin"));
    ASSERT_TRUE(in.file()->open());
    std::string s;
    in.readString(s);
    EXPECT_EQ(s, "abc");
    EXPECT_TRUE(in.file()->eof() || in.file()->tell() == 7);
}

TEST(BinaryStreams, MemoryOutputBlockCanBeTakenOver) {
    void* block = nullptr;
    int size = 0;
    {
        CPMemBinaryOutputStream out;
        out.write(1).write(2);
        size = out.memFile()->tell();
        // releaseData gives the block up, so it outlives out; the size is taken before that, and
        // tell is 8 after two ints.
        block = out.memFile()->releaseData();
    }
    ASSERT_NE(block, nullptr);
    // With kTakeOwnership the stream takes over the block, so the test has nothing to free.
    CPMemBinaryInputStream in(block, size, kTakeOwnership);
    int a = 0, b = 0;
    in.read(a).read(b);
    EXPECT_EQ(a + b, 3);
}
} // namespace
