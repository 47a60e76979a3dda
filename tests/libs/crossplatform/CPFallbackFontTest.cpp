#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>

#include "CPBitmap.h"
#include "CPFont.h"
#include "CPMemDC.h"
#include "TestFolder.h"
#include "os/CPOSTypeface.h"

// A machine with the system's font rules but only the DejaVu fonts (its own executable:
// fontconfig reads its configuration once per process): "Arial" falls back to DejaVu Sans.
TEST(FallbackFont, ArialWithoutLiberationIsDejaVuSans) {
    const char* dejavu = "/usr/share/fonts/truetype/dejavu";
    if (!std::ifstream(std::string(dejavu) + "/DejaVuSans.ttf").good())
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    TestFolder folder;
    folder.write("fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig><dir>" + std::string(dejavu) +
                                   "</dir><include ignore_missing=\"yes\">/etc/fonts/conf.d</include><cachedir>" +
                                   folder.path() + "cache</cachedir></fontconfig>\n");
    ::setenv("FONTCONFIG_FILE", folder.file("fonts.conf").c_str(), 1);
    CPOSFontRequest request;
    request.family = "Arial";
    request.pixelHeight = 12;
    std::unique_ptr<CPOSTypeface> face = CPOSTypeface::open(request);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->familyName(), "DejaVu Sans");
    EXPECT_EQ(face->fileName(), std::string(dejavu) + "/DejaVuSans.ttf");
    CPMemDC dc;
    CPFont font;
    dc.renderText("Hg", font);
    EXPECT_FALSE(dc.bitmap().isEmpty());
}
