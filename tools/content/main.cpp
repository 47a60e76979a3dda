// ondevar-content: writes the factory content folder (factory models and presets, the empty user
// folder, the link to the audio import library).
#include "FactoryContent.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

void usage(std::FILE* out) {
    std::fputs("Usage: ondevar-content --output FOLDER [--sndfile LIBRARY]\n"
               "Writes the factory content into FOLDER (the plug-in's Contents folder):\n"
               "  Models/*.hdir   factory models (true stereo, 44.1 kHz, scrambled)\n"
               "  Presets/*.fxp EQ/*.eq Tail/*.rt   factory presets\n"
               "  user/   the folder for the user's models\n"
               "  bin/libsndfile.qkf   a symbolic link to LIBRARY, when given\n"
               "The output is the same on every run.\n",
               out);
}

} // namespace

// Exit codes: 0 for success or help, 1 when writing fails, 2 for wrong arguments.
int main(int argc, char** argv) {
    std::string output, sndfile;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            usage(stdout);
            return 0;
        }
        // The test for a following argument sends a trailing --output without a value to the usage
        // text. The value is taken as it stands, even when it starts with a dash, and an option
        // given twice keeps its last value.
        if (std::strcmp(argv[i], "--output") == 0 && i + 1 < argc) {
            output = argv[++i];
        } else if (std::strcmp(argv[i], "--sndfile") == 0 && i + 1 < argc) {
            sndfile = argv[++i];
        } else {
            usage(stderr);
            return 2;
        }
    }
    // --output is required, and an empty value counts as none. sndfile may stay empty; then no
    // link is made.
    if (output.empty()) {
        usage(stderr);
        return 2;
    }
    std::string error;
    if (!writeFactoryContent(output, sndfile, error)) {
        std::fprintf(stderr, "ondevar-content: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
