// ondevar-host editor on a private Xvfb server: the editor of the built module opens in the
// tool's window, the tool prints the effect's requests, and the screenshot shows the editor.
#include "PngTestReader.h"
#include "RunTool.h"
#include "TestFolder.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

const std::string kHostTool = ONDEVAR_HOST_TOOL;
const std::string kOndevar = std::string(ONDEVAR_STAGE_DIR) + "/Ondevar.so";

RunResult runTool(const std::string& arguments) {
    return run(quote(kHostTool) + " " + arguments);
}

bool closeColour(std::uint32_t got, std::uint32_t want) {
    for (int shift = 0; shift < 24; shift += 8) {
        const int a = static_cast<int>((got >> shift) & 0xFF);
        const int b = static_cast<int>((want >> shift) & 0xFF);
        if (a < b - 2 || a > b + 2)
            return false;
    }
    return true;
}

// Pixels of the rectangle that differ from the colour by more than the rounding of closeColour.
int pixelsUnlike(const std::vector<std::uint8_t>& raw, std::uint32_t width, int left, int top, int right,
                 int bottom, std::uint32_t colour) {
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            count += closeColour(pngPixel(raw, width, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)),
                                 colour)
                         ? 0
                         : 1;
    return count;
}

// Runs a program with an argument vector and waits for it; its exit status, -1 when it did not run.
int runProgram(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The host tool running in the background; its output is read as it comes.
class RunningTool {
public:
    explicit RunningTool(std::vector<std::string> args) {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        args.insert(args.begin(), kHostTool);
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(&a[0]);
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
        if (posix_spawn(&_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            _pid = 0;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        _out = fds[0];
    }
    ~RunningTool() {
        finish();
        if (_out >= 0)
            ::close(_out);
    }
    // Reads until the output holds text; false when the tool ends or 20 s pass first.
    bool waitFor(const std::string& text) {
        for (int waited = 0; output.find(text) == std::string::npos; waited += 50) {
            struct pollfd p = {_out, POLLIN, 0};
            if (waited > 20000 || ::poll(&p, 1, 50) < 0)
                return false;
            if ((p.revents & (POLLIN | POLLHUP)) != 0) {
                char buffer[1024];
                const ssize_t n = ::read(_out, buffer, sizeof buffer);
                if (n <= 0)
                    return output.find(text) != std::string::npos;
                output.append(buffer, static_cast<std::size_t>(n));
            }
        }
        return true;
    }
    // Waits for the end; the exit status.
    int finish() {
        if (_pid <= 0)
            return _status;
        waitFor("\x01never");
        int status = 0;
        waitpid(_pid, &status, 0);
        _pid = 0;
        _status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return _status;
    }
    std::string output;

private:
    pid_t _pid = 0;
    int _out = -1;
    int _status = -1;
};

class HostEditor : public ::testing::Test {
protected:
    void SetUp() override {
        const char* home = std::getenv("XDG_CONFIG_HOME");
        hadHome = home != nullptr;
        oldHome = hadHome ? home : "";
        ::setenv("XDG_CONFIG_HOME", folder.path().c_str(), 1);
    }
    void TearDown() override {
        if (hadHome)
            ::setenv("XDG_CONFIG_HOME", oldHome.c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
    }
    TestFolder folder;
    bool hadHome = false;
    std::string oldHome;
};

TEST_F(HostEditor, OpensTheEditorAndSavesAScreenshotOfIt) {
    XvfbServer server;
    if (!server.running())
        GTEST_SKIP() << "Xvfb is not available";
    const std::string png = folder.path() + "/editor.png";
    const RunResult r = runTool("editor '" + kOndevar + "' --seconds 0.5 --png '" + png + "'");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("sizeWindow 750 410\n"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("editor rect 750 x 410\n"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("editor open in window 0x"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("screenshot " + png + " (750 x 410)\n"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("editor closed\n"), std::string::npos) << r.output;

    const ReadPng image = readChunks(readFile(png));
    ASSERT_TRUE(image.crcOk);
    ASSERT_EQ(image.width, 750u);
    ASSERT_EQ(image.height, 410u);
    const std::vector<std::uint8_t> raw = inflate(image.idat, (1 + 3 * 750u) * 410u);
    ASSERT_EQ(raw.size(), (1 + 3 * 750u) * 410u);
    // The editor's own pixels, not the host window's black: the presets page's info panel, the
    // header behind a tab, the name field (the layout's colours, within the rounding of their
    // opacity).
    EXPECT_PRED2(closeColour, pngPixel(raw, 750, 300, 200), 0x23272Du);
    EXPECT_PRED2(closeColour, pngPixel(raw, 750, 300, 30), 0x1F2227u);
    EXPECT_PRED2(closeColour, pngPixel(raw, 750, 700, 20), 0x111316u);
    EXPECT_EQ(pixelsUnlike(raw, 750, 600, 10, 740, 30, 0x111316u), 0) << "the name field is empty";
}

TEST_F(HostEditor, AClickAndTypingOnTheXServerReachTheEditorsField) {
    XvfbServer server;
    if (!server.running())
        GTEST_SKIP() << "Xvfb is not available";
    if (runProgram({"xdotool", "version"}) != 0)
        GTEST_SKIP() << "xdotool is not available";
    const std::string png = folder.path() + "/typed.png";
    RunningTool tool({"editor", kOndevar, "--seconds", "3", "--png", png});
    ASSERT_TRUE(tool.waitFor("editor open in window")) << tool.output;
    // The host's window is at the screen's origin: the presets page's application field lies at
    // (20, 142) to (296, 166) (the preset name in the header is read-only).
    EXPECT_EQ(runProgram({"xdotool", "mousemove", "100", "154", "click", "1"}), 0);
    EXPECT_EQ(runProgram({"xdotool", "type", "--delay", "30", "WWWW"}), 0);
    ASSERT_EQ(tool.finish(), 0) << tool.output;
    const ReadPng image = readChunks(readFile(png));
    ASSERT_EQ(image.width, 750u);
    const std::vector<std::uint8_t> raw = inflate(image.idat, (1 + 3 * 750u) * 410u);
    ASSERT_EQ(raw.size(), (1 + 3 * 750u) * 410u);
    EXPECT_GT(pixelsUnlike(raw, 750, 24, 146, 292, 162, 0x111316u), 20) << "the typed text shows in the field";
}

TEST_F(HostEditor, RestoresAChunkBeforeTheEditorOpens) {
    XvfbServer server;
    if (!server.running())
        GTEST_SKIP() << "Xvfb is not available";
    const std::string chunk = folder.path() + "/state.chunk";
    ASSERT_EQ(runTool("chunk get '" + kOndevar + "' '" + chunk + "' --param 3=0.25").status, 0);
    const RunResult r = runTool("editor '" + kOndevar + "' --seconds 0.3 --chunk '" + chunk + "'");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("editor open in window"), std::string::npos) << r.output;
}

TEST_F(HostEditor, WithoutADisplayItSaysSo) {
    const char* display = std::getenv("DISPLAY");
    const std::string previous = display != nullptr ? display : "";
    ::unsetenv("DISPLAY");
    const RunResult r = runTool("editor '" + kOndevar + "' --seconds 0.2");
    if (display != nullptr)
        ::setenv("DISPLAY", previous.c_str(), 1);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("cannot open the display"), std::string::npos) << r.output;
}

} // namespace
