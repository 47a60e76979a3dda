// The editor of the built module in ondevar-host under a private Xvfb, used as a person uses
// it: xdotool moves the pointer, clicks, drags, turns the wheel and types, at the places the
// layout gives the elements (read from the same editor built in this process). What reaches the
// effect is read from the tool's output (the automation with its begin and end edits, the
// parameters and program name at the end, the chunk written at the end), from the files the
// editor writes and from the tool's screenshots. With ONDEVAR_TEST_IMAGE_DIR set, the screenshot
// of every page is written there.
#include "EditorRects.h"
#include "HostToolProcess.h"
#include "OROEQControl.h"
#include "OROEnvelope.h"
#include "ZGraphicEQ.h"
#include "OROPresetBrowser.h"
#include "ZCtrlPageGroup.h"
#include "PngTestReader.h"
#include "RunTool.h"
#include "StateTestSupport.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

namespace fs = std::filesystem;

namespace {

const std::string kHostTool = ONDEVAR_HOST_TOOL;
const std::string kOndevar = std::string(ONDEVAR_STAGE_DIR) + "/Ondevar.so";
const std::string kStagedContent = std::string(ONDEVAR_STAGE_DIR) + "/Contents";

const char* const kPresetList = "PagePresets:ZCtrlPage/~MainPresetList:OROPresetBrowser";
const char* const kModelList = "~PageEditEarly:ZCtrlPage/~ERPresetList:OROPresetBrowser";
const char* const kAudioList = "~PageImport:ZCtrlPage/~ImportAudioFileBrowser:OROAudioFileBrowser";
const char* const kDryWet = "~DWGain:ZCtrlPoti";
const char* const kSlot1Knob = "~LevelPotis/~P1:ZCtrlPoti";
const char* const kSlot1Field = "~BTSParameterDisplay/~BTP1:ZCtrlButton/:ZCtrlTextEdit";
const char* const kTabs[] = {"~BTPagePresets", "~BTPageEdit", "~BTPageImport", "~BTPageSetup"};

void pause(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// The pointer and keyboard of the X server (the host's window is at the screen's origin, so
// editor coordinates are screen coordinates). Each step waits a few idle ticks of the tool.
struct Pointer {
    static bool xdo(std::vector<std::string> args) {
        args.insert(args.begin(), "xdotool");
        return runProgram(args);
    }
    // (Not "--sync": that waits for ever when the pointer is already there.)
    static bool moveTo(ZPoint p) { return xdo({"mousemove", std::to_string(p.x), std::to_string(p.y)}); }
    static bool click(ZPoint p, int button = 1) {
        const bool ok = moveTo(p) && xdo({"click", std::to_string(button)});
        pause(250);
        return ok;
    }
    static bool wheel(ZPoint p, int steps) {
        bool ok = moveTo(p);
        for (int i = 0; i < std::abs(steps); ++i) {
            ok = ok && xdo({"click", steps > 0 ? "4" : "5"});
            pause(120);
        }
        return ok;
    }
    // Presses at from, moves to to in eight steps, releases there.
    static bool drag(ZPoint from, ZPoint to) {
        bool ok = moveTo(from) && xdo({"mousedown", "1"});
        for (int i = 1; i <= 8; ++i) {
            pause(40);
            ok = ok && moveTo(ZPoint(from.x + (to.x - from.x) * i / 8, from.y + (to.y - from.y) * i / 8));
        }
        pause(60);
        ok = ok && xdo({"mouseup", "1"});
        pause(250);
        return ok;
    }
    static bool type(const std::string& text) {
        const bool ok = xdo({"type", "--delay", "40", text});
        pause(200);
        return ok;
    }
    static bool key(const std::string& name) {
        const bool ok = xdo({"key", name});
        pause(250);
        return ok;
    }
};

// A PNG screenshot of the tool, read back.
struct Screenshot {
    explicit Screenshot(const std::string& path) {
        const ReadPng png = readChunks(readFile(path));
        width = static_cast<int>(png.width);
        height = static_cast<int>(png.height);
        if (png.crcOk && width > 0 && height > 0)
            raw = inflate(png.idat, (1 + 3 * png.width) * png.height);
    }
    bool ok() const { return !raw.empty() && raw.size() == static_cast<std::size_t>((1 + 3 * width) * height); }
    std::uint32_t pixel(int x, int y) const {
        return pngPixel(raw, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(x),
                        static_cast<std::uint32_t>(y));
    }
    // Pixels of the rectangle near the colour (each channel within tolerance).
    int count(const ZRect& r, std::uint32_t colour, int tolerance = 24) const {
        int n = 0;
        for (int y = std::max(r.top, 0); y <= std::min(r.bottom, height - 1); ++y)
            for (int x = std::max(r.left, 0); x <= std::min(r.right, width - 1); ++x) {
                const std::uint32_t p = pixel(x, y);
                bool near = true;
                for (int shift = 0; shift < 24; shift += 8)
                    near = near && std::abs(static_cast<int>((p >> shift) & 0xFF) -
                                            static_cast<int>((colour >> shift) & 0xFF)) <= tolerance;
                n += near ? 1 : 0;
            }
        return n;
    }
    // Pixels of the rectangle that differ between two screenshots.
    int differences(const Screenshot& other, const ZRect& r) const {
        int n = 0;
        for (int y = r.top; y <= r.bottom; ++y)
            for (int x = r.left; x <= r.right; ++x)
                n += pixel(x, y) != other.pixel(x, y) ? 1 : 0;
        return n;
    }
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> raw;
};

constexpr std::uint32_t kAccent = 0xF2A541;

// What the tool printed for one parameter at the end: its display text and value.
struct PrintedParameter {
    std::string display;
    double value = -1.0;
};

PrintedParameter printedParameter(const std::string& output, int id) {
    // "  %3d  %-24s %-16s %-8s %.6f": the name is one word for the parameters read here.
    std::istringstream lines(output.substr(output.rfind("program: ") == std::string::npos ? 0 : output.rfind("program: ")));
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        int index = -1;
        std::string name;
        if (!(words >> index >> name) || index != id)
            continue;
        PrintedParameter p;
        const std::size_t at = line.rfind(' ');
        p.value = std::atof(line.c_str() + at + 1);
        std::string rest = line.substr(0, at);
        rest = rest.substr(rest.find(name) + name.size());
        const std::size_t first = rest.find_first_not_of(' ');
        p.display = first == std::string::npos ? "" : rest.substr(first, 16);
        while (!p.display.empty() && p.display.back() == ' ')
            p.display.pop_back();
        return p;
    }
    return PrintedParameter();
}

// The automation lines the tool printed for one parameter, in order ("beginEdit", "automate
// VALUE", "endEdit").
std::vector<std::string> editsOf(const std::string& output, int id) {
    std::vector<std::string> out;
    std::istringstream lines(output);
    std::string line;
    const std::string begin = "beginEdit " + std::to_string(id);
    const std::string end = "endEdit " + std::to_string(id);
    const std::string automate = "automate " + std::to_string(id) + " ";
    while (std::getline(lines, line)) {
        if (line == begin)
            out.push_back("beginEdit");
        else if (line == end)
            out.push_back("endEdit");
        else if (line.rfind(automate, 0) == 0)
            out.push_back("automate " + line.substr(automate.size()));
    }
    return out;
}

// The edits of one drag of parameter id: one begin and one end around the writes; the last
// value written (-1 when there is none).
double oneEdit(const std::string& output, int id) {
    const std::vector<std::string> edits = editsOf(output, id);
    EXPECT_GE(edits.size(), 3u) << output;
    if (edits.size() < 3)
        return -1.0;
    EXPECT_EQ(edits.front(), "beginEdit");
    EXPECT_EQ(edits.back(), "endEdit");
    EXPECT_EQ(std::count(edits.begin(), edits.end(), "beginEdit"), 1) << "one edit for the whole drag";
    const std::string& last = edits[edits.size() - 2];
    EXPECT_EQ(last.rfind("automate ", 0), 0u);
    return std::atof(last.c_str() + 9);
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The peak of a sound file's samples from a time on.
double peakFrom(const std::string& path, double seconds, double until = 1e9) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f)
        return -1.0;
    std::vector<float> data(static_cast<std::size_t>(info.frames) * static_cast<std::size_t>(info.channels));
    sf_readf_float(f, data.data(), info.frames);
    sf_close(f);
    double peak = 0.0;
    const auto first = static_cast<sf_count_t>(seconds * info.samplerate);
    const auto last = std::min<sf_count_t>(info.frames, static_cast<sf_count_t>(until * info.samplerate));
    for (sf_count_t i = first; i < last; ++i)
        for (int c = 0; c < info.channels; ++c)
            peak = std::max(peak, std::fabs(static_cast<double>(data[static_cast<std::size_t>(i * info.channels + c)])));
    return peak;
}

// One private X server, a content folder copied from the staged one with an audio folder
// beside it, a registry of its own that names both, a stand-in "zenity" that answers the save
// dialog, and the editor built in-process for the places of its elements.
class EditorFlow : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server = new XvfbServer;
        xdotool = runProgram({"xdotool", "version"});
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }

    void SetUp() override {
        if (!server->running())
            GTEST_SKIP() << "Xvfb is not available";
        if (!xdotool)
            GTEST_SKIP() << "xdotool is not available";
        ASSERT_FALSE(root.path().empty());
        content = root.path() + "/Contents/";
        audio = root.path() + "/Audio/";
        fs::copy(kStagedContent, content, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
        fs::create_directories(audio);
        // A 0.3 s stereo impulse response (decaying noise) and a click 2.5 s into a 4 s file.
        ASSERT_TRUE(runProgram({"sox", "-n", "-r", "44100", "-c", "2", "-b", "16", audio + "Small Room.wav", "synth",
                              "0.3", "whitenoise", "fade", "l", "0", "0.3", "0.3"}));
        ASSERT_TRUE(runProgram({"sox", "-n", "-r", "44100", "-c", "2", root.file("click.wav"), "synth", "0.002",
                              "square", "100", "pad", "2.5", "1.5"}));
        // The registry file: the content folder and the audio folder the import browser opens.
        fs::create_directories(config + "/Talvo");
        std::ofstream(config + "/Talvo/Ondevar.conf") << "Content Location=" << content << "\nAudioDir=" << audio
                                                        << "\n";
        setEnv("XDG_CONFIG_HOME", config);
        setEnv("XDG_CONFIG_DIRS", root.path() + "/no-system-config");
        // The save dialog answers with the file named in the "answer" file, a question with the
    // button named in the "question" file (none: closed), and each call is noted.
        fs::create_directories(root.path() + "/bin");
        const std::string zenity = root.path() + "/bin/zenity";
        std::ofstream(zenity) << "#!/bin/sh\necho \"$@\" >> '" << root.file("dialogs.log") << "'\n"
                              << "case \"$*\" in *--file-selection*) cat '" << root.file("answer") << "';;\n"
                              << "  *--question*) cat '" << root.file("question") << "' 2>/dev/null;; esac\n";
        fs::permissions(zenity, fs::perms::owner_all);
        const char* path = std::getenv("PATH");
        setEnv("PATH", root.path() + "/bin:" + (path ? path : "/usr/bin:/bin"));
        rects = std::make_unique<EditorRects>();
        ASSERT_TRUE(rects->open());
    }
    void TearDown() override {
        rects.reset();
        for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
            if (it->second.first)
                ::setenv(it->first.c_str(), it->second.second.c_str(), 1);
            else
                ::unsetenv(it->first.c_str());
        }
    }
    void setEnv(const std::string& name, const std::string& value) {
        if (!saved.count(name)) {
            const char* old = std::getenv(name.c_str());
            saved[name] = {old != nullptr, old ? old : ""};
        }
        ::setenv(name.c_str(), value.c_str(), 1);
    }

    // Starts the tool for that long with the editor open; waits until its window takes input.
    std::unique_ptr<RunningTool> start(double seconds, std::vector<std::string> more = {}) {
        std::vector<std::string> args = {kHostTool, "editor", kOndevar, "--seconds", std::to_string(seconds),
                                         "--png", png, "--save-chunk", chunk};
        args.insert(args.end(), more.begin(), more.end());
        auto tool = std::make_unique<RunningTool>(args);
        EXPECT_TRUE(tool->waitFor("editor open in window")) << tool->output;
        pause(600);
        return tool;
    }
    ZPoint at(const std::string& path, int dx = 0, int dy = 0) {
        const ZPoint p = rects->at(path, dx, dy);
        EXPECT_FALSE(rects->rect(path).isEmpty()) << "no " << path << " in the layout";
        return p;
    }
    // Dry/Wet (3): pressed at 12 o'clock of its knob (18 pixels below the caption), dragged to
    // 3 o'clock.
    bool turnDryWet() {
        const ZRect knob = rects->rect(kDryWet);
        const ZPoint centre((knob.left + knob.right) / 2, knob.top + 46);
        return Pointer::drag(ZPoint(centre.x, centre.y - 14), ZPoint(centre.x + 20, centre.y));
    }
    ZPoint rowOf(const std::string& browser, const std::string& text) {
        ZPoint p;
        EXPECT_TRUE(rects->row(browser, text, p)) << "no row " << text << " in " << browser;
        return p;
    }
    ZRect tabBar(const char* tab) {
        const ZRect r = rects->rect(std::string(tab) + ":ZCtrlButton");
        return ZRect(r.left, r.bottom - 3, r.right, r.bottom);
    }
    // Which tab shows the selected state (its accent bar); -1 for none, -2 for more than one.
    int selectedTab(const Screenshot& shot) {
        int selected = -1;
        for (int i = 0; i < 4; ++i)
            if (shot.count(tabBar(kTabs[i]), kAccent) > 20)
                selected = selected == -1 ? i : -2;
        return selected;
    }
    void keepImage(const std::string& name) {
        if (const char* dir = std::getenv("ONDEVAR_TEST_IMAGE_DIR"))
            fs::copy_file(png, std::string(dir) + "/host-" + name + ".png", fs::copy_options::overwrite_existing);
    }

    static inline XvfbServer* server = nullptr;
    static inline bool xdotool = false;
    TempDir root;
    std::string content;
    std::string audio;
    std::string config = root.path() + "/config";
    std::string png = root.path() + "/shot.png";
    std::string chunk = root.path() + "/state.chunk";
    std::map<std::string, std::pair<bool, std::string>> saved;
    std::unique_ptr<EditorRects> rects;
};

TEST_F(EditorFlow, OpensAsAChildOfTheHostWindowAt750x410) {
    auto tool = start(1.5);
    const std::size_t at = tool->output.find("editor open in window 0x");
    ASSERT_NE(at, std::string::npos);
    const std::string host = tool->output.substr(at + 22, tool->output.find('\n', at) - at - 22);
    const RunResult tree = run("xwininfo -children -id " + host);
    ASSERT_EQ(tree.status, 0) << tree.output;
    EXPECT_TRUE(contains(tree.output, "1 child:")) << tree.output;
    EXPECT_TRUE(contains(tree.output, " 750x410+0+0 ")) << tree.output;
    EXPECT_EQ(tool->finish(), 0) << tool->output;
    EXPECT_TRUE(contains(tool->output, "editor rect 750 x 410\n"));
    EXPECT_TRUE(contains(tool->output, "screenshot " + png + " (750 x 410)\n")) << tool->output;
}

// Every page as a click reaches it: the tabs, the edit sections, the equaliser overlay and the
// about page; each screenshot is kept when ONDEVAR_TEST_IMAGE_DIR is set.
TEST_F(EditorFlow, ClicksOnTheTabsSectionsAndOverlaysShowEveryPage) {
    struct Page {
        const char* name;
        std::vector<const char*> clicks;
        int tab; // the tab shown as selected, -1 none
    };
    const Page pages[] = {
        {"presets", {}, 0},
        {"edit-early", {"~BTPageEdit", "~BTEarlyRef"}, 1},
        {"edit-tail", {"~BTPageEdit", "~BTTail"}, 1},
        {"edit-envelope", {"~BTPageEdit", "~BTEnvelope"}, 1},
        {"edit-eq", {"~BTPageEdit", "~BTPageEQ"}, 1},
        {"import", {"~BTPageImport"}, 2},
        {"setup", {"~BTPageSetup"}, 3},
        {"about", {"~BTAbout"}, -1},
    };
    const ZRect pageArea = rects->rect("PagePresets:ZCtrlPage");
    ASSERT_FALSE(pageArea.isEmpty());
    std::vector<std::unique_ptr<Screenshot>> shots;
    for (const Page& page : pages) {
        auto tool = start(3.0);
        for (const char* name : page.clicks)
            EXPECT_TRUE(Pointer::click(at(std::string(name) + ":ZCtrlButton"))) << name;
        Pointer::moveTo(ZPoint(745, 405)); // no hover on the shot
        ASSERT_EQ(tool->finish(), 0) << tool->output;
        shots.push_back(std::make_unique<Screenshot>(png));
        ASSERT_TRUE(shots.back()->ok()) << page.name;
        EXPECT_EQ(selectedTab(*shots.back()), page.tab) << page.name;
        keepImage(page.name);
    }
    // The model's length, right-aligned at the top of the early page's waveform panel, is
    // shown whole ("Length: 1.7 sec", about 75 pixels), not cut at the panel's edge.
    const ZRect panel = rects->rect("~PageEditEarly:ZCtrlPage/:OROSampleControl");
    EXPECT_GT(shots[1]->count(ZRect(panel.right - 90, panel.top + 6, panel.right - 50, panel.top + 22), 0x9BA3AF, 40),
              10)
        << "the length text";
    for (std::size_t i = 0; i < shots.size(); ++i)
        for (std::size_t j = i + 1; j < shots.size(); ++j)
            EXPECT_GT(shots[i]->differences(*shots[j], pageArea), 500)
                << pages[i].name << " and " << pages[j].name << " look the same";
}

TEST_F(EditorFlow, AKnobDragAndTheWheelReachTheParameterWithBeginAndEndEdit) {
    auto tool = start(4.0);
    EXPECT_TRUE(turnDryWet());
    // Pre-Delay (4) in the first knob slot of the presets page: two wheel steps up.
    EXPECT_TRUE(Pointer::wheel(at(kSlot1Knob), 2));
    ASSERT_EQ(tool->finish(), 0) << tool->output;

    const PrintedParameter p3 = printedParameter(tool->output, 3);
    EXPECT_NEAR(p3.value, oneEdit(tool->output, 3), 1e-6) << "getParameter is the last automated value";
    EXPECT_GT(p3.value, 0.6);

    const std::vector<std::string> wheel = editsOf(tool->output, 4);
    const std::vector<std::string> twoSteps = {"beginEdit", "automate 0.020000", "endEdit",
                                               "beginEdit", "automate 0.040000", "endEdit"};
    EXPECT_EQ(wheel, twoSteps) << tool->output;
    const PrintedParameter p4 = printedParameter(tool->output, 4);
    EXPECT_NEAR(p4.value, 0.04, 1e-6);
    EXPECT_EQ(p4.display, "8 ms");
}

TEST_F(EditorFlow, AValueTypedIntoACaptionFieldReachesTheParameter) {
    auto tool = start(4.0);
    // Clicked in, its text selected from the end to the start, overtyped.
    EXPECT_TRUE(Pointer::click(at(kSlot1Field)));
    EXPECT_TRUE(Pointer::key("End"));
    EXPECT_TRUE(Pointer::key("shift+Home"));
    EXPECT_TRUE(Pointer::type("25"));
    EXPECT_TRUE(Pointer::key("Return"));
    ASSERT_EQ(tool->finish(), 0) << tool->output;
    const PrintedParameter p4 = printedParameter(tool->output, 4);
    EXPECT_EQ(p4.display, "25 ms") << tool->output;
    const std::vector<std::string> edits = editsOf(tool->output, 4);
    ASSERT_FALSE(edits.empty()) << tool->output;
    EXPECT_EQ(edits.front(), "beginEdit");
    EXPECT_EQ(edits.back(), "endEdit");
}

TEST_F(EditorFlow, APresetChosenInTheBrowserIsLoaded) {
    auto tool = start(3.0);
    EXPECT_TRUE(Pointer::click(rowOf(kPresetList, "Church")));
    ASSERT_EQ(tool->finish(), 0) << tool->output;
    EXPECT_TRUE(contains(tool->output, "program: Church\n")) << tool->output;
    EXPECT_TRUE(contains(tool->output, "updateDisplay\n")) << "the host is told to refresh";
    // The host parameters are those of the preset file restored as a chunk.
    const RunResult restored = run(quote(kHostTool) + " chunk set " + quote(kOndevar) + " " +
                                   quote(content + "Presets/Church.fxp"));
    ASSERT_EQ(restored.status, 0) << restored.output;
    for (int id = 0; id < 61; ++id) {
        const PrintedParameter want = printedParameter(restored.output, id);
        const PrintedParameter got = printedParameter(tool->output, id);
        EXPECT_NEAR(got.value, want.value, 1e-6) << "parameter " << id;
    }
}

TEST_F(EditorFlow, AModelChosenInTheModelListIsLoaded) {
    // The model list shows the factory models once its "Factory" button is pressed.
    auto* models = dynamic_cast<OROPresetBrowser*>(rects->find(kModelList));
    ASSERT_NE(models, nullptr);
    models->showHDirFolder();
    auto tool = start(4.0);
    EXPECT_TRUE(Pointer::click(at("~BTPageEdit:ZCtrlButton")));
    EXPECT_TRUE(Pointer::click(at(std::string(kModelList) + "/~HDIRButton:ZCtrlButton")));
    EXPECT_TRUE(Pointer::click(rowOf(kModelList, "Booth")));
    ASSERT_EQ(tool->finish(), 0) << tool->output;
    EXPECT_TRUE(contains(fileText(chunk), "Models/Booth.hdir")) << "the chunk names the model";
    keepImage("model-chosen");
}

// A sox-made file chosen in the audio browser is imported and played (the tool feeds a click
// into the effect), and saved as a user model through the save dialog.
TEST_F(EditorFlow, AnAudioFileIsImportedPlayedAndSavedAsAUserModel) {
    std::ofstream(root.file("answer")) << content << "user/Small Room Model";
    const std::string out = root.file("out.wav");
    auto tool = start(5.0, {"--input", root.file("click.wav"), "--output", out});
    EXPECT_TRUE(Pointer::click(at("~BTPageImport:ZCtrlButton")));
    EXPECT_TRUE(Pointer::click(rowOf(kAudioList, "Small Room")));
    pause(800);
    EXPECT_TRUE(Pointer::click(at("~PageImport:ZCtrlPage/~BTSaveModell:ZCtrlButton")));
    ASSERT_EQ(tool->finish(), 0) << tool->output;
    keepImage("imported");

    const std::string state = fileText(chunk);
    EXPECT_TRUE(contains(state, audio + "Small Room.wav")) << "the first import file";
    EXPECT_TRUE(fs::is_regular_file(content + "user/Small Room Model.irm")) << fileText(root.file("dialogs.log"));
    EXPECT_TRUE(contains(state, "user/Small Room Model.irm")) << "the saved model is the loaded one";
    EXPECT_TRUE(contains(fileText(root.file("dialogs.log")), "--file-selection --save --title Save Model"));
    // The click at 2.5 s comes out through the imported 0.3 s response: loud at once, silent
    // 0.35 s later, where the factory model that plays without the import still rings.
    const std::string reference = root.file("model.wav");
    ASSERT_EQ(run(quote(kHostTool) + " render " + quote(kOndevar) + " " + quote(root.file("click.wav")) + " " +
                  quote(reference))
                  .status,
              0);
    EXPECT_GT(peakFrom(out, 2.5, 2.7), 0.05) << "played";
    EXPECT_LT(peakFrom(out, 2.85, 3.5), 0.005) << "through the imported response";
    EXPECT_GT(peakFrom(reference, 2.85, 3.5), 0.02) << "the model's tail is longer";
}

TEST_F(EditorFlow, CloseAndReopenKeepThePageAndTheValues) {
    auto tool = start(5.0, {"--reopen-at", "3"});
    EXPECT_TRUE(Pointer::click(at("~BTPageSetup:ZCtrlButton")));
    EXPECT_TRUE(turnDryWet());
    ASSERT_TRUE(tool->waitFor("editor reopened in window")) << tool->output;
    const std::string beforeReopen = tool->output.substr(0, tool->output.find("editor reopened"));
    ASSERT_EQ(tool->finish(), 0) << tool->output;
    EXPECT_EQ(editsOf(tool->output, 3), editsOf(beforeReopen, 3)) << "nothing written by the reopen";
    EXPECT_NEAR(printedParameter(tool->output, 3).value, oneEdit(beforeReopen, 3), 1e-6);
    const Screenshot shot(png);
    ASSERT_TRUE(shot.ok());
    EXPECT_EQ(selectedTab(shot), 3) << "the setup page is shown again";
    keepImage("reopened");
}

// A project saved with the editor on the setup page and a knob turned opens again the same way,
// and the restored values come back to the editor without being sent to the host again.
TEST_F(EditorFlow, AProjectReopensTheEditorAsItWasSaved) {
    std::string turned;
    {
        auto tool = start(3.5);
        EXPECT_TRUE(Pointer::click(at("~BTPageSetup:ZCtrlButton")));
        EXPECT_TRUE(turnDryWet());
        Pointer::moveTo(ZPoint(745, 405));
        ASSERT_EQ(tool->finish(), 0) << tool->output;
        turned = printedParameter(tool->output, 3).display;
        ASSERT_NE(turned, printedParameter(run(quote(kHostTool) + " info " + quote(kOndevar)).output, 3).display);
    }
    const std::string project = root.file("project.chunk");
    fs::copy_file(chunk, project);
    auto tool = start(2.5, {"--chunk", project});
    Pointer::moveTo(ZPoint(745, 405));
    ASSERT_EQ(tool->finish(), 0) << tool->output;
    EXPECT_EQ(printedParameter(tool->output, 3).display, turned);
    EXPECT_FALSE(contains(tool->output, "automate ")) << tool->output;
    EXPECT_FALSE(contains(tool->output, "beginEdit ")) << tool->output;
    const Screenshot shot(png);
    ASSERT_TRUE(shot.ok());
    EXPECT_EQ(selectedTab(shot), 3) << "the setup page, as saved";
    keepImage("project-reopened");
}

// The input meters light up while a signal plays and stay dark in silence.
TEST_F(EditorFlow, TheMetersShowTheSignal) {
    const std::string noise = root.file("noise.wav");
    ASSERT_TRUE(runProgram({"sox", "-n", "-r", "44100", "-c", "2", noise, "synth", "4", "whitenoise", "gain", "-6"}));
    const ZRect meter = rects->rect("~VUInputL:ZCtrlFader");
    ASSERT_FALSE(meter.isEmpty());
    int lit[2] = {0, 0};
    for (int playing = 0; playing < 2; ++playing) {
        auto tool = start(2.5, playing ? std::vector<std::string>{"--input", noise} : std::vector<std::string>{});
        ASSERT_EQ(tool->finish(), 0) << tool->output;
        const Screenshot shot(png);
        ASSERT_TRUE(shot.ok());
        for (int y = meter.top; y <= meter.bottom; ++y)
            for (int x = meter.left; x <= meter.right; ++x) {
                const std::uint32_t p = shot.pixel(x, y);
                lit[playing] += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) > 3 * 80 ? 1 : 0;
            }
        if (playing)
            keepImage("meters");
    }
    const int area = (meter.right - meter.left + 1) * (meter.bottom - meter.top + 1);
    EXPECT_LT(lit[0], area / 10) << "dark in silence";
    EXPECT_GT(lit[1], area / 3) << "lit by the noise at -6 dB";
}

// The same save through the real zenity (when installed): its file chooser takes the keyboard
// once it has the focus (there is no window manager to give it).
TEST_F(EditorFlow, TheSaveDialogIsZenityTypedInto) {
    setEnv("PATH", saved["PATH"].second);
    if (run("command -v zenity").status != 0)
        GTEST_SKIP() << "zenity is not installed";
    auto tool = start(4.0);
    EXPECT_TRUE(Pointer::click(at("~BTPageImport:ZCtrlButton")));
    EXPECT_TRUE(Pointer::click(rowOf(kAudioList, "Small Room")));
    pause(800);
    EXPECT_TRUE(Pointer::click(at("~PageImport:ZCtrlPage/~BTSaveModell:ZCtrlButton")));
    std::string dialog;
    for (int waited = 0; dialog.empty() && waited < 15000; waited += 250) {
        pause(250);
        const RunResult found = run("xdotool search --name '^Save Model$'");
        if (found.status == 0)
            dialog = found.output.substr(0, found.output.find('\n'));
    }
    ASSERT_FALSE(dialog.empty()) << "no save dialog";
    pause(500);
    EXPECT_TRUE(Pointer::xdo({"windowfocus", "--sync", dialog}));
    EXPECT_TRUE(Pointer::type("Zen Room"));
    EXPECT_TRUE(Pointer::key("Return"));
    ASSERT_EQ(tool->finish(), 0) << tool->output;
    EXPECT_TRUE(fs::is_regular_file(content + "user/Zen Room.irm"));
    EXPECT_TRUE(contains(fileText(chunk), "user/Zen Room.irm"));
}

// The envelope's decay handle dragged to the left: the host sees one edit of DecayTime (40).
TEST_F(EditorFlow, AnEnvelopeHandleDragReachesTheHostAsAnEdit) {
    auto* envelope = dynamic_cast<OROEnvelope*>(rects->find("~PageEditEnvelope:ZCtrlPage/:OROEnvelope"));
    ASSERT_NE(envelope, nullptr);
    ZGraphicBase* node = envelope->releaseNode();
    ASSERT_NE(node, nullptr);
    ZPoint handle(node->x() + node->width() / 2, node->y() + node->height() / 2);
    envelope->toWindow(handle);
    auto tool = start(4.0);
    EXPECT_TRUE(Pointer::click(at("~BTPageEdit:ZCtrlButton")));
    EXPECT_TRUE(Pointer::click(at("~BTEnvelope:ZCtrlButton")));
    EXPECT_TRUE(Pointer::drag(handle, ZPoint(handle.x - 200, handle.y)));
    ASSERT_EQ(tool->finish(), 0) << tool->output;
    EXPECT_NEAR(printedParameter(tool->output, 40).value, oneEdit(tool->output, 40), 1e-6);
    keepImage("envelope-dragged");
}

// A combo box used as a person does: "Linear" chosen from the knob-mode drop-down, then
// "Save as Default" writes it into the registry file.
TEST_F(EditorFlow, AKnobModeChosenFromTheComboBoxIsSavedAsTheDefault) {
    const char* const combo = "~PageSetup:ZCtrlPage/~KnobMode:ZCtrlComboBox";
    ZPoint linear;
    auto* pages = dynamic_cast<ZCtrlPageGroup*>(rects->window().childOfClass("ZCtrlPageGroup"));
    ASSERT_NE(pages, nullptr);
    pages->setPage(3);
    ASSERT_TRUE(rects->comboRow(combo, 2, linear));
    auto tool = start(4.0);
    EXPECT_TRUE(Pointer::click(at("~BTPageSetup:ZCtrlButton")));
    EXPECT_TRUE(Pointer::click(at(combo)));
    EXPECT_TRUE(Pointer::click(linear));
    EXPECT_TRUE(Pointer::click(at("~PageSetup:ZCtrlPage/~BTDefault:ZCtrlButton")));
    Pointer::moveTo(ZPoint(745, 405));
    ASSERT_EQ(tool->finish(), 0) << tool->output;
    keepImage("knob-mode");
    EXPECT_TRUE(contains(fileText(config + "/Talvo/Ondevar.conf"), "KnobMode=2\n"))
        << fileText(config + "/Talvo/Ondevar.conf");
}

// A Ctrl-click on an audio file fills the second import slot, a plain click the first.
TEST_F(EditorFlow, ACtrlClickOnAnAudioFileFillsTheSecondSlot) {
    ASSERT_TRUE(runProgram({"sox", "-n", "-r", "44100", "-c", "2", "-b", "16", audio + "Right.wav", "synth", "0.3",
                            "pinknoise", "fade", "l", "0", "0.3", "0.3"}));
    rects = std::make_unique<EditorRects>(); // the list with the new file
    auto tool = start(4.0);
    EXPECT_TRUE(Pointer::click(at("~BTPageImport:ZCtrlButton")));
    EXPECT_TRUE(Pointer::click(rowOf(kAudioList, "Small Room")));
    EXPECT_TRUE(Pointer::xdo({"keydown", "ctrl"}));
    EXPECT_TRUE(Pointer::click(rowOf(kAudioList, "Right")));
    EXPECT_TRUE(Pointer::xdo({"keyup", "ctrl"}));
    pause(500);
    ASSERT_EQ(tool->finish(), 0) << tool->output;
    keepImage("two-files");
    const std::string state = fileText(chunk);
    EXPECT_TRUE(contains(state, audio + "Small Room.wav"));
    EXPECT_TRUE(contains(state, audio + "Right.wav"));
}

// The Mid 1 node of the equaliser dragged up: the host sees one edit of its gain (48).
TEST_F(EditorFlow, AnEqualiserNodeDragReachesTheHostAsAnEdit) {
    auto* eq = dynamic_cast<OROEQControl*>(rects->window().findChildOfClass("OROEQControl"));
    ASSERT_NE(eq, nullptr);
    ZGraphicEQ* graph = eq->eqGraphic();
    ASSERT_NE(graph, nullptr);
    ASSERT_GE(graph->nodes().size(), 2u);
    ZGraphicBase* marker = graph->nodes()[1]->normalGraphic();
    ASSERT_NE(marker, nullptr);
    // The marker's centre in the control: its position and those of the graphics it lies in.
    ZPoint node(marker->width() / 2, marker->height() / 2);
    for (ZGraphicBase* g = marker; g != nullptr && !g->isKindOf("ZGraphicContainer"); g = g->parentElement())
        node = ZPoint(node.x + g->x(), node.y + g->y());
    eq->toWindow(node);
    auto tool = start(4.0);
    EXPECT_TRUE(Pointer::click(at("~BTPageEdit:ZCtrlButton")));
    EXPECT_TRUE(Pointer::click(at("~BTPageEQ:ZCtrlButton")));
    EXPECT_TRUE(Pointer::drag(node, ZPoint(node.x, node.y - 30)));
    Pointer::moveTo(ZPoint(745, 405));
    ASSERT_EQ(tool->finish(), 0) << tool->output;
    keepImage("eq-dragged");
    const PrintedParameter gain = printedParameter(tool->output, 48);
    EXPECT_NEAR(gain.value, oneEdit(tool->output, 48), 1e-6);
    EXPECT_GT(gain.value, 0.5) << gain.display << ": raised above 0 dB";
}

// The state saved from the preset browser's Save button under a name without extension, then
// deleted again with its Delete button after a Yes.
TEST_F(EditorFlow, APresetIsSavedAndDeletedFromTheBrowser) {
    std::ofstream(root.file("answer")) << content << "Presets/My Room";
    std::ofstream(root.file("question")) << "Yes";
    const std::string preset = content + "Presets/My Room.fxp";
    {
        auto tool = start(3.0);
        EXPECT_TRUE(Pointer::click(at(std::string(kPresetList) + "/~SaveButton:ZCtrlButton")));
        ASSERT_EQ(tool->finish(), 0) << tool->output;
        EXPECT_TRUE(contains(tool->output, "program: My Room\n")) << tool->output;
        EXPECT_TRUE(fs::is_regular_file(preset)) << fileText(root.file("dialogs.log"));
    }
    rects = std::make_unique<EditorRects>(); // the list with the new preset
    auto tool = start(3.0);
    EXPECT_TRUE(Pointer::click(rowOf(kPresetList, "My Room")));
    EXPECT_TRUE(Pointer::click(at(std::string(kPresetList) + "/~DeleteButton:ZCtrlButton")));
    ASSERT_EQ(tool->finish(), 0) << tool->output;
    EXPECT_TRUE(contains(fileText(root.file("dialogs.log")), "Do you really want to remove the preset\nMy Room?"))
        << fileText(root.file("dialogs.log"));
    EXPECT_FALSE(fs::exists(preset));
}

} // namespace
