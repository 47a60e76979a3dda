// The model writer's durability: the temporary file reaches the disk before it is renamed over
// the old model. fsync and fclose are replaced in this executable so that the calls can be seen
// and made to fail; otherwise they do what the system's do.
#include "ModelFile.h"
#include "ModelStore.h"
#include "StateTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <dlfcn.h>
#include <filesystem>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace {

struct SyncCall {
    std::string path;   // the file the descriptor names
    bool targetExisted; // the saved model's path existed at the time
    std::vector<uint8_t> targetBytes;
};

std::string syncTarget;
std::vector<SyncCall> syncCalls;
bool failSync = false;
bool failTemporaryClose = false;

std::string descriptorPath(int fd) {
    char link[PATH_MAX];
    const std::string proc = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = readlink(proc.c_str(), link, sizeof(link) - 1);
    return n > 0 ? std::string(link, static_cast<size_t>(n)) : std::string();
}

} // namespace

extern "C" int fsync(int fd) {
    if (!syncTarget.empty()) {
        std::error_code ignored;
        const bool existed = std::filesystem::exists(syncTarget, ignored);
        syncCalls.push_back(
            {descriptorPath(fd), existed, existed ? readAll(syncTarget) : std::vector<uint8_t>()});
        if (failSync) {
            errno = EIO;
            return -1;
        }
    }
    return static_cast<int>(syscall(SYS_fsync, fd));
}

// Closes through the next fclose; when asked, a close of a temporary file reports a failure
// after closing it, as a full disk can.
extern "C" int fclose(std::FILE* file) {
    using Close = int (*)(std::FILE*);
    static const Close next = reinterpret_cast<Close>(dlsym(RTLD_NEXT, "fclose"));
    bool fail = false;
    if (failTemporaryClose && file != nullptr) {
        const std::string path = descriptorPath(fileno(file));
        fail = path.size() > 4 && path.compare(path.size() - 4, 4, ".tmp") == 0;
    }
    const int result = next(file);
    if (fail) {
        errno = ENOSPC;
        return EOF;
    }
    return result;
}

namespace {

class ModelFileDurability : public ::testing::Test {
protected:
    void SetUp() override {
        syncCalls.clear();
        failSync = false;
        failTemporaryClose = false;
        target = std::filesystem::canonical(dir.path()).string() + "/model.irm";
        oldBytes = ModelBytes().header(48000).samples(0, noiseBurst(500, 9)).bytes();
        writeAll(target, oldBytes);
        syncTarget = target;
    }
    void TearDown() override {
        syncTarget.clear();
        failSync = false;
        failTemporaryClose = false;
    }

    int entries() const {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            (void)entry;
            ++count;
        }
        return count;
    }

    TempDir dir;
    std::string target;
    std::vector<uint8_t> oldBytes;
    ModelStore store; // empty: its save writes the header only
};

TEST_F(ModelFileDurability, TemporaryFileIsSyncedBeforeTheRename) {
    ASSERT_TRUE(store.save(target.c_str(), 0, 0, 0.0f));
    ASSERT_EQ(syncCalls.size(), 1u);
    const SyncCall& call = syncCalls[0];
    EXPECT_EQ(call.path.compare(0, target.size() + 1, target + "."), 0) << call.path;
    EXPECT_EQ(call.path.substr(call.path.size() - 4), ".tmp") << call.path;
    // At the sync the old model was still in place.
    EXPECT_TRUE(call.targetExisted);
    EXPECT_EQ(call.targetBytes, oldBytes);
    EXPECT_EQ(readAll(target).size(), size_t(69 + 284));
    EXPECT_EQ(entries(), 1);
}

TEST_F(ModelFileDurability, FailedSyncKeepsTheOldFileAndRemovesTheTemporary) {
    failSync = true;
    EXPECT_FALSE(store.save(target.c_str(), 0, 0, 0.0f));
    EXPECT_EQ(syncCalls.size(), 1u);
    EXPECT_EQ(readAll(target), oldBytes);
    EXPECT_EQ(entries(), 1);
}

TEST_F(ModelFileDurability, FailedCloseKeepsTheOldFileAndRemovesTheTemporary) {
    failTemporaryClose = true;
    EXPECT_FALSE(store.save(target.c_str(), 0, 0, 0.0f));
    EXPECT_EQ(readAll(target), oldBytes);
    EXPECT_EQ(entries(), 1);
    // Closes of other files are unaffected, and the next save goes through.
    failTemporaryClose = false;
    EXPECT_TRUE(store.save(target.c_str(), 0, 0, 0.0f));
    EXPECT_EQ(readAll(target).size(), size_t(69 + 284));
}

} // namespace
