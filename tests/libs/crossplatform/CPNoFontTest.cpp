#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "CPBitmap.h"
#include "CPFont.h"
#include "CPMemDC.h"
#include "TestFolder.h"

// A machine without any font (its own executable: fontconfig reads its configuration once per
// process). Nothing is drawn, text measures 0 wide, and carets still get their n + 1 places.
TEST(NoFont, NothingIsDrawn) {
    TestFolder folder;
    folder.write("fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig><cachedir>" + folder.path() +
                                   "cache</cachedir></fontconfig>\n");
    ::setenv("FONTCONFIG_FILE", folder.file("fonts.conf").c_str(), 1);
    CPMemDC dc;
    CPFont font;
    dc.renderText("Hg", font);
    EXPECT_TRUE(dc.bitmap().isEmpty());
    CPTextSize size;
    int baseline = -1;
    dc.textExtent("Hg", font, size, baseline);
    EXPECT_EQ(size.width, 0);
    EXPECT_EQ(size.height, 9);
    EXPECT_EQ(baseline, 1);
    std::vector<int> positions;
    dc.characterPositions(positions, "abc", font);
    EXPECT_EQ(positions, (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(font.useCount(), 0);
    EXPECT_FALSE(font.hasHandle());
}
