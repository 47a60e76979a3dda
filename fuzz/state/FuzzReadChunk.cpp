// Feeds arbitrary bytes to the effect as a host chunk, alternately as a bank and a program chunk,
// then checks that the state it ends in can be written and read again.
#include "CPDialogHook.h"
#include "ModelStore.h"
#include "ReverbEffect.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Answers every box with its safe answer and keeps nothing.
class SilentDialogs : public CPDialogBackend {
public:
    int messageBox(const CPMessageBoxRequest& request) override {
        return cpSafeMessageBoxAnswer(request.flags);
    }
    bool saveFile(const CPSaveFileRequest&, std::string&, int&) override { return false; }
};

vst::VstIntPtr hostCallback(vst::AEffect*, vst::VstInt32 opcode, vst::VstInt32, vst::VstIntPtr, void*,
                            float) {
    return opcode == vst::audioMasterVersion ? vst::kVstVersion : 0;
}

// A content folder with a small default model, named by the registry of a private config home.
void prepareContent() {
    const std::string root = "/tmp/fuzz_read_chunk." + std::to_string(getpid());
    const std::string content = root + "/Contents/";
    std::filesystem::create_directories(content + "Models");
    std::filesystem::create_directories(root + "/Talvo");
    std::ofstream(root + "/Talvo/Ondevar.conf") << "Content Location=" << content << "\n";
    setenv("XDG_CONFIG_HOME", root.c_str(), 1);
    setenv("XDG_CONFIG_DIRS", root.c_str(), 1);

    // An empty model: the chunk's model names load it or fail, quickly.
    ModelStore model;
    model.save((content + kDefaultModelPath).c_str(), 1, 0, 0.0f);
}

ReverbEffect& effect() {
    static SilentDialogs dialogs;
    static CPDialogBackend* previous = cpSetDialogBackend(&dialogs);
    (void)previous;
    static std::unique_ptr<ReverbEffect> instance = [] {
        prepareContent();
        return std::make_unique<ReverbEffect>(hostCallback);
    }();
    return *instance;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ReverbEffect& e = effect();
    std::vector<uint8_t> bytes(data, data + size);
    const bool isPreset = size > 0 && (data[size - 1] & 1) != 0;
    e.setChunk(bytes.empty() ? nullptr : bytes.data(), static_cast<vst::VstInt32>(bytes.size()), isPreset);

    // Whatever was taken, the effect's own chunk is accepted again and reproduces itself.
    void* chunk = nullptr;
    const vst::VstInt32 length = e.getChunk(&chunk, false);
    if (length <= 0 || chunk == nullptr)
        std::abort();
    std::vector<uint8_t> saved(static_cast<const uint8_t*>(chunk),
                               static_cast<const uint8_t*>(chunk) + length);
    if (e.setChunk(saved.data(), length, false) != 1)
        std::abort();
    e.getChunk(&chunk, false);
    if (std::vector<uint8_t>(static_cast<const uint8_t*>(chunk),
                             static_cast<const uint8_t*>(chunk) + length) != saved)
        std::abort();
    return 0;
}
