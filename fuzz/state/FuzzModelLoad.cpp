// Feeds arbitrary bytes to the model file reader through a file, as the effect reads models.
#include "ModelStore.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

const std::string& scratchPath() {
    static const std::string path = "/tmp/fuzz_model_load." + std::to_string(getpid()) + ".hdir";
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::FILE* file = std::fopen(scratchPath().c_str(), "wb");
    if (file == nullptr)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    ModelStore store;
    if (store.load(scratchPath().c_str())) {
        // A model that loads is usable: counts, lengths, description and analysis.
        ModelChannelSummary summary{};
        ModelChannelEntry entries[kModelMaxChannels];
        store.describeChannels(0, store.channelCount(), summary, entries);
        if (store.minLength() < 100000)
            store.analyse(true);
    }
    return 0;
}
