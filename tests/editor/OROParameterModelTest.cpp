// The parameter model's registry and the plain links against a recording model: which control
// input writes what, and what the controls show for reported values (never written back).
#include "EditorTestControls.h"
#include "OROControlLinks.h"
#include "OROParameterModel.h"
#include "ZCtrlButton.h"
#include "ZCtrlHorizontalFader.h"
#include "ZCtrlPoti.h"
#include "ZCtrlTextEdit.h"
#include "os/CPOSBackend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace {

// A link that counts its own deletion.
class CountedLink : public OROParameterLink {
public:
    // Keeps only the pointer, so the counter must outlive every link that was given it.
    CountedLink(int index, ZCtrlBase* control, int* deleted)
        : OROParameterLink(index, control), _deleted(deleted) {}
    ~CountedLink() override { ++*_deleted; }
    // Reports a change for every value, so notify() on an index with such a link returns true
    // whatever the value is.
    bool update(float) override { return true; }

private:
    int* _deleted;
};

// Emits a control's signal as user input would. The signal takes the address of a base class
// pointer, so the control is first converted to ZCtrlBase*; the address of a C* would be a pointer
// to another type. That address is valid only during the emit.
template <class C> void emitFrom(C* control, CPSignal& signal) {
    ZCtrlBase* self = control;
    signal.emit(&self);
}

// Fixture with a recording model and controls that have no window or parent. The fixture holds one
// reference to each control in the controls list, and the links hold their own.
class Links : public ::testing::Test {
protected:
    void SetUp() override { cposSetBackendPreference("headless"); }
    void TearDown() override {
        // Links go first: each holds a reference to its control and a connection to its signals,
        // so the controls must still be there when the links are deleted.
        model.removeAllLinks();
        for (ZCtrlBase* c : controls)
            c->release();
        cposSetBackendPreference(nullptr);
    }
    // Creates a control and files it for release in TearDown, so tests must not release it
    // themselves.
    template <class C> C* make() {
        auto* c = new C();
        controls.push_back(c);
        return c;
    }
    ZCtrlButton* makeSwitch() {
        ZCtrlButton* b = switchButton(nullptr, "switch");
        controls.push_back(b);
        return b;
    }
    // A fader on 9, a knob on 1, an inverted knob on 5 and a switch on 24.
    void linkPlainControls() {
        fader = make<ZCtrlHorizontalFader>();
        fader->setSize(ZSize(100, 10));
        knob = make<ZCtrlPoti>();
        inverted = make<ZCtrlPoti>();
        button = makeSwitch();
        model.addLink(new OROFaderLink(9, fader));
        model.addLink(new OROPotiLink(1, knob));
        model.addLink(new OROInvertedPotiLink(5, inverted));
        model.addLink(new OROButtonLink(24, button));
    }
    RecordingModel model;
    std::vector<ZCtrlBase*> controls;
    ZCtrlHorizontalFader* fader = nullptr;
    ZCtrlPoti* knob = nullptr;
    ZCtrlPoti* inverted = nullptr;
    ZCtrlButton* button = nullptr;
};

TEST_F(Links, TheRegistryKeepsOneLinkPerIndexAndControl) {
    int deleted = 0;
    ZCtrlPoti* knob = make<ZCtrlPoti>();
    ZCtrlPoti* other = make<ZCtrlPoti>();

    // The model owns a link from the call on, even when it refuses it: addLink() returns false and
    // has already deleted the link, so the caller must not touch it again.
    EXPECT_FALSE(model.addLink(new CountedLink(9, nullptr, &deleted))) << "a link without control";
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(model.linkCount(), 0);

    auto* first = new CountedLink(9, knob, &deleted);
    EXPECT_TRUE(model.addLink(first));
    EXPECT_EQ(first->model(), &model);
    EXPECT_EQ(knob->refCount(), 2) << "the link holds a reference";
    EXPECT_TRUE(model.addLink(new CountedLink(9, knob, &deleted)));
    EXPECT_EQ(deleted, 2) << "the second link for index and control replaces the first";
    EXPECT_EQ(model.linkCount(9), 1);
    // Index and control together form the key. The same index with another control, or the same
    // control with another index, is a separate link: (9, knob), (9, other) and (10, knob) make 3.
    EXPECT_TRUE(model.addLink(new CountedLink(9, other, &deleted)));
    EXPECT_TRUE(model.addLink(new CountedLink(10, knob, &deleted)));
    EXPECT_EQ(model.linkCount(9), 2);
    EXPECT_EQ(model.linkCount(), 3);

    model.removeLink(9, make<ZCtrlPoti>());
    model.removeLink(11, knob);
    EXPECT_EQ(model.linkCount(), 3) << "nothing filed there";
    model.removeLink(9, knob);
    EXPECT_EQ(deleted, 3);
    EXPECT_EQ(model.findLink(9, knob), nullptr);
    EXPECT_NE(model.findLink(10, knob), nullptr);

    EXPECT_FALSE(model.notify(12, 0.5f)) << "an index without links";
    // The link for the other control is still filed under 9, and its update() returns true.
    EXPECT_TRUE(model.notify(9, 0.5f));
    model.removeAllLinks();
    // One refused, one replaced and one removed link make 3; the last two, (9, other) and (10,
    // knob), bring it to 5. The knob is then left with the fixture's reference alone.
    EXPECT_EQ(deleted, 5);
    EXPECT_EQ(knob->refCount(), 1);
}

TEST_F(Links, ControlInputWritesThroughTheModel) {
    linkPlainControls();
    // Discards whatever was recorded while linking, so the list below holds only the input.
    model.take();

    fader->setValue(0.25f); // a drag step: the fader emits
    // Setting a knob's value writes nothing by itself, so the signal is emitted by hand.
    knob->setValue(0.75f);
    emitFrom(knob, knob->valueChanged());
    // The inverted link writes 1 - 0.25 = 0.75.
    inverted->setValue(0.25f);
    emitFrom(inverted, inverted->valueChanged());
    button->click();
    button->click();
    EXPECT_EQ(model.take(), (std::vector<std::string>{"set 9 0.250000", "set 1 0.750000", "set 5 0.750000",
                                                      "set 24 1.000000", "set 24 0.000000"}));
}

TEST_F(Links, ReportedValuesShowWithoutWritingBack) {
    linkPlainControls();

    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    struct Case {
        int index;
        float value;
        bool changed;
        float fader, knob, inverted;
        int button;
    };
    // The cases run in order on the same controls, so each row lists the state of all four after
    // its step and the changed flag is relative to the row before. For example, 1.5 is held at 1,
    // then NaN shows as 0 and counts as a change, and infinity also shows as 0, which changes
    // nothing more. On the inverted knob NaN becomes 1 - 0 = 1. The switch turns on from 0.5
    // upwards.
    const Case cases[] = {
        {9, 0.4f, true, 0.4f, 0.0f, 0.0f, 0},  {9, 0.4f, false, 0.4f, 0.0f, 0.0f, 0},
        {9, 1.5f, true, 1.0f, 0.0f, 0.0f, 0},  {9, kNaN, true, 0.0f, 0.0f, 0.0f, 0},
        {9, kInf, false, 0.0f, 0.0f, 0.0f, 0}, {1, 0.6f, true, 0.0f, 0.6f, 0.0f, 0},
        {1, -kInf, true, 0.0f, 0.0f, 0.0f, 0}, {5, 0.2f, true, 0.0f, 0.0f, 0.8f, 0},
        {5, kNaN, true, 0.0f, 0.0f, 1.0f, 0},  {24, 0.49f, false, 0.0f, 0.0f, 1.0f, 0},
        {24, 0.5f, true, 0.0f, 0.0f, 1.0f, 1}, {24, 0.7f, false, 0.0f, 0.0f, 1.0f, 1},
        {24, kNaN, true, 0.0f, 0.0f, 1.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.index) + " " + std::to_string(c.value));
        EXPECT_EQ(model.notify(c.index, c.value), c.changed);
        EXPECT_FLOAT_EQ(fader->value(), c.fader);
        EXPECT_FLOAT_EQ(knob->value(), c.knob);
        EXPECT_FLOAT_EQ(inverted->value(), c.inverted);
        EXPECT_EQ(button->value(), c.button);
    }
    // The message is built only when the expectation fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE(model.writes.empty()) << "a shown value came back as a write: " << model.writes.front();
}

TEST_F(Links, OneIndexUpdatesAFaderAndAFieldAndAnswersForEither) {
    fader = make<ZCtrlHorizontalFader>();
    fader->setSize(ZSize(100, 10));
    auto* field = make<ZCtrlTextEdit>();
    model.addLink(new OROFaderLink(9, fader));
    model.addLink(new OROTextEditLink(9, field));
    // A field shows the model's text for the index, not the number passed to notify().
    model.texts[9] = "40 %";

    // Every link of the index has to be updated even after one has reported a change; stopping at
    // the fader would leave the field without its text.
    EXPECT_TRUE(model.notify(9, 0.4f));
    EXPECT_FLOAT_EQ(fader->value(), 0.4f);
    EXPECT_EQ(field->text(), "40 %");
    EXPECT_FALSE(model.notify(9, 0.4f)) << "neither changed";
    model.texts[9] = "41 %";
    EXPECT_TRUE(model.notify(9, 0.4f)) << "only the field changed";
    EXPECT_TRUE(model.writes.empty());
}

TEST_F(Links, FieldsCommitOnlyAChangedTextAndThenShowTheParameter) {
    auto* field = make<ZCtrlTextEdit>();
    auto* unbound = make<ZCtrlTextEdit>();
    model.addLink(new OROTextEditLink(0, field));
    model.addLink(new OROTextEditLink(-1, unbound));
    model.texts[0] = "50 %";
    model.notify(0, 0.5f);
    ASSERT_EQ(field->text(), "50 %");

    // The link compares the entry with the text it last showed, so confirming an untouched field
    // must not write the parameter again, which could replace its exact value by the rounded one
    // on display.
    emitFrom(field, field->textEntered); // Return on the text as shown
    EXPECT_TRUE(model.take().empty());
    EXPECT_EQ(field->text(), "50 %");

    field->setText("75");
    emitFrom(field, field->textEntered);
    EXPECT_EQ(model.take(), (std::vector<std::string>{"text 0 75"}));
    // The recording model answers with the entry in brackets, which tells a text read back from
    // the model apart from the one typed.
    EXPECT_EQ(field->text(), "[75]") << "the field shows the model's text afterwards";

    // Index -1 gets no special treatment in the link: the entry still reaches the model, and the
    // field is refreshed from it.
    unbound->setText("12");
    emitFrom(unbound, unbound->textEntered);
    EXPECT_EQ(model.take(), (std::vector<std::string>{"text -1 12"}));
    EXPECT_EQ(unbound->text(), "[12]");
}

TEST_F(Links, AnEntryMayDeleteItsOwnLink) {
    auto* field = make<ZCtrlTextEdit>();
    auto* other = make<ZCtrlTextEdit>();
    model.addLink(new OROTextEditLink(3, field));
    model.addLink(new OROTextEditLink(3, other));
    model.texts[3] = "three";
    // The entry re-binds the field to nothing, as the editor's knob binding may.
    model.onText = [&] { model.removeLink(3, field); };
    field->setText("1");
    // The link is deleted while its own handler is still running. After the write returns, the
    // handler must find out whether the link still exists before it uses a member or refreshes the
    // field.
    emitFrom(field, field->textEntered);
    EXPECT_EQ(model.take(), (std::vector<std::string>{"text 3 1"}));
    EXPECT_EQ(model.findLink(3, field), nullptr);
    EXPECT_EQ(field->text(), "1") << "no link shows the parameter in it any more";
    EXPECT_EQ(field->textEntered.connectionCount(), 0);
    // The second link on index 3 is unaffected by the removal and shows the model's new text.
    model.notify(3, 0.0f);
    EXPECT_EQ(other->text(), "[1]");

    // The same for a knob and a fader whose write re-binds them.
    linkPlainControls();
    model.onSet = [&] { model.removeLink(1, knob); };
    // The knob was never set, so it writes its initial 0.
    emitFrom(knob, knob->valueChanged());
    model.onSet = [&] { model.removeLink(9, fader); };
    fader->setValue(0.5f);
    EXPECT_EQ(model.take(), (std::vector<std::string>{"set 1 0.000000", "set 9 0.500000"}));
    // Five links were filed, one for the other field and four for the plain controls. Without the
    // knob's and the fader's, those on 3, 5 and 24 remain.
    EXPECT_EQ(model.linkCount(), 3);
}

TEST_F(Links, DeletedLinksLeaveTheirControlsUnconnected) {
    fader = make<ZCtrlHorizontalFader>();
    auto* field = make<ZCtrlTextEdit>();
    button = makeSwitch();
    model.addLink(new OROFaderLink(9, fader));
    model.addLink(new OROTextEditLink(9, field));
    model.addLink(new OROButtonLink(24, button));
    EXPECT_EQ(fader->valueChanged().connectionCount(), 1);
    EXPECT_EQ(field->textEntered.connectionCount(), 1);
    model.removeAllLinks();
    EXPECT_EQ(fader->valueChanged().connectionCount(), 0);
    EXPECT_EQ(field->textEntered.connectionCount(), 0);
    EXPECT_EQ(button->clicked().connectionCount(), 0);
    // Input after the links are gone must reach no handler, since one left connected would run on
    // a deleted link.
    fader->setValue(0.3f);
    button->click();
    EXPECT_TRUE(model.writes.empty());
}

} // namespace
