// design-check: each page's render next to its mockup in one sheet, a map of where they differ,
// and the figures of how far apart they are.

#include "DesignSheet.h"
#include "PngReader.h"
#include "PngWriter.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace {

const char kUsage[] =
    "Usage: design-check OUTPUT_FOLDER RENDER_FOLDER MOCKUP_FOLDER PAGE...\n"
    "\n"
    "For each PAGE reads RENDER_FOLDER/PAGE.png and MOCKUP_FOLDER/PAGE.png and writes\n"
    "OUTPUT_FOLDER/PAGE.png (the render left, the mockup right) and OUTPUT_FOLDER/PAGE-diff.png\n"
    "(the pixels that differ by more than 24 in red). Prints the mean absolute difference and the\n"
    "share of differing pixels per page and writes them to OUTPUT_FOLDER/figures.txt.\n";

// Passes on the result of writePng, so an image without pixels or a file that cannot be opened
// comes back as false.
bool writeImage(const std::string& path, const RgbImage& image) {
    return writePng(path, image.pixels.data(), image.width, image.height);
}

} // namespace

// Pages are handled in the order given, and the first failure ends the run: images already written
// stay, but figures.txt is not written. Exit status is 2 for too few arguments, 1 for an image
// that does not read, 3 for output that cannot be written and 0 otherwise.
int main(int argc, char** argv) {
    if (argc < 5) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::string out = argv[1];
    const std::string renders = argv[2];
    const std::string mockups = argv[3];
    std::string table = "page                  mean difference  pixels differing (> 24)\n";
    for (int i = 4; i < argc; ++i) {
        const std::string page = argv[i];
        RgbImage render;
        RgbImage mockup;
        std::string error;
        // The mockup is not read when the render fails, so the message in error belongs to the
        // file that failed first.
        if (!readPng(renders + "/" + page + ".png", render, error) || !readPng(mockups + "/" + page + ".png", mockup, error)) {
            std::fprintf(stderr, "design-check: %s\n", error.c_str());
            return 1;
        }
        if (!writeImage(out + "/" + page + ".png", sideBySide(render, mockup)) ||
            !writeImage(out + "/" + page + "-diff.png", differenceMap(render, mockup))) {
            std::fprintf(stderr, "design-check: cannot write into %s\n", out.c_str());
            return 3;
        }
        const DesignFigures f = compareImages(render, mockup);
        char line[128];
        std::snprintf(line, sizeof line, "%-21s %14.1f %%  %20.1f %%\n", page.c_str(), f.meanDifference, f.differingShare);
        table += line;
    }
    std::fputs(table.c_str(), stdout);
    // Binary mode keeps the line ends as '\n' on every platform.
    std::ofstream figures(out + "/figures.txt", std::ios::binary);
    figures << table;
    // The stream's state covers both a file that did not open and an insertion that failed.
    return figures ? 0 : 3;
}
