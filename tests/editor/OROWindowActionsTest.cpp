// The window's preset, model and import actions against a temporary content folder, with the
// dialogs scripted: saving with the extension rule and the program name, loading, deleting
// files, folders and links, choosing models (with the Ctrl crossover), importing, remembering
// the audio folder and saving the import as a user model.
#include "WindowActionsFixture.h"

#include "CPRegistry.h"
#include "CPValue.h"
#include "OROFolderEvent.h"
#include "OROPresetBrowser.h"
#include "ProductRegistry.h"
#include "ZCtrlFileList.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

using Texts = std::vector<std::string>;

// The extension comes from the list that sent the event and is compared without regard to case.
// LOUD.FXP stays as typed, while take.two ends in another extension and becomes take.two.fxp. The
// program is then named after the file without its final .fxp.
TEST_F(WindowActions, SavingAPresetAppendsTheListsExtensionOnlyWhenItDiffers) {
    struct Case {
        const char* typed;      // what the user typed in the dialog
        const char* written;    // the file that is written
        const char* program;    // the program name afterwards
    };
    const Case cases[] = {
        {"Bright", "Bright.fxp", "Bright"},
        {"Dark.fxp", "Dark.fxp", "Dark"},
        {"LOUD.FXP", "LOUD.FXP", "LOUD"},
        {"take.two", "take.two.fxp", "take.two"},
    };
    ZCtrlBase* list = browser("~MainPresetList");
    ASSERT_NE(list, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Answers are queued before the action, because the scripted dialog returns at once while
        // savePreset() is still running.
        dialogs.answerSave(at("Presets/") + c.typed);
        window().savePreset(fileEvent(at("Presets/"), 0, list));
        ASSERT_EQ(dialogs.calls().size(), 1u);
        const CPSaveFileRequest& request = dialogs.calls()[0].save;
        EXPECT_EQ(request.title, "Save Preset");
        EXPECT_EQ(request.folder, at("Presets/"));
        ASSERT_EQ(request.types.size(), 1u);
        EXPECT_EQ(request.types[0].description, "Preset files (*.fxp)");
        EXPECT_EQ(request.types[0].extension, "fxp");
        // Empties the record so that calls()[0] in the next case is that case's own dialog.
        dialogs.clearCalls();
        EXPECT_TRUE(exists(at("Presets/") + c.written));
        EXPECT_EQ(programName(), c.program);
    }
    // Every name written once and no file with a doubled extension.
    int files = 0;
    // Four cases must leave four files; a Dark.fxp.fxp beside Dark.fxp would make five.
    for (const auto& entry : fs::directory_iterator(at("Presets")))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 4);
}

TEST_F(WindowActions, TheAppendedNameIsAskedAboutBeforeItIsReplaced) {
    // The user types old.txt and the file written is old.txt.fxp. The save dialog never saw that
    // second name, so the window has to ask about replacing it.
    std::ofstream(at("Presets/old.txt.fxp")) << "keep";
    const std::string before = programName();
    // No: nothing is written and the program keeps its name.
    dialogs.answerSave(at("Presets/old.txt"));
    dialogs.answerBox(kResultNo);
    window().savePreset(fileEvent(at("Presets/")));
    EXPECT_EQ(boxes(), Texts{"Save Preset: old.txt.fxp already exists.\nDo you want to replace it?"});
    // Four bytes are the word keep, so the file was not touched.
    EXPECT_EQ(readAll(at("Presets/old.txt.fxp")).size(), 4u);
    EXPECT_EQ(programName(), before);
    // Yes: the preset replaces it.
    dialogs.answerSave(at("Presets/old.txt"));
    dialogs.answerBox(kResultYes);
    window().savePreset(fileEvent(at("Presets/")));
    // A real preset is far larger than the four bytes it replaces.
    EXPECT_GT(readAll(at("Presets/old.txt.fxp")).size(), 200u);
    // Only the appended .fxp is removed for the program name; the typed .txt stays.
    EXPECT_EQ(programName(), "old.txt");
}

TEST_F(WindowActions, AFailedOrCancelledSaveSaysSoAndKeepsTheProgramName) {
    const std::string before = programName();
    // The folder does not exist and is not created for the user, so the write fails. The program
    // must not take the name x from a file that was never written.
    dialogs.answerSave(at("Presets/missing/x.fxp"));
    window().savePreset(fileEvent(at("Presets/")));
    EXPECT_EQ(boxes(), Texts{"Save Preset: " + at("Presets/missing/x.fxp") + " could not be written."});
    EXPECT_EQ(programName(), before);

    dialogs.cancelSave();
    window().savePreset(fileEvent(at("Presets/")));
    // boxes() hands over the messages since its last call, so the failure checked above does not
    // show up again. Cancelling is no error and says nothing.
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(programName(), before);

    // The message names x.eq although x was typed: the extension is added before the write is
    // tried. It is .eq even though this event carries no list.
    dialogs.answerSave(at("EQ/missing/x"));
    window().saveEQPreset(fileEvent(at("EQ/")));
    EXPECT_EQ(boxes(), Texts{"Save EQ Preset: " + at("EQ/missing/x.eq") + " could not be written."});
}

TEST_F(WindowActions, EQAndTailPresetsAreWrittenInTheirKindsWithTheirLists) {
    struct Case {
        // A pointer to the window's save action lets one loop body drive both kinds.
        void (OROWindow::*save)(const OROFileEvent&);
        const char* list;
        const char* folder;
        const char* title;
        const char* description;
        const char* written;
        // The exact size tells the two kinds apart, 209 bytes against 193, so a save that wrote
        // the wrong kind under the right name would fail.
        size_t bytes;
    };
    const Case cases[] = {
        {&OROWindow::saveEQPreset, "~EQPresetList", "EQ/", "Save EQ Preset", "EQ Preset files (*.eq)", "warm.eq", 209},
        {&OROWindow::saveRenderTailPreset, "~RenderTailPresetList", "Tail/", "Save Render Tail",
         "RT Preset files (*.rt)", "warm.rt", 193},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        ZCtrlBase* list = browser(c.list);
        ASSERT_NE(list, nullptr);
        dialogs.answerSave(at(c.folder) + "warm");
        (window().*c.save)(fileEvent(at(c.folder), 0, list));
        ASSERT_EQ(dialogs.calls().size(), 1u);
        EXPECT_EQ(dialogs.calls()[0].save.title, c.title);
        EXPECT_EQ(dialogs.calls()[0].save.types[0].description, c.description);
        dialogs.clearCalls();
        EXPECT_EQ(readAll(at(c.folder) + c.written).size(), c.bytes);
    }
}

TEST_F(WindowActions, ALoadedPresetRenamesTheProgramAndTellsTheHost) {
    effect->setParameter(5, 0.125f);
    // Parameter 5 is saved as 0.125. It and the program name are changed afterwards, so that
    // finding the old values again can only come from the load.
    dialogs.answerSave(at("Presets/Hall"));
    window().savePreset(fileEvent(at("Presets/")));
    effect->setProgramName(const_cast<char*>("Other"));
    effect->setParameter(5, 0.875f);
    // Reset after the setup, so that the count below holds only what the load itself sends.
    gEditorHost.updateDisplays = 0;

    window().onPresetChosen(fileEvent(at("Presets/Hall.fxp")));
    EXPECT_FLOAT_EQ(effect->getParameter(5), 0.125f);
    // The name is taken from the file Hall.fxp and replaces Other, which was set after saving.
    EXPECT_EQ(programName(), "Hall");
    EXPECT_EQ(gEditorHost.updateDisplays, 1);
    EXPECT_TRUE(boxes().empty());
}

TEST_F(WindowActions, AFailedLoadSaysSoAndChangesNothing) {
    std::ofstream(at("Presets/broken.fxp")) << "not a preset";
    std::ofstream(at("broken.eq")) << "not a preset";
    // A named pipe with no writer blocks whoever opens it for reading. The load has to see that it
    // is no regular file before opening it, or this test would hang.
    ASSERT_EQ(::mkfifo(at("Presets/pipe.fxp").c_str(), 0600), 0);
    effect->setProgramName(const_cast<char*>("Kept"));
    effect->setParameter(5, 0.875f);
    gEditorHost.updateDisplays = 0;
    struct Case {
        void (OROWindow::*load)(const OROFileEvent&);
        const char* path;
        const char* title;
    };
    // Damaged, special and absent files all end in the same message; only the title changes with
    // the kind of preset.
    const Case cases[] = {
        {&OROWindow::onPresetChosen, "Presets/broken.fxp", "Load Preset"},
        {&OROWindow::onPresetChosen, "Presets/pipe.fxp", "Load Preset"}, // never opened
        {&OROWindow::onPresetChosen, "Presets/none.fxp", "Load Preset"},
        {&OROWindow::onEQPresetChosen, "broken.eq", "Load EQ Preset"},
        {&OROWindow::onRenderTailPresetChosen, "broken.eq", "Load Tail Preset"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        (window().*c.load)(fileEvent(at(c.path)));
        EXPECT_EQ(boxes(), Texts{std::string("Ondevar: ") + c.title + ": " + at(c.path) + " could not be loaded."});
    }
    // Checked after all the cases, since none of them may touch the name, the parameter or the
    // host's display.
    EXPECT_EQ(programName(), "Kept");
    EXPECT_FLOAT_EQ(effect->getParameter(5), 0.875f);
    EXPECT_EQ(gEditorHost.updateDisplays, 0);
}

TEST_F(WindowActions, EQAndTailLoadsApplyTheirParametersAndTellTheHost) {
    // One parameter of each kind is saved at 0.25 and later moved to 0.75, so each load shows
    // which of the two it brings back.
    effect->setParameter(45, 0.25f); // an EQ frequency
    effect->setParameter(11, 0.25f); // the room size of the tail
    dialogs.answerSave(at("EQ/e"));
    window().saveEQPreset(fileEvent(at("EQ/")));
    dialogs.answerSave(at("Tail/t"));
    window().saveRenderTailPreset(fileEvent(at("Tail/")));
    effect->setParameter(45, 0.75f);
    effect->setParameter(11, 0.75f);
    // Both counters start from zero after the saves and parameter changes, which might have raised
    // them.
    gEditorHost.updateDisplays = 0;
    modelViews.count = 0;

    window().onEQPresetChosen(fileEvent(at("EQ/e.eq")));
    EXPECT_FLOAT_EQ(effect->getParameter(45), 0.25f);
    // Parameter 11 still holds 0.75 after the EQ load and returns to 0.25 only with the tail load.
    EXPECT_FLOAT_EQ(effect->getParameter(11), 0.75f) << "an EQ preset holds no tail";
    EXPECT_EQ(gEditorHost.updateDisplays, 1);
    window().onRenderTailPresetChosen(fileEvent(at("Tail/t.rt")));
    EXPECT_FLOAT_EQ(effect->getParameter(11), 0.25f);
    // One more than after the EQ load: each load tells the host once.
    EXPECT_EQ(gEditorHost.updateDisplays, 2);
    EXPECT_GE(modelViews.count, 1) << "the tail load shows the model views again";
    EXPECT_TRUE(boxes().empty());
}

TEST_F(WindowActions, DeletingAsksAndRemovesFilesFoldersAndLinksInsideTheList) {
    fs::create_directories(at("Presets/sub/deeper"));
    std::ofstream(at("Presets/a.fxp")) << "x";
    std::ofstream(at("Presets/sub/b.fxp")) << "x";
    std::ofstream(at("Presets/sub/deeper/c.fxp")) << "x";
    // A folder elsewhere, linked from the list and from inside a listed folder.
    fs::create_directories(content.file("elsewhere"));
    std::ofstream(content.file("elsewhere/precious.fxp")) << "x";
    fs::create_directory_symlink(content.file("elsewhere"), at("Presets/link"));
    // This link lies inside a folder that is deleted as a whole. The removal must take away the
    // link itself and not descend into the folder it points to.
    fs::create_directory_symlink(content.file("elsewhere"), at("Presets/sub/inner"));
    std::ofstream(content.file("outside.fxp")) << "x";

    struct Case {
        const char* name;
        std::string path;
        int answer;
        Texts asked;
        std::string gone;       // removed afterwards ("" = nothing)
    };
    const std::string folderText = "Delete preset: Do you really want to remove the folder\n";
    // A link to a folder is asked about with this text, like a single preset, because only the
    // link goes and nothing inside its target.
    const std::string fileText = "Delete preset: Do you really want to remove the preset\n";
    // The rows share one folder tree and depend on their order: each No comes before the Yes on
    // the same path, which still needs the file or folder to be there. The path through
    // Presets/../../ begins with the list's folder as text but leads out of it, so comparing the
    // beginning alone would let it through.
    const Case cases[] = {
        {"file, No", at("Presets/a.fxp"), kResultNo, {fileText + "a?"}, ""},
        {"file, Yes", at("Presets/a.fxp"), kResultYes, {fileText + "a?"}, at("Presets/a.fxp")},
        {"folder, No", at("Presets/sub/"), kResultNo, {folderText + "sub and all presets inside this folder?"}, ""},
        {"link to a folder", at("Presets/link/"), kResultYes, {fileText + "link?"}, at("Presets/link")},
        {"folder with a link inside", at("Presets/sub/"), kResultYes,
         {folderText + "sub and all presets inside this folder?"}, at("Presets/sub")},
        {"outside the list", content.file("outside.fxp"), kResultYes, {}, ""},
        {"up through the list's root", at("Presets/../../outside.fxp"), kResultYes, {}, ""},
        {"the list's root itself", at("Presets/"), kResultYes, {}, ""},
    };
    ZCtrlBase* list = browser("~MainPresetList");
    ASSERT_NE(list, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An answer is queued only where a question is expected. One left over from a refused path
        // would answer the question of a later case.
        if (!c.asked.empty())
            dialogs.answerBox(c.answer);
        window().deletePreset(fileEvent(c.path, 0, list));
        // For the last three rows this means silence: paths outside the list and the list's own
        // root are refused without a question.
        EXPECT_EQ(boxes(), c.asked);
        if (!c.gone.empty()) {
            EXPECT_FALSE(exists(c.gone));
        }
    }
    // Two removed links pointed to this folder, one deleted directly and one along with its parent
    // folder.
    EXPECT_TRUE(exists(content.file("elsewhere/precious.fxp"))) << "a link's target is never touched";
    EXPECT_TRUE(exists(content.file("outside.fxp")));
    EXPECT_TRUE(exists(at("Presets")));
}

TEST_F(WindowActions, TheDeleteTitlesNameTheirLists) {
    std::ofstream(at("EQ/e.eq")) << "x";
    struct Case {
        void (OROWindow::*remove)(const OROFileEvent&);
        const char* title;
    };
    // The four actions run one after the other on the same file, so each must leave it in place
    // for the next. No answer is queued, and the box then has to count as No.
    const Case cases[] = {{&OROWindow::deletePreset, "Delete preset"},
                          {&OROWindow::deleteEQPreset, "Delete EQ preset"},
                          {&OROWindow::deleteModelPreset, "Delete ER preset"},
                          {&OROWindow::deleteRenderTailPreset, "Delete tail preset"}};
    for (const Case& c : cases) {
        (window().*c.remove)(fileEvent(at("EQ/e.eq")));
        EXPECT_EQ(boxes(), Texts{std::string(c.title) + ": Do you really want to remove the preset\ne?"});
    }
    EXPECT_TRUE(exists(at("EQ/e.eq"))) << "the safe answer is No";
}

TEST_F(WindowActions, AModelChosenInsideTheContentFolderIsLoadedByItsRelativeName) {
    // userModel() returns the name relative to the content folder, so at() is needed to get the
    // full path that a browser would send.
    const std::string model = userModel("two.irm", 2);
    window().onModelChosen(fileEvent(at(model)));
    // The parameter holds the relative name although the event carried the full path.
    EXPECT_STREQ(effect->getParameterString(toIndex(ParamId::ModFileName)), "user/two.irm");
    EXPECT_EQ(effect->loadedModelStore().channelCount(), 2);
    EXPECT_TRUE(boxes().empty());
}

TEST_F(WindowActions, AModelOutsideTheContentFolderIsRefused) {
    const std::string model = userModel("two.irm", 2);
    // A model is loaded first, so that each refusal has something to keep.
    chooseModel(model);
    // A sibling folder whose name starts with the content folder's, and a path leading out.
    const std::string content2 = folder().substr(0, folder().size() - 1) + "2/";
    fs::create_directories(content2 + "user");
    // The copy is a valid model, so only its place can be the reason for the refusal.
    fs::copy_file(at(model), content2 + "user/two.irm");
    const std::string paths[] = {content2 + "user/two.irm", at("user/../../two.irm"), "/tmp/x.irm"};
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        window().onModelChosen(fileEvent(path));
        // The message shows the path in the form CPFileInfo gives it, so the expected text is
        // built the same way.
        const std::string shown = CPFileInfo(path).path();
        EXPECT_EQ(boxes(), Texts{"Ondevar: Load Model: " + shown + " is not inside the content folder " + folder()});
        EXPECT_STREQ(effect->getParameterString(toIndex(ParamId::ModFileName)), "user/two.irm");
    }
}

TEST_F(WindowActions, ACtrlPickWritesTheModelsCrossoverOnlyAfterASuccessfulLoad) {
    struct Case {
        const char* name;
        float crossover;   // stored in the model
        bool ctrl;
        bool damaged;
        float expected;    // ER/Tail-Cross afterwards (it starts at 0.5)
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Stored values outside 0 to 1 are brought to the nearer end: 1.5 gives 1 and -0.5 gives 0. A
    // value that is not finite changes nothing, and neither does a model that fails to load.
    const Case cases[] = {
        {"ctrl", 0.25f, true, false, 0.25f},
        {"no ctrl", 0.25f, false, false, 0.5f},
        {"above 1", 1.5f, true, false, 1.0f},
        {"below 0", -0.5f, true, false, 0.0f},
        {"not finite", nan, true, false, 0.5f},
        {"damaged model", 0.25f, true, true, 0.5f},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from 0.5, which therefore also means unchanged in the expected column;
        // no case may store 0.5 in its model.
        effect->setParameter(toIndex(ParamId::ERTailCross), 0.5f);
        // The running number gives every case its own file, so none meets a model left by an
        // earlier one.
        const std::string model = userModel("m" + std::to_string(index++) + ".irm", 2, c.crossover);
        if (c.damaged) {
            std::vector<uint8_t> bytes = readAll(at(model));
            // Cutting off the last 100 bytes leaves a file that begins like a model and ends too
            // early.
            bytes.resize(bytes.size() - 100);
            writeAll(at(model), bytes);
        }
        // For a model the Ctrl key is read from the keyboard state, as the event below carries no
        // modifier.
        holdModifiers(c.ctrl ? kControl : 0);
        // Cleared after the parameter was set to 0.5, so that only automation caused by the pick
        // is found.
        gEditorHost.log.clear();
        window().onModelChosen(fileEvent(at(model)));
        // The keys are let go at once, or they would stay held for the next case.
        holdModifiers(0);
        EXPECT_FLOAT_EQ(effect->getParameter(toIndex(ParamId::ERTailCross)), c.expected);
        // The whole log entry has to match, so automation of any other parameter does not count.
        const bool automated = std::find(gEditorHost.log.begin(), gEditorHost.log.end(), "automate 44") !=
                               gEditorHost.log.end();
        EXPECT_EQ(automated, c.expected != 0.5f) << "the host hears of the new crossover";
        dialogs.clearCalls();
    }
    effect->endOpenEdits();
}

TEST_F(WindowActions, ImportsTakeTheFirstOrWithCtrlTheSecondFileAndOnlyRegularFiles) {
    const std::string first = soxFile("first.wav");
    const std::string second = soxFile("second.wav");
    window().onImportFileChosen(fileEvent(first));
    // Here Ctrl travels in the event's button flags, unlike the model pick, which reads the held
    // keys. Two stereo files fill four channels: the first file gives one pair and the second the
    // other.
    window().onImportFileChosen(fileEvent(second, kButtonLeft | kControl));
    // Audio files may lie anywhere, so the parameter keeps the full path, not a name relative to
    // the content folder.
    EXPECT_EQ(effect->getParameterString(toIndex(ParamId::ImportIRWaveFile1)), first);
    EXPECT_EQ(effect->getParameterString(toIndex(ParamId::ImportIRWaveFile2)), second);
    EXPECT_EQ(effect->importedModelStore().channelCount(), 4);
    EXPECT_TRUE(boxes().empty());

    const std::string pipe = content.file("x.wav");
    // The name ends in .wav, so the extension alone would let the pipe pass; opening it would
    // block for lack of a writer.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    window().onImportFileChosen(fileEvent(pipe));
    EXPECT_EQ(boxes(), Texts{"Ondevar: IR import: " + pipe + " is not a valid audio file."});
    // A refused import leaves the first file's name as it was.
    EXPECT_EQ(effect->getParameterString(toIndex(ParamId::ImportIRWaveFile1)), first);
}

TEST_F(WindowActions, TheAudioFolderIsRememberedAndAnEmptyOneKeepsIt) {
    OROFolderEvent e;
    e.folder = content.file("audio/");
    window().onAudioFolderChanged(e);
    const std::string key = registryKeyPath();
    std::string out;
    // The default passed is an empty string, so getting the folder back shows that it was really
    // stored.
    EXPECT_EQ(readRegistryString(key, out, "Settings", "AudioDir", ""), content.file("audio/"));
    // An empty folder must not overwrite the stored one, which is read once more below.
    e.folder.clear();
    window().onAudioFolderChanged(e);
    EXPECT_EQ(readRegistryString(key, out, "Settings", "AudioDir", ""), content.file("audio/"));
}

// The other tests call the window's actions directly. This one emits the browsers' signals and so
// checks that the window is connected to them.
TEST_F(WindowActions, TheBrowsersSignalsReachTheActions) {
    const std::string model = userModel("linked.irm", 2, 0.75f);
    auto* early = static_cast<OROPresetBrowser*>(browser("~ERPresetList"));
    auto* tail = static_cast<OROPresetBrowser*>(browser("~IRTailPresetList"));
    auto* presets = static_cast<OROPresetBrowser*>(browser("~MainPresetList"));
    ASSERT_TRUE(early && tail && presets);
    OROFileEvent e = fileEvent(at(model), kButtonLeft, early);
    early->fileChosen.emit(&e);
    EXPECT_STREQ(effect->getParameterString(toIndex(ParamId::ModFileName)), "user/linked.irm");
    // The loaded model is taken away in between; otherwise the second check would still find the
    // name left by the first browser's signal.
    chooseModel("");
    // The same event is sent again with the other browser as its sender, since both lists load
    // models.
    e.browser = tail;
    tail->fileChosen.emit(&e);
    EXPECT_STREQ(effect->getParameterString(toIndex(ParamId::ModFileName)), "user/linked.irm");

    dialogs.answerSave(at("Presets/linked"));
    OROFileEvent save = fileEvent(at("Presets/"), 0, presets);
    // The signals carry a pointer to the event, which only has to live until emit() returns.
    presets->saveRequested.emit(&save);
    EXPECT_TRUE(exists(at("Presets/linked.fxp")));
    dialogs.answerBox(kResultYes);
    OROFileEvent remove = fileEvent(at("Presets/linked.fxp"), 0, presets);
    presets->deleteRequested.emit(&remove);
    EXPECT_FALSE(exists(at("Presets/linked.fxp")));
    EXPECT_EQ(boxes(), Texts{"Delete preset: Do you really want to remove the preset\nlinked?"});
}

// Adds the imported response that saveModel() needs before it has anything to write.
class SaveModel : public WindowActions {
protected:
    void importPair() {
        window().onImportFileChosen(fileEvent(soxFile("import.wav")));
        // One stereo file gives two channels. A failure here ends only this helper, not the test
        // that called it.
        ASSERT_EQ(effect->importedModelStore().channelCount(), 2);
        // Dialogs from the import are dropped, so the first call a test sees belongs to its own
        // save.
        dialogs.clearCalls();
    }
};

// importPair() is deliberately not called: without an import, saveModel() has to return before it
// asks for a file name.
TEST_F(SaveModel, NothingImportedOpensNoDialog) {
    window().saveModel();
    EXPECT_TRUE(dialogs.calls().empty());
}

TEST_F(SaveModel, TheSavedModelBecomesTheLoadedModel) {
    importPair();
    const std::string before = effect->getParameterString(toIndex(ParamId::ModFileName));
    struct Case {
        const char* typed;
        const char* model;
    };
    // The list's rule for names applies here too: HALL.IRM keeps its own extension, while a.wav
    // becomes a.wav.irm.
    const Case cases[] = {{"room", "user/room.irm"}, {"HALL.IRM", "user/HALL.IRM"}, {"a.wav", "user/a.wav.irm"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        dialogs.answerSave(at("user/") + c.typed);
        window().saveModel();
        ASSERT_FALSE(dialogs.calls().empty());
        const CPSaveFileRequest& request = dialogs.calls()[0].save;
        EXPECT_EQ(request.title, "Save Model");
        EXPECT_EQ(request.folder, at("user/"));
        EXPECT_EQ(request.types[0].description, "Model Files (*.irm)");
        EXPECT_EQ(boxes(), Texts{});
        // After saving, the effect refers to the new file by its relative name, just as if the
        // user had picked it from a list.
        EXPECT_STREQ(effect->getParameterString(toIndex(ParamId::ModFileName)), c.model);
        EXPECT_EQ(effect->loadedModelStore().channelCount(), 2);
        EXPECT_TRUE(exists(at(c.model)));
    }
}

TEST_F(SaveModel, ASaveOutsideTheContentFolderIsRefusedAndWritesNothing) {
    importPair();
    const std::string model = userModel("kept.irm", 2);
    chooseModel(model);
    const std::string content2 = folder().substr(0, folder().size() - 1) + "2/";
    fs::create_directories(content2);
    fs::create_directories(content.file("elsewhere"));
    // The typed path lies inside by its text, but the link takes the file to another folder. Only
    // resolving the path shows that.
    fs::create_directory_symlink(content.file("elsewhere"), at("user/out"));
    struct Case {
        const char* name;
        std::string typed;
        std::string written; // the file the refused save must not write
    };
    std::string upperCased = folder();
    // The last character is the slash, so the one before it is the last letter of the folder's
    // name. Where case matters to the file system, the changed name is a different folder and must
    // not pass as the content folder.
    upperCased[upperCased.size() - 2] = static_cast<char>(std::toupper(upperCased[upperCased.size() - 2]));
    const Case cases[] = {
        {"a sibling folder", content2 + "x", content2 + "x.irm"},
        {"leading out with ..", at("user/../../y"), content.file("y.irm")},
        {"through a link inside", at("user/out/z"), content.file("elsewhere/z.irm")},
        {"the folder in another case", upperCased + "user/w", upperCased + "user/w.irm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.answerSave(c.typed);
        window().saveModel();
        EXPECT_EQ(boxes(), Texts{"Save Model: Please save to the user folder in the Ondevar\ncontent folder " +
                                 folder()});
        // Each row names the place the file would have landed in, so a refusal that came after
        // writing would be noticed.
        EXPECT_FALSE(exists(c.written));
        EXPECT_STREQ(effect->getParameterString(toIndex(ParamId::ModFileName)), "user/kept.irm");
        EXPECT_EQ(effect->loadedModelStore().channelCount(), 2);
    }
}

TEST_F(SaveModel, TheAppendedNameIsAskedAboutOnlyInsideTheContentFolder) {
    importPair();
    // As with presets, the extension is added after the dialog has closed, so the window itself
    // must ask before replacing take.wav.irm.
    std::ofstream(at("user/take.wav.irm")) << "keep";
    dialogs.answerSave(at("user/take.wav"));
    dialogs.answerBox(kResultNo);
    window().saveModel();
    EXPECT_EQ(boxes(), Texts{"Save Model: take.wav.irm already exists.\nDo you want to replace it?"});
    EXPECT_EQ(readAll(at("user/take.wav.irm")).size(), 4u);
    // Answering No stops the whole action: nothing is written and the saved name is not loaded
    // either.
    EXPECT_STRNE(effect->getParameterString(toIndex(ParamId::ModFileName)), "user/take.wav.irm");

    dialogs.answerSave(at("user/take.wav"));
    dialogs.answerBox(kResultYes);
    window().saveModel();
    EXPECT_EQ(boxes(), Texts{"Save Model: take.wav.irm already exists.\nDo you want to replace it?"});
    EXPECT_GT(readAll(at("user/take.wav.irm")).size(), 4u);
    EXPECT_STREQ(effect->getParameterString(toIndex(ParamId::ModFileName)), "user/take.wav.irm");

    // Outside, only the refusal is shown.
    std::ofstream(content.file("out.wav.irm")) << "keep";
    // The file that would be replaced exists here too, but no answer is queued. The place must be
    // checked before the question, as asking about a file that will be refused makes no sense.
    dialogs.answerSave(content.file("out.wav"));
    window().saveModel();
    EXPECT_EQ(boxes(), Texts{"Save Model: Please save to the user folder in the Ondevar\ncontent folder " + folder()});
    EXPECT_EQ(readAll(content.file("out.wav.irm")).size(), 4u);
}

TEST_F(SaveModel, AFailedWriteSaysSoAndKeepsTheLoadedModel) {
    importPair();
    chooseModel(userModel("kept.irm", 2));
    // The path is inside the content folder and so passes that check; the write then fails because
    // the subfolder does not exist.
    dialogs.answerSave(at("user/missing/m"));
    window().saveModel();
    EXPECT_EQ(boxes(), Texts{"Save Model: " + at("user/missing/m.irm") + " could not be written."});
    // The new model becomes the loaded one only after it was written, so the earlier name remains.
    EXPECT_STREQ(effect->getParameterString(toIndex(ParamId::ModFileName)), "user/kept.irm");
}

TEST_F(SaveModel, TheModelListsAreListedAgain) {
    importPair();
    ZCtrlBase* early = window().findChild("~ERPresetList", "OROPresetBrowser");
    ASSERT_NE(early, nullptr);
    // The list is put on the user folder, where the save will add its file.
    static_cast<OROPresetBrowser*>(early)->listUserFolder();
    ZCtrlFileList* list = static_cast<ZCtrlFileList*>(early->findChildOfClass("ZCtrlFileList"));
    ASSERT_NE(list, nullptr);
    // Counted before saving. The test does not refresh the list itself, so the extra row below can
    // only come from saveModel().
    const size_t before = list->model().rows.size();
    dialogs.answerSave(at("user/listed"));
    window().saveModel();
    EXPECT_EQ(list->model().rows.size(), before + 1);
}

} // namespace
