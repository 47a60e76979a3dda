// The audio-file browser and its file rule against a temporary folder tree: the audio files it
// lists, the files and folders it reports, copies and the maximize switch.
#include "BrowserTestSupport.h"
#include "OROAudioFileBrowser.h"
#include "OROAudioFileRule.h"

namespace {

// Checks the extension rule on bare directory entries, then drives a browser built from layout
// text through its list rows and its maximize button. The fixture's open() loads the browser and
// ties its file and folder signals to a recorder. A test fills the temporary folder first, then
// opens the browser and calls setFolder(), because the rows come from what is on disk. Recorded
// events and folders are compared as text in which "@" stands for the temporary folder.
TEST(AudioFileRule, AdmitsWavAifAndAiffInAnyCase) {
    // Only the part after the last dot counts, so "f.wav.txt", "g." and the dotless "wav" are
    // refused. A byte above 0x7F does no harm in the base name ("\xC4.WAV") but spoils the match
    // inside the extension ("w\xC1V"). "Folder.wav" has a fitting name and is refused for being a
    // folder.
    const struct {
        const char* name;
        bool folder;
        bool accepted;
    } cases[] = {
        {"A.WAV", false, true},   {"b.Aif", false, true},   {"c.aiff", false, true}, {"x.wav", false, true},
        {"d.mp3", false, false},  {"e.wave", false, false}, {"wav", false, false},   {"f.wav.txt", false, false},
        {"g.", false, false},     {"\xC4.WAV", false, true}, {"h\xE9.w\xC1V", false, false},
        {"Folder.wav", true, false},
    };
    OROAudioFileRule rule;
    // The mask lets every name through, which leaves the choice to accept().
    EXPECT_EQ(rule.mask(), "*");
    for (const auto& c : cases) {
        std::unique_ptr<CPFileInfo> entry(c.folder ? new CPFolderInfo(c.name) : new CPFileInfo(c.name));
        EXPECT_EQ(rule.accept(entry.get()), c.accepted) << c.name;
    }
}

std::string audioBody(const char* extra = "") {
    return browserButton("~MaximizeButton", true) + extra + browserList();
}

class AudioBrowser : public BrowserTest {
protected:
    // The signals are connected after loading, so the record starts with the test's own actions.
    // withGroup set to false leaves out the neighbour that maximizing needs.
    OROAudioFileBrowser* open(const std::string& attributes = std::string(), bool withGroup = true) {
        auto* b = load<OROAudioFileBrowser>(browserLayout("OROAudioFileBrowser", attributes, audioBody(), withGroup),
                                            "OROAudioFileBrowser");
        EXPECT_NE(b, nullptr);
        EXPECT_NE(list, nullptr);
        // A gtest ASSERT cannot be used in a function that returns a value, so a failed load is
        // passed on as null and each caller asserts on it.
        if (b) {
            recordFiles(b->fileChosen, "chosen", b);
            recordFolders(b->folderChanged, "folder", b);
        }
        return b;
    }
    std::string audio() const { return content.folder() + "audio/"; }
};

TEST_F(AudioBrowser, ListsFoldersAndAudioFilesOnly) {
    // A trailing slash makes a folder. The three refused names, "d.mp3", "e.wave" and "notes.txt",
    // must leave no row, and the accepted ones are shown without their extension.
    make({"audio/", "audio/Takes/", "audio/A.WAV", "audio/b.Aif", "audio/c.aiff", "audio/d.mp3", "audio/e.wave",
          "audio/notes.txt"});
    OROAudioFileBrowser* b = open();
    ASSERT_NE(b, nullptr);
    b->setFolder(audio());
    EXPECT_EQ(b->folder(), audio());
    EXPECT_EQ(relative(list->currentFolder()), "@/audio/");
    EXPECT_EQ(rows(), (Lines{"..", "Takes/", "A", "b", "c"})) << "the whole tree can be walked: '..' is there";
    EXPECT_EQ(take(), Lines()) << "setFolder reports nothing";
}

TEST_F(AudioBrowser, ReportsChosenFilesAndOpenedFolders) {
    make({"audio/", "audio/Takes/", "audio/Takes/t.wav", "audio/a.wav", "audio/b.wav"});
    // The pipe's name would pass the extension rule, so only its kind of entry can keep it out.
    makeFifo("audio/p.wav");
    OROAudioFileBrowser* b = open();
    ASSERT_NE(b, nullptr);
    b->setFolder(audio());
    // The pipe under an audio file's name is not listed (opening it would block).
    ASSERT_EQ(rows(), (Lines{"..", "Takes/", "a", "b"}));
    // An event ends in the mouse flags of the click, so a Ctrl click records a different number
    // from a plain one.
    const std::string left = " b" + std::to_string(kButtonLeft);
    const std::string ctrl = " b" + std::to_string(kButtonLeft | kControl);
    // The steps depend on their order. Rows are 0 "..", 1 "Takes/", 2 "a" and 3 "b", which puts
    // row 4 past the end. Once row 1 has opened Takes, row 0 is the way back to audio. A double
    // click on a file reports it twice, once for each press.
    const struct {
        const char* name;
        std::function<void()> run;
        Lines events;
        const char* folder;
    } steps[] = {
        {"a click on a file", [&] { clickRow(2); }, {"chosen @/audio/a.wav" + left}, "@/audio/"},
        {"a Ctrl click", [&] { clickRow(3, kButtonLeft | kControl); }, {"chosen @/audio/b.wav" + ctrl}, "@/audio/"},
        {"a double click on a file keeps the folder",
         [&] { doubleClickRow(2); },
         {"chosen @/audio/a.wav" + left, "chosen @/audio/a.wav" + left},
         "@/audio/"},
        {"a pipe named like an audio file is never reported", [&] { doubleClickRow(4); }, {}, "@/audio/"},
        {"a double click on a folder opens it", [&] { doubleClickRow(1); }, {"folder @/audio/Takes/"}, "@/audio/Takes/"},
        {"a double click on the up-folder row", [&] { doubleClickRow(0); }, {"folder @/audio/"}, "@/audio/"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        s.run();
        EXPECT_EQ(take(), s.events);
        EXPECT_EQ(relative(list->currentFolder()), s.folder);
    }
    EXPECT_EQ(b->folder(), audio()) << "the folder last given to setFolder";
}

TEST_F(AudioBrowser, HasNoAttributesOfItsOwn) {
    // These attributes are given on purpose: written output must contain the class but neither of
    // them.
    OROAudioFileBrowser* b = open("ShowSaveButton='False' RootPath='audio'");
    ASSERT_NE(b, nullptr);
    StringSink sink;
    ZLayoutWriter writer(&sink, std::string());
    b->writeObject(writer);
    EXPECT_NE(sink.text.find("<OROAudioFileBrowser"), std::string::npos) << sink.text;
    EXPECT_EQ(sink.text.find("ShowSaveButton"), std::string::npos) << sink.text;
    EXPECT_EQ(sink.text.find("RootPath"), std::string::npos) << sink.text;
    OROAudioFileBrowser unnamed;
    EXPECT_TRUE(unnamed.shouldWrite());
}

TEST_F(AudioBrowser, CopyTakesFolderAndSavedWidthButNoConnections) {
    make({"audio/"});
    OROAudioFileBrowser* b = open();
    ASSERT_NE(b, nullptr);
    b->setFolder(audio());
    // Maximizing first stores the normal width, 300, so that the copy has a saved width to take
    // over.
    button("~MaximizeButton")->click();
    auto* copy = dynamic_cast<OROAudioFileBrowser*>(b->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->folder(), audio());
    EXPECT_EQ(copy->savedWidth(), 300);
    EXPECT_EQ(copy->fileChosen.connectionCount(), 0);
    EXPECT_EQ(copy->folderChanged.connectionCount(), 0);
    copy->release();
}

TEST_F(AudioBrowser, MaximizeWidensOverTheNeighbourAndRestores) {
    OROAudioFileBrowser* b = open();
    ASSERT_NE(b, nullptr);
    const struct {
        bool neighbourShown;
        // Maximized, the browser starts at the neighbour's x of 10 and keeps its right edge: 280 +
        // 300 = 580, and 580 - 10 = 570. The column stays 30 narrower than the browser, 540 or
        // 270. The third click shows that restoring leaves it ready to widen again.
        int x, width, column;
    } after[] = {{false, 10, 570, 540}, {true, 280, 300, 270}, {false, 10, 570, 540}};
    for (const auto& a : after) {
        button("~MaximizeButton")->click();
        EXPECT_EQ(neighbour()->isVisible(), a.neighbourShown);
        EXPECT_EQ(b->x(), a.x);
        EXPECT_EQ(b->width(), a.width);
        EXPECT_EQ(list->model().columns[0]->width, a.column);
    }
}

TEST_F(AudioBrowser, WithoutANeighbourMaximizeDoesNothing) {
    OROAudioFileBrowser* b = open(std::string(), false);
    ASSERT_NE(b, nullptr);
    button("~MaximizeButton")->click();
    // With nothing to cover, position and width keep the values of the layout.
    EXPECT_EQ(b->x(), 280);
    EXPECT_EQ(b->width(), 300);
}

} // namespace
