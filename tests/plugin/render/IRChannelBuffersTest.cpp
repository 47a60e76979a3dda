/*
 * Checks a holder of one to four sample channels of equal length, which keeps its memory and
 * contents when asked for the same shape and is left empty by a shape it refuses.
 */
#include "IRChannelBuffers.h"

#include <gtest/gtest.h>

namespace {

TEST(IRChannelBuffers, AllocatesKeepsAndRefuses) {
    IRChannelBuffers b;
    EXPECT_TRUE(b.empty());
    ASSERT_TRUE(b.allocate(4, 100));
    EXPECT_EQ(b.channels(), 4);
    EXPECT_EQ(b.length(), 100);
    for (int k = 0; k < 4; ++k) {
        ASSERT_NE(b.channel(k), nullptr);
        // Writes the last sample of each channel, so overlapping channels would show.
        b.channel(k)[99] = static_cast<float>(k);
        EXPECT_EQ(b.pointers()[k], b.channel(k));
    }
    float* first = b.channel(0);
    ASSERT_TRUE(b.allocate(4, 100)); // same shape: kept
    EXPECT_EQ(b.channel(0), first);
    EXPECT_EQ(b.channel(3)[99], 3.0f);

    struct Case {
        const char* name;
        int channels;
        int length;
    };
    const Case refused[] = {
        {"no channels", 0, 10}, {"five channels", 5, 10}, {"empty", 2, 0}, {"negative", 2, -5}};
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        // Fills the buffers first, so that being empty afterwards comes from the refusal itself.
        ASSERT_TRUE(b.allocate(2, 10));
        EXPECT_FALSE(b.allocate(c.channels, c.length));
        EXPECT_TRUE(b.empty());
        EXPECT_EQ(b.length(), 0);
        EXPECT_EQ(b.channel(0), nullptr);
    }
}

} // namespace
