/*
 * Pins down how CPMemFile moves its position, grows its block and keeps track of who owns it. A
 * table of cases drives one parameterized test, which builds a file of a given size, places the
 * position and makes a single move. The other tests write, read and switch between blocks the file
 * allocated, blocks handed to it and outside buffers it may only read. Reads and writes share one
 * position, so a test that has just written must seek before it can read or overwrite.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "CPBinaryInputStream.h"
#include "CPMemFile.h"

namespace {
struct SeekCase {
    // Becomes part of the generated test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    int size;  // bytes of content
    int start; // position before the call
    char op;   // 'k' skip, 's' seek, 'e' seekFromEnd
    int argument;
    bool result;
    int position; // position after the call
};

// A seek or skip succeeds only onto an existing byte: in 10 bytes the last good target is 9. A
// failed move still moves, to the nearest allowed place, so seek(100) ends at 9 and seek(-1) at 0.
// Only seekFromEnd reaches position 10, where a write appends. It reports false when it lands on 0
// (-10 from 10), while skip(-5) from 5 lands there and reports true.
const SeekCase kSeekCases[] = {
    {"seek_inside", 10, 0, 's', 4, true, 4},
    {"seek_last_byte", 10, 0, 's', 9, true, 9},
    {"seek_to_size_fails_on_last_byte", 10, 3, 's', 10, false, 9},
    {"seek_past_end", 10, 3, 's', 100, false, 9},
    {"seek_negative", 10, 3, 's', -1, false, 0},
    {"seek_in_empty_file", 0, 0, 's', 0, false, 0},
    {"skip_forward", 10, 2, 'k', 3, true, 5},
    {"skip_back", 10, 5, 'k', -5, true, 0},
    {"skip_before_start", 0, 0, 'k', -1, false, 0},
    {"skip_minus_one_at_zero", 10, 0, 'k', -1, false, 0},
    {"skip_to_end_fails", 10, 5, 'k', 5, false, 9},
    {"skip_in_empty_file", 0, 0, 'k', 1, false, 0},
    {"skip_huge_does_not_overflow", 10, 5, 'k', 0x7FFFFFFF, false, 9},
    {"from_end_zero_reaches_end", 10, 0, 'e', 0, true, 10},
    {"from_end_back", 10, 0, 'e', -3, true, 7},
    {"from_end_back_to_start", 10, 0, 'e', -10, false, 0},
    {"from_end_before_start", 10, 4, 'e', -11, false, 0},
    {"from_end_positive", 10, 4, 'e', 1, false, 10},
    {"from_end_most_negative", 10, 4, 'e', -0x7FFFFFFF - 1, false, 0},
};

class MemFileSeek : public ::testing::TestWithParam<SeekCase> {};

TEST_P(MemFileSeek, MovesAsSpecified) {
    const SeekCase& c = GetParam();
    CPMemFile file;
    std::vector<char> content(static_cast<std::size_t>(c.size), 'x');
    // A case of size 0 writes nothing, so its move runs on a file that has no block yet.
    if (c.size) {
        ASSERT_EQ(file.write(content.data(), c.size), c.size);
    }
    // The write left the position at the end. The result is not checked, because seek(0) returns
    // false on an empty file.
    file.seek(0);
    if (c.start) {
        ASSERT_TRUE(file.seek(c.start));
    }
    bool result = c.op == 'k'   ? file.skip(c.argument)
                  : c.op == 's' ? file.seek(c.argument)
                                : file.seekFromEnd(c.argument);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(file.tell(), c.position);
    // Position equal to size is allowed, as after seekFromEnd(0); beyond it is not, even after a
    // failed move.
    EXPECT_LE(file.tell(), file.size());
}

INSTANTIATE_TEST_SUITE_P(Cases, MemFileSeek, ::testing::ValuesIn(kSeekCases),
                         [](const ::testing::TestParamInfo<SeekCase>& info) {
                             return std::string(info.param.name);
                         });
} // namespace

TEST(MemFile, EmptyFileAndFirstWriteGrowth) {
    CPMemFile file;
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(file.size(), 0);
    EXPECT_TRUE(file.eof());
    std::vector<char> data(3000, 'a');
    EXPECT_EQ(file.write(data.data(), 3000), 3000);
    // Capacity grows in steps of 1024: 3000 bytes need three steps, 3072. Size and end of file
    // follow the bytes written, not the 72 spare ones.
    EXPECT_EQ(file.capacity(), 3072);
    EXPECT_EQ(file.size(), 3000);
    EXPECT_EQ(file.tell(), 3000);
    EXPECT_TRUE(file.eof());
}

TEST(MemFile, OpenThenExactFitThenOneMoreByte) {
    CPMemFile file;
    ASSERT_TRUE(file.open());
    EXPECT_EQ(file.capacity(), 1024);
    EXPECT_EQ(file.size(), 0);
    std::vector<char> data(1024, 'b');
    EXPECT_EQ(file.write(data.data(), 1024), 1024);
    // An exact fit must not grow the block; byte 1025 then adds one more step.
    EXPECT_EQ(file.capacity(), 1024);
    EXPECT_EQ(file.write("c", 1), 1);
    EXPECT_EQ(file.capacity(), 2048);
    EXPECT_EQ(file.size(), 1025);
}

TEST(MemFile, WriteInMiddleOverwritesAndAtEndAppends) {
    CPMemFile file;
    file.write("abcdef", 6);
    ASSERT_TRUE(file.seek(2));
    file.write("XY", 2);
    EXPECT_EQ(file.size(), 6);
    // seek(6) would fail and stop on the last byte, so the next write would overwrite the "f".
    // seekFromEnd(0) stands behind it and turns "abXYef" into "abXYefgh".
    file.seekFromEnd(0);
    file.write("gh", 2);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data()), 8), "abXYefgh");
}

TEST(MemFile, ReadsWhatRemains) {
    CPMemFile file;
    file.write("hello", 5);
    file.seek(1);
    char buffer[16] = {};
    // Asking for 100 bytes fits the 16-byte buffer only because 4 remain after position 1. The
    // zeroed buffer ends the text, as read adds no terminator of its own to the count.
    EXPECT_EQ(file.read(buffer, 100), 4);
    EXPECT_STREQ(buffer, "ello");
    EXPECT_EQ(file.read(buffer, 1), 0);
    file.seek(0);
    // A negative or zero count reads nothing and leaves the position at 0, though data is there.
    EXPECT_EQ(file.read(buffer, -5), 0);
    EXPECT_EQ(file.read(buffer, 0), 0);
    EXPECT_EQ(file.tell(), 0);
}

TEST(MemFile, ExternalBufferIsNeverWrittenNorFreed) {
    const char buffer[] = "fixed";
    CPMemFile file(buffer, 5);
    EXPECT_TRUE(file.isExternal());
    EXPECT_EQ(file.size(), 5);
    // The refusal shows only in the count of 0, so a caller has to compare it with the length it
    // asked for.
    EXPECT_EQ(file.write("zzzzz", 5), 0);
    EXPECT_STREQ(buffer, "fixed");
    EXPECT_TRUE(file.close());
    // The array lives on the stack, so its address must not be handed out as a block the caller
    // may free.
    EXPECT_EQ(file.releaseData(), nullptr);
}

TEST(MemFile, OpenAfterExternalBufferOwnsItsNewBlock) {
    // Under LeakSanitizer a block allocated by open and never freed would be reported.
    const char buffer[] = "outside";
    CPMemFile file(buffer, 7);
    ASSERT_TRUE(file.open());
    EXPECT_FALSE(file.isExternal());
    // The same object would have refused this write before open; now it goes to the new block and
    // leaves the outside array alone.
    EXPECT_EQ(file.write("own", 3), 3);
    EXPECT_STREQ(buffer, "outside");
}

TEST(MemFile, ReopenPointsAtNewBufferFromStart) {
    CPMemFile file;
    file.write("first", 5);
    const char other[] = "second";
    // Position 5 and size 5 remain from the earlier write; neither may carry over to the new
    // buffer.
    file.reopen(other, 6);
    EXPECT_EQ(file.tell(), 0);
    EXPECT_EQ(file.size(), 6);
    EXPECT_TRUE(file.isExternal());
    char buffer[8] = {};
    EXPECT_EQ(file.read(buffer, 6), 6);
    EXPECT_STREQ(buffer, "second");
}

TEST(MemFile, AdoptedBufferIsFreedAndMayGrow) {
    // The block comes from malloc, which pairs with the std::free a caller uses on a block from
    // releaseData.
    void* block = std::malloc(4);
    std::memcpy(block, "abcd", 4);
    CPMemFile file(block, 4, kTakeOwnership);
    EXPECT_FALSE(file.isExternal());
    file.seekFromEnd(0);
    // Six bytes do not fit the adopted four, so this write makes the file enlarge a block it did
    // not allocate itself.
    EXPECT_EQ(file.write("ef", 2), 2);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data()), 6), "abcdef");
}

TEST(MemFile, TakeOverReplacesAnyEarlierBlock) {
    const char outside[] = "outside";
    CPMemFile file(outside, 7);
    for (const char* text : {"first", "second"}) {
        // Over an external block first, then over a block of its own (freed by the take-over).
        std::size_t n = std::strlen(text);
        void* block = std::malloc(n);
        std::memcpy(block, text, n);
        file.takeOver(block, static_cast<int>(n));
        EXPECT_FALSE(file.isExternal());
        EXPECT_EQ(file.tell(), 0);
        EXPECT_EQ(file.size(), static_cast<int>(n));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data()), n), text);
    }
    file.seekFromEnd(0);
    // The adopted block is exactly 6 bytes long, so the append must enlarge it and keep "second"
    // in front.
    EXPECT_EQ(file.write("!", 1), 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data()), 7), "second!");
    EXPECT_STREQ(outside, "outside");

    CPMemBinaryInputStream stream(outside, 7);
    void* block = std::malloc(3);
    std::memcpy(block, "abc", 3);
    // The stream was built over 7 outside bytes; after the take-over it must read from the start
    // of the new block.
    stream.takeOver(block, 3);
    std::string got(3, '\0');
    EXPECT_EQ(stream.readBytes(&got[0], 3), 3);
    EXPECT_EQ(got, "abc");
}

TEST(MemFile, ReleaseDataHandsTheBlockOver) {
    CPMemFile file;
    file.write("take", 4);
    void* block = file.releaseData();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::memcmp(block, "take", 4), 0);
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(file.size(), 0);
    // The file gave up the block and reports itself closed, so the caller has to free it.
    std::free(block);
}

TEST(MemFile, RefusesWritesThatWouldPassTwoGigabytes) {
    CPMemFile file;
    file.write("a", 1);
    // 1 + 0x7FFFFFFF does not fit an int. The refusal must come before any copying, since the
    // source holds far fewer bytes than the count claims.
    EXPECT_EQ(file.write("b", 0x7FFFFFFF), 0);
    EXPECT_EQ(file.write("b", -1), 0);
    EXPECT_EQ(file.size(), 1);
}
