/*
 * Tests a registry-like store of named strings kept in text files, one name=value line each, with
 * a user file that wins over a machine-wide one. The fixture points both at temporary folders
 * through environment variables, and the tests then go through registrySetString and
 * registryGetString or look at the files directly. Since saving one value must keep the others,
 * much of the code is about writes that fail, run side by side in threads or processes, or are
 * killed half-way.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <thread>
#include <vector>

#include "CPRegistry.h"
#include "TestFolder.h"

namespace {
// The first part of the key does not appear in the path; the second names the folder and the third
// the .conf file.
const char* kKey = "Software\\Talvo\\Ondevar";

// Points the store at temporary folders for the test.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("XDG_CONFIG_HOME", (user.path() + "config").c_str(), 1);
        ::setenv("XDG_CONFIG_DIRS", (machine.path() + "xdg").c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("XDG_CONFIG_HOME");
        ::unsetenv("XDG_CONFIG_DIRS");
    }
    std::string get(const char* name, int capacity = 256, long* result = nullptr) {
        // Filled with 'Z' so that an empty result proves the call wrote a zero, even when it found
        // nothing.
        std::vector<char> buffer(static_cast<std::size_t>(capacity), 'Z');
        long r = registryGetString(kKey, name, buffer.data(), capacity);
        if (result)
            *result = r;
        return std::string(buffer.data());
    }
    // Members are built before SetUp and destroyed after TearDown, so the folders exist for as
    // long as the variables point into them.
    TestFolder user;
    TestFolder machine;
};
} // namespace

TEST_F(RegistryTest, MissingKeyAndValue) {
    long result = 0;
    EXPECT_EQ(get("Path", 16, &result), "");
    // The buffer is emptied in both cases; only the result tells a missing key from a missing
    // value.
    EXPECT_EQ(result, kRegistryNotFound);
    ASSERT_EQ(registrySetString(kKey, "Other", "x"), kRegistryOK);
    EXPECT_EQ(get("Path", 16, &result), "");
    EXPECT_EQ(result, kRegistryOK) << "the key exists, the value does not";
}

TEST_F(RegistryTest, WritesTheDocumentedFile) {
    ASSERT_EQ(registrySetString(kKey, "Content Location", "/opt/content"), kRegistryOK);
    ASSERT_EQ(registrySetString(kKey, "KnobMode", "2"), kRegistryOK);
    // Setting a name again replaces its value in place: it stays the first line and is not added a
    // second time.
    ASSERT_EQ(registrySetString(kKey, "Content Location", "/srv/c"), kRegistryOK);
    EXPECT_EQ(user.read("config/Talvo/Ondevar.conf"), "Content Location=/srv/c\nKnobMode=2\n");
    EXPECT_EQ(get("Content Location"), "/srv/c");
    EXPECT_EQ(get("KnobMode"), "2");
}

TEST_F(RegistryTest, EscapesRoundTrip) {
    struct Case {
        const char* name;
        const char* value;
    };
    // The third case already holds a backslash and an "n". Unless the backslash is escaped as
    // well, it would read back as a line end. Values may hold "=", but names may not, so the first
    // "=" in a line ends the name.
    const Case cases[] = {
        {"backslash", "C:\\dir\\file"},
        {"line ends", "one\ntwo\r\nthree"},
        {"escape lookalikes", "\\n is not a line end"},
        {"equals", "a=b=c"},
        {"empty", ""},
        {"name\\with\nescapes", "v"},
        {"trailing blank ", " leading and trailing "},
    };
    for (const Case& c : cases)
        ASSERT_EQ(registrySetString(kKey, c.name, c.value), kRegistryOK) << c.name;
    // Read only after all cases are stored, so one badly escaped line would also damage its
    // neighbours.
    for (const Case& c : cases)
        EXPECT_EQ(get(c.name, 512), c.value) << c.name;
    std::string file = user.read("config/Talvo/Ondevar.conf");
    // On disk a line end becomes a backslash and a letter, which keeps each value on a single
    // line.
    EXPECT_NE(file.find("line ends=one\\ntwo\\r\\nthree\n"), std::string::npos);
}

TEST_F(RegistryTest, BufferBoundaries) {
    ASSERT_EQ(registrySetString(kKey, "Ten", "0123456789"), kRegistryOK);
    struct Case {
        int capacity;
        const char* expected;
    };
    // The text with its zero must fit in capacity - 1 bytes.
    const Case cases[] = {{12, "0123456789"}, {11, ""}, {10, ""}, {1, ""}, {64, "0123456789"}};
    for (const Case& c : cases) {
        // Four spare bytes follow the capacity passed on, so a write past it hits a 'Z' of ours.
        std::vector<char> buffer(static_cast<std::size_t>(c.capacity) + 4, 'Z');
        // Ten characters and the zero take 11 bytes, so capacity 12 works and 11 gives an empty
        // string. The result is still OK, so the code alone does not tell the caller that the text
        // did not fit.
        EXPECT_EQ(registryGetString(kKey, "Ten", buffer.data(), c.capacity), kRegistryOK);
        EXPECT_STREQ(buffer.data(), c.expected) << c.capacity;
        EXPECT_EQ(buffer[static_cast<std::size_t>(c.capacity) - 1], 0) << c.capacity;
        EXPECT_EQ(buffer[static_cast<std::size_t>(c.capacity)], 'Z') << "nothing past the buffer";
    }
    char one = 'Z';
    // With capacity 0 there is no room even for a zero, so the byte must stay untouched.
    EXPECT_EQ(registryGetString(kKey, "Ten", &one, 0), kRegistryInvalidParameter);
    EXPECT_EQ(one, 'Z');
}

TEST_F(RegistryTest, InvalidKeysAndNames) {
    // Refused in turn: a step to the parent folder, a slash inside a part, an empty key, an empty
    // last part and an empty middle part.
    const char* keys[] = {"Software\\..\\x", "Software\\a/b\\c", "", "Software\\", "Software\\a\\\\b"};
    for (const char* key : keys) {
        EXPECT_EQ(registrySetString(key, "n", "v"), kRegistryInvalidParameter) << key;
        char buffer[8];
        EXPECT_EQ(registryGetString(key, "n", buffer, 8), kRegistryInvalidParameter) << key;
    }
    EXPECT_EQ(registrySetString(kKey, "a=b", "v"), kRegistryInvalidParameter);
    EXPECT_EQ(registrySetString(kKey, nullptr, "v"), kRegistryInvalidParameter);
    EXPECT_EQ(registrySetString(kKey, "n", nullptr), kRegistryInvalidParameter);
    EXPECT_FALSE(std::filesystem::exists(user.file("config/x.conf")));
}

TEST_F(RegistryTest, MachineWideFallback) {
    machine.write("xdg/Talvo/Ondevar.conf", "Content Location=/usr/share/ondevar\nPath=/machine\n");
    EXPECT_EQ(get("Content Location"), "/usr/share/ondevar");
    ASSERT_EQ(registrySetString(kKey, "Path", "/mine"), kRegistryOK);
    EXPECT_EQ(get("Path"), "/mine") << "the user file wins";
    // The fallback works per value: the user file now exists, but it has no such name, so the
    // machine-wide value still shows.
    EXPECT_EQ(get("Content Location"), "/usr/share/ondevar");
    EXPECT_EQ(machine.read("xdg/Talvo/Ondevar.conf"), "Content Location=/usr/share/ondevar\nPath=/machine\n")
        << "writes never touch the machine-wide file";
}

TEST_F(RegistryTest, UnwritableStoreReportsTheFailure) {
    // Permission bits do not stop root, so the write below would succeed.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes everywhere";
    ASSERT_EQ(registrySetString(kKey, "A", "1"), kRegistryOK);
    ::chmod(user.file("config/Talvo").c_str(), 0500);
    // Mode 0500 allows listing and entering the folder but not creating files in it, and a save
    // needs a temporary file there.
    EXPECT_NE(registrySetString(kKey, "A", "2"), kRegistryOK);
    ::chmod(user.file("config/Talvo").c_str(), 0700);
    EXPECT_EQ(get("A"), "1");
}

TEST_F(RegistryTest, FailedRenameIsReported) {
    ASSERT_EQ(registrySetString(kKey, "A", "1"), kRegistryOK);
    std::filesystem::remove(user.file("config/Talvo/Ondevar.conf"));
    // A directory now stands where the store file belongs, and a rename cannot put a file in its
    // place.
    std::filesystem::create_directories(user.file("config/Talvo/Ondevar.conf/blocker"));
    EXPECT_EQ(registrySetString(kKey, "A", "2"), kRegistryWriteFault);
    // Counts names that begin with the store's name and a dot. The .lock file is left out because
    // it may stay between writes.
    int leftovers = 0;
    for (auto& e : std::filesystem::directory_iterator(user.file("config/Talvo")))
        leftovers +=
            e.path().filename().string().rfind("Ondevar.conf.", 0) == 0 && e.path().extension() != ".lock";
    EXPECT_EQ(leftovers, 0) << "the temporary file is removed";
}

TEST_F(RegistryTest, AWriteNeverDropsTheOtherValues) {
    ASSERT_EQ(registrySetString(kKey, "Content Location", "/opt/content"), kRegistryOK);
    // A value that would make the store too large to read back is refused...
    EXPECT_EQ(registrySetString(kKey, "Big", std::string(1100000, 'x').c_str()), kRegistryWriteFault);
    EXPECT_EQ(get("Content Location"), "/opt/content");
    // ...and a store that is there but cannot be read whole is not rewritten from a part of it.
    user.write("config/Talvo/Ondevar.conf",
               "Content Location=/opt/content\nBig=" + std::string(1100000, 'x') + "\n");
    EXPECT_NE(registrySetString(kKey, "KnobMode", "2"), kRegistryOK);
    // The 35 bytes are the first line (30 with its line end), "Big=" and the last line end; an
    // unchanged size shows the file was not rewritten.
    EXPECT_EQ(std::filesystem::file_size(user.file("config/Talvo/Ondevar.conf")), 1100000u + 35u);
}

TEST_F(RegistryTest, FileInPlaceOfFolderFails) {
    user.write("config/Talvo", "not a folder");
    EXPECT_NE(registrySetString(kKey, "A", "1"), kRegistryOK);
}

// Two writers (as two hosts would) updating different values at the same time never lose each
// other's values.
TEST_F(RegistryTest, TwoWritersKeepEachOthersValues) {
    const int rounds = 60;
    // The two threads use different prefixes, so they never set the same name. Each save must keep
    // the whole file, so without mutual exclusion one thread could write back a copy that lacks
    // the other's newest value.
    auto writer = [](const char* prefix, int count) {
        for (int i = 0; i < count; ++i) {
            std::string name = std::string(prefix) + std::to_string(i);
            EXPECT_EQ(registrySetString(kKey, name.c_str(), std::to_string(i * 7).c_str()), kRegistryOK);
        }
    };
    std::thread a(writer, "first", rounds);
    std::thread b(writer, "second", rounds);
    a.join();
    b.join();
    // All 120 values must be there, the early ones too, since any later save could have dropped
    // them.
    for (int i = 0; i < rounds; ++i) {
        EXPECT_EQ(get(("first" + std::to_string(i)).c_str()), std::to_string(i * 7));
        EXPECT_EQ(get(("second" + std::to_string(i)).c_str()), std::to_string(i * 7));
    }
    int files = 0;
    for (auto& e : std::filesystem::directory_iterator(user.file("config/Talvo")))
        files +=
            e.path().filename().string().rfind("Ondevar.conf.", 0) == 0 && e.path().extension() != ".lock";
    EXPECT_EQ(files, 0) << "no temporary file is left behind";
}

// The same with two processes, as two hosts on one machine.
TEST_F(RegistryTest, TwoProcessesKeepEachOthersValues) {
    const int rounds = 40;
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    const char* prefix = child == 0 ? "child" : "parent";
    // Gathers the outcome in both processes. The child can only report it through its exit status,
    // as a failed expectation there would not reach the parent's results.
    bool ok = true;
    for (int i = 0; i < rounds; ++i) {
        std::string name = prefix + std::to_string(i);
        // The call stands before "&& ok", so the writes go on after a failure instead of being
        // short-circuited away.
        ok = registrySetString(kKey, name.c_str(), name.c_str()) == kRegistryOK && ok;
    }
    // _exit ends the child without running destructors or the rest of the test program, so it
    // cannot clean up the folders the parent still uses.
    if (child == 0)
        ::_exit(ok ? 0 : 1);
    int status = 0;
    // Waits for the child's last write before any value is read.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(ok);
    for (int i = 0; i < rounds; ++i) {
        for (const char* p : {"child", "parent"}) {
            std::string name = p + std::to_string(i);
            EXPECT_EQ(get(name.c_str()), name);
        }
    }
}

// A save that was killed before its rename leaves its temporary file; the next write removes
// such files (the store's name, a dot, six letters or digits) and nothing else.
TEST_F(RegistryTest, WriteRemovesStaleTemporaries) {
    ASSERT_EQ(registrySetString(kKey, "Keep", "1"), kRegistryOK);
    const std::string folder = "config/Talvo/";
    const char* stale[] = {"Ondevar.conf.Ab12Cd", "Ondevar.conf.zzzzzz", "Ondevar.conf.000000"};
    // Each name misses the pattern in one way: a suffix of 4, 3, 5 or 7 characters, a hyphen among
    // the six, another store's name, no dot before the suffix, or no likeness at all.
    const char* kept[] = {"Ondevar.conf.lock", "Ondevar.conf.bak", "Ondevar.conf.Ab12C", "Ondevar.conf.Ab12Cd7",
                          "Ondevar.conf.Ab-2Cd", "Other.conf.Ab12Cd", "Ondevar.confXAb12Cd", "notes.txt"};
    for (const char* name : stale)
        user.write(folder + name, "partial");
    for (const char* name : kept)
        user.write(folder + name, "mine");
    // "Folder" has six letters and so fits the pattern, but it is a directory and must be kept.
    ASSERT_EQ(::mkdir(user.file(folder + "Ondevar.conf.Folder").c_str(), 0700), 0);
    // This write does the removing; the stale files were put there after the first one.
    ASSERT_EQ(registrySetString(kKey, "Next", "2"), kRegistryOK);
    for (const char* name : stale)
        EXPECT_FALSE(std::filesystem::exists(user.file(folder + name))) << name;
    for (const char* name : kept)
        EXPECT_EQ(user.read(folder + name), "mine") << name;
    EXPECT_TRUE(std::filesystem::is_directory(user.file(folder + "Ondevar.conf.Folder")));
    EXPECT_EQ(get("Keep"), "1");
    EXPECT_EQ(get("Next"), "2");
}

// Writers killed at random moments: the store keeps its values and, after one more write, no
// temporary file remains beside it.
TEST_F(RegistryTest, KilledWritersLeaveNothingBehind) {
    ASSERT_EQ(registrySetString(kKey, "Keep", "1"), kRegistryOK);
    // The wait before the kill grows from 1 ms to 14.3 ms over the 20 rounds, so that the kills
    // fall at different points of a save.
    for (int round = 0; round < 20; ++round) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Fifty names of 2000 characters keep the store near 100,000 bytes, well below the
            // 1,100,000 that another test sees refused.
            const std::string value(2000, static_cast<char>('a' + round % 26));
            // The loop has no exit, so the child never returns into the test and ends only by the
            // kill.
            for (int i = 0;; ++i)
                registrySetString(kKey, ("V" + std::to_string(i % 50)).c_str(), value.c_str());
        }
        ::usleep(static_cast<useconds_t>(1000 + 700 * round));
        ::kill(child, SIGKILL);
        int status = 0;
        // Reaps the child, so it has stopped writing before the next round or the final checks.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
    }
    // Must succeed although the last writer may have died in mid-save, and it clears away what the
    // killed ones left.
    ASSERT_EQ(registrySetString(kKey, "Last", "2"), kRegistryOK);
    EXPECT_EQ(get("Keep"), "1");
    EXPECT_EQ(get("Last"), "2");
    for (const auto& entry : std::filesystem::directory_iterator(user.file("config/Talvo"))) {
        const std::string name = entry.path().filename().string();
        // The lock file may remain; any other name would be a temporary file that was not removed.
        EXPECT_TRUE(name == "Ondevar.conf" || name == "Ondevar.conf.lock") << name;
    }
}
