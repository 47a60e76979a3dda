// The text field on the headless backend: clicks, drags and keys edit its text, Return and focus
// loss commit, Escape restores; the caret blinks on an injected clock and wide texts scroll.
#include "CPClipboard.h"
#include "CPTimer.h"
#include "CPUtf8.h"
#include "CPWidget.h"
#include "ZBlitModes.h"
#include "ZCtrlTextEdit.h"
#include "ZFSColor.h"
#include "ZGraphicTestSupport.h"
#include "ZGraphicText.h"
#include "ZWindow.h"
#include "XMLOutputSink.h"
#include "ZLayoutWriter.h"
#include "os/CPOSBackend.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// The time the timers see, in milliseconds. It stands still unless a test adds to it, so the caret
// cannot blink in the middle of a check. SetUp sets it back for each test.
std::uint64_t gNow = 0;
std::uint64_t fakeClock() {
    return gNow;
}

// The character edges come from real glyph widths, so the fixture's tests are skipped when this
// font file cannot be opened.
bool haveFont() {
    return std::ifstream("/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf").good();
}

// buttons is the state after the event: a press and a drag carry kButtonLeft, a release carries 0.
// x and y are window coordinates.
CPMouseEvent mouse(int buttons, int x, int y) {
    CPMouseEvent e;
    e.buttons = buttons;
    e.x = x;
    e.y = y;
    return e;
}

// Where the fields sit in the window. Mouse events add these to field-local positions; kFieldY +
// 10 is the middle of a field 20 high.
constexpr int kFieldX = 10;
constexpr int kFieldY = 5;

// A key press: code and character as the window hands them over.
struct Key {
    int code;
    int character;
    int modifiers;
};
// A key with a code but no character, such as an arrow or Return.
Key code(int c, int m = 0) {
    return {c, 0, m};
}
// The counterpart of code(): a character without a key code. A key that carries both, like space,
// is written out as a Key.
Key chr(int c, int m = 0) {
    return {0, c, m};
}

class TextEdit : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip returns before anything global has changed and leaves win null, which is how
        // TearDown knows there is nothing to undo.
        if (!haveFont())
            GTEST_SKIP() << "Liberation Sans (fonts-liberation) is not installed";
        cposSetBackendPreference("headless");
        gNow = 1000000;
        // The backend and the clock are set before the window and its fields exist, so nothing is
        // created on a real display or timed by the real clock.
        CPOSTimer::setClock(&fakeClock);
        win = new ZWindow(nullptr, "win");
        win->setSize(ZSize(200, 40));
        win->show();
        field = makeField(ZSize(60, 20));
        other = makeField(ZSize(60, 20));
        // makeField puts both fields at the same place. Moving this one to x 100 keeps the two
        // 60-pixel fields apart (10 to 70 and 100 to 160), so a click reaches just one of them.
        other->setPosition(ZPoint(100, kFieldY));
    }
    void TearDown() override {
        if (!win)
            return;
        // The window goes first, while the fake clock and the headless backend are still in place.
        // The fields were appended to it and are not released separately here.
        win->release();
        CPOSTimer::setClock(nullptr);
        cposSetBackendPreference(nullptr);
    }
    // Builds a field the way a layout would: parent, place and size, then a graphic named "Text",
    // then loaded(). The text graphic has to be there before loaded(), and its name is the one
    // textOf() looks up.
    ZCtrlTextEdit* makeField(ZSize size) {
        auto* f = new ZCtrlTextEdit();
        win->appendChild(f);
        f->setPosition(ZPoint(kFieldX, kFieldY));
        f->setSize(size);
        auto* t = new ZGraphicText(&f->graphics(), "Text");
        t->alignment().setMode(ZAlignment::kAlignLeft | ZAlignment::kAlignVCenter);
        // The left offset of 3 is the text's x while nothing is scrolled; the edge and scrolling
        // tests rely on that 3.
        t->alignment().setOffsets(3, 0, 0, 0);
        f->loaded();
        // The lambda captures nothing and gets the fixture back through self, the receiver given
        // to connect.
        f->textEntered.connect(this, [](void* self, void* arg) {
            static_cast<TextEdit*>(self)->record("entered", arg);
        });
        f->textCancelled.connect(this, [](void* self, void* arg) {
            static_cast<TextEdit*>(self)->record("cancelled", arg);
        });
        return f;
    }
    // arg is the address of a pointer to the sending field, hence the double step. The text is
    // read during the event, so an entry "entered abcd" also shows that the field already held the
    // new text when it reported.
    void record(const char* what, void* arg) {
        auto* f = *static_cast<ZCtrlTextEdit**>(arg);
        log.push_back(std::string(what) + " " + f->text());
    }
    // A press and release at the field-local x.
    void click(ZCtrlTextEdit* f, int x) {
        const int wx = f->x() + x;
        win->onLButtonDown(mouse(kButtonLeft, wx, kFieldY + 10));
        win->onLButtonUp(mouse(0, wx, kFieldY + 10));
    }
    // Clicks exactly on a character edge, which puts the caret at that index. There is one edge
    // more than there are characters, so index may run from 0 to the text's length. Works on
    // field, not on other.
    void clickAtBoundary(int index) { click(field, field->charX()[static_cast<std::size_t>(index)]); }
    int press(Key k) {
        CPKeyEvent e;
        e.modifiers = k.modifiers;
        // The key code fills the upper 16 bits and the character the lower 16. chr('x') gives
        // plain 120, while code(kKeyEnd) leaves the lower half 0.
        e.key = (k.code << 16) | k.character;
        return win->onKeyDown(e);
    }
    // Sends one key press per byte, so it suits ASCII only. The cast to unsigned char keeps a byte
    // above 127 from becoming negative and spilling into the key-code half.
    void type(const std::string& text) {
        for (char c : text)
            press(chr(static_cast<unsigned char>(c)));
    }
    // Hands over the events since the last call and leaves the log empty, so each check sees only
    // what happened after the one before.
    std::vector<std::string> take() {
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }
    // The caret and selection graphics are made by the field when needed, so both lookups can give
    // null, as in a field that was never editable.
    ZGraphicBase* caret(ZCtrlTextEdit* f) { return f->graphics().findChild("TCursor", "ZGraphicBase"); }
    ZGraphicBase* selection(ZCtrlTextEdit* f) { return f->graphics().findChild("TSelection", "ZGraphicBase"); }
    ZGraphicText* textOf(ZCtrlTextEdit* f) {
        return dynamic_cast<ZGraphicText*>(f->graphics().findChild("Text", "ZGraphicText"));
    }

    ZWindow* win = nullptr;
    ZCtrlTextEdit* field = nullptr;
    ZCtrlTextEdit* other = nullptr;
    std::vector<std::string> log;
};

using Log = std::vector<std::string>;

TEST_F(TextEdit, CharacterEdgesFollowTheTextGraphicAndClicksGoToTheEdgeAtOrRightOfThem) {
    field->setText("abc");
    ZGraphicText* t = textOf(field);
    std::vector<int> reference;
    t->characterPositions(reference);
    ASSERT_EQ(reference.size(), 4u);
    ASSERT_EQ(field->charX().size(), 4u);
    // characterPositions counts from the text graphic's left edge and charX from the field's; the
    // graphic's x is the difference.
    for (std::size_t i = 0; i < reference.size(); ++i)
        EXPECT_EQ(field->charX()[i], reference[i] + t->x()) << i;
    EXPECT_EQ(t->x(), 3);
    // Edges 1 and 2 must differ for the table below: only then is one pixel past edge 1 still no
    // further than edge 2, giving index 2.
    EXPECT_LT(field->charX()[1], field->charX()[2]);

    const struct {
        int x;
        int index;
    } cases[] = {
        {0, 0},
        {field->charX()[1], 1},
        {field->charX()[1] + 1, 2},
        {field->charX()[3], 3},
        {59, 3}, // beyond the text: the end
    };
    for (const auto& c : cases) {
        click(field, c.x);
        EXPECT_EQ(field->input()._cursor, c.index) << c.x;
        // A plain click sets the caret without starting a selection; -1 stands for no anchor.
        EXPECT_EQ(field->input()._anchor, -1);
    }
}

// One scripted run. keys and handled go in step, one result per key. A cursor of -1 means that no
// input is in progress, an anchor of -1 that nothing is selected.
struct KeyCase {
    const char* what;
    std::string text;
    int clickAt; // boundary index clicked first, -1 for none
    std::vector<Key> keys;
    std::vector<int> handled;
    std::string result;
    int cursor;
    int anchor;
    Log events;
};

TEST_F(TextEdit, ScriptedKeys) {
    const int L = kKeyLeft, R = kKeyRight, H = kKeyHome, E = kKeyEnd;
    const int C = kControl, S = kShift;
    // Cursor and anchor are checked only after a row's last key. From 5 in "ab cd", two Ctrl+Left
    // end at 0; the last row presses once and so shows the stop at 2. In "Back deletes a
    // selection" two Shift+Right from 1 select "bc", leaving "ade" with the caret at 1.
    const KeyCase cases[] = {
        {"typing before any click is not handled", "abc", -1, {chr('x')}, {0}, "abc", -1, -1, {}},
        {"End begins the input at the end", "abc", -1, {code(E), chr('x')}, {1, 1}, "abcx", 4, -1, {}},
        {"Left begins it at the start", "abc", -1, {code(L), chr('x')}, {1, 1}, "xabc", 1, -1, {}},
        {"Ctrl+Left stops on the blank, then at 0", "ab cd", 5, {code(L, C), code(L, C)}, {1, 1}, "ab cd", 0, -1, {}},
        {"Ctrl+Right stops on the blank, then at the end", "ab cd", 0, {code(R, C), code(R, C)}, {1, 1}, "ab cd", 5,
         -1, {}},
        {"Left and Right stop at the ends", "ab", 0, {code(L), code(R), code(R), code(R)}, {1, 1, 1, 1}, "ab", 2, -1,
         {}},
        {"Shift+Home from the end, then a letter replaces all", "abcde", 5, {code(H, S), chr('z')}, {1, 1}, "z", 1,
         -1, {}},
        {"Shift selection grows from the caret", "abcde", 1, {code(R, S), code(R, S)}, {1, 1}, "abcde", 3, 1, {}},
        {"a move without Shift drops the selection", "abcde", 1, {code(R, S), code(R)}, {1, 1}, "abcde", 3, -1, {}},
        {"Back at 0 changes nothing but is handled", "abc", 0, {code(kKeyBack)}, {1}, "abc", 0, -1, {}},
        {"Back deletes before the caret", "abc", 2, {code(kKeyBack)}, {1}, "ac", 1, -1, {}},
        {"Delete deletes at the caret", "abc", 1, {code(kKeyDelete)}, {1}, "ac", 1, -1, {}},
        {"Delete at the end changes nothing", "abc", 3, {code(kKeyDelete)}, {1}, "abc", 3, -1, {}},
        {"Back deletes a selection", "abcde", 1, {code(R, S), code(R, S), code(kKeyBack)}, {1, 1, 1}, "ade", 1, -1,
         {}},
        {"Escape restores the text, once", "abc", 3, {chr('d'), code(kKeyEscape)}, {1, 1}, "abc", -1, -1,
         {"cancelled abc"}},
        {"Return commits the edited text", "abc", 3, {chr('d'), code(kKeyReturn)}, {1, 1}, "abcd", -1, -1,
         {"entered abcd"}},
        {"Ctrl+A is neither inserted nor handled", "abc", 3, {chr(1, C)}, {0}, "abc", 3, -1, {}},
        {"Ctrl and Alt keep letters out", "abc", 3, {chr('q', C), chr('q', kAlt)}, {0, 0}, "abc", 3, -1, {}},
        {"typed control characters insert nothing", "abc", 3, {chr(9), chr(13), chr(27), chr(127)}, {0, 0, 0, 0},
         "abc", 3, -1, {}},
        {"space arrives with its key code and is typed", "ab", 1, {{kKeySpace, ' ', 0}}, {1}, "a b", 2, -1, {}},
        {"other key codes are not handled", "ab", 1, {code(kKeyF1), code(kKeyTab)}, {0, 0}, "ab", 1, -1, {}},
        {"the command modifier counts as Ctrl", "ab cd", 5, {code(L, 128)}, {1}, "ab cd", 2, -1, {}},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Taking the focus away ends the input left over from the previous row, which may commit
        // its text. It has to come before setText, which leaves an input running, and take() then
        // drops that commit so that it does not count for this row.
        win->setFocus(other);
        field->setText(c.text);
        take();
        if (c.clickAt >= 0)
            clickAtBoundary(c.clickAt);
        else
            win->setFocus(field);
        // A row with lists of unequal length stops here, before the loop could read past the end
        // of handled.
        ASSERT_EQ(c.keys.size(), c.handled.size());
        for (std::size_t i = 0; i < c.keys.size(); ++i)
            EXPECT_EQ(press(c.keys[i]) != 0, c.handled[i] != 0) << "key " << i;
        EXPECT_EQ(field->text(), c.result);
        EXPECT_EQ(field->input()._cursor, c.cursor);
        EXPECT_EQ(field->input()._anchor, c.anchor);
        EXPECT_EQ(take(), c.events);
    }
}

TEST_F(TextEdit, ForceUpperAppliesToTypingNotToPasting) {
    field->setForceUpper(true);
    field->setText("");
    clickAtBoundary(0);
    type("ab");
    clipboardSetText("cd");
    EXPECT_NE(press(chr('v', kControl)), 0);
    EXPECT_EQ(field->text(), "ABcd");
}

TEST_F(TextEdit, ClipboardCopyCutAndPaste) {
    field->setText("hello world");
    clickAtBoundary(0);
    for (int i = 0; i < 5; ++i)
        press(code(kKeyRight, kShift));
    // A marker text: if the copy wrote nothing, the next check would find this instead of "hello".
    clipboardSetText("unchanged");
    EXPECT_NE(press(chr(3, kControl)), 0) << "Ctrl+C as its control character";
    EXPECT_EQ(clipboardGetText(), "hello");
    EXPECT_NE(press(chr('X', kControl)), 0) << "Ctrl+X, upper-case letter";
    EXPECT_EQ(field->text(), " world");
    EXPECT_EQ(field->input()._cursor, 0);
    EXPECT_EQ(field->input()._anchor, -1);
    press(code(kKeyEnd));
    // Character 22 is Ctrl+V as a control character, as 3 is Ctrl+C. The caret ends behind the
    // pasted text: 6 for " world" plus 5 for "hello" is 11.
    EXPECT_NE(press(chr(22, kControl)), 0);
    EXPECT_EQ(field->text(), " worldhello");
    EXPECT_EQ(field->input()._cursor, 11);

    // Copy and cut without a selection leave the clipboard alone; an empty clipboard pastes nothing.
    clipboardSetText("");
    // The keys still count as handled although they change nothing, unlike Ctrl with a letter that
    // has no command.
    EXPECT_NE(press(chr('c', kControl)), 0);
    EXPECT_NE(press(chr('x', kControl)), 0);
    EXPECT_NE(press(chr('v', kControl)), 0);
    EXPECT_EQ(field->text(), " worldhello");
    EXPECT_EQ(clipboardGetText(), "");
    // Cutting and pasting are edits in progress; nothing is reported until a commit.
    EXPECT_EQ(take(), Log{});
}

TEST_F(TextEdit, PastedLineBreaksAndTabsBecomeSpacesAndTheMaximumLengthCutsPastes) {
    field->setText("ab");
    clickAtBoundary(1);
    clipboardSetText("1\r\n2\t3");
    press(chr('v', kControl));
    // CR, LF and tab each become one space, so the paste stays 6 characters long and the caret
    // moves from 1 to 7.
    EXPECT_EQ(field->text(), "a1  2 3b");
    EXPECT_EQ(field->input()._cursor, 7);

    // The text has 8 characters, so a limit of 10 leaves room for two. The limit counts
    // characters, not bytes: the result is 10 characters in 12 bytes.
    field->setMaxLength(10);
    clipboardSetText("\xC3\xA4\xC3\xB6\xC3\xBC-and-more");
    press(chr('v', kControl));
    // The literal is split before "b" because b is a hex digit and would otherwise be read as part
    // of the escape.
    EXPECT_EQ(field->text(), "a1  2 3\xC3\xA4\xC3\xB6" "b") << "two characters fit, cut on whole sequences";
    EXPECT_EQ(field->input()._cursor, 9);
    press(chr('z'));
    EXPECT_EQ(cpUtf8Length(field->text()), 10) << "a full field takes no more typing";

    EXPECT_EQ(ZTextInput::kDefaultMaxLength, 1024);
    ZCtrlTextEdit big;
    clipboardSetText(std::string(1 << 20, 'm'));
    // The input is driven directly, since this field is in no window and cannot get focus or keys.
    // begin() has to come first, as an input that has not begun takes no text.
    ZTextInput& input = const_cast<ZTextInput&>(big.input());
    input.begin("", 0);
    EXPECT_TRUE(input.handleKey('v', kControl, ""));
    // Every pasted character is one byte, so here the byte size equals the character limit.
    EXPECT_EQ(input._workString.size(), 1024u);
}

TEST_F(TextEdit, MultiByteCharactersMoveAndDeleteWhole) {
    // "a", a two-byte, a three-byte and a four-byte sequence, "b".
    const std::string text = "a\xC3\xA4\xE2\x82\xAC\xF0\x9F\x8E\xB5" "b";
    field->setText(text);
    // Five characters in 11 bytes give six edges; counting bytes would give twelve.
    ASSERT_EQ(field->charX().size(), 6u);
    // From the end, Left goes to 4 and Back removes the four-byte character, leaving the caret at
    // 3. Home and Right then go to 1, where Delete removes the two-byte one.
    clickAtBoundary(5);
    press(code(kKeyLeft));
    press(code(kKeyBack));
    EXPECT_EQ(field->text(), "a\xC3\xA4\xE2\x82\xAC" "b");
    EXPECT_EQ(field->input()._cursor, 3);
    press(code(kKeyHome));
    press(code(kKeyRight));
    press(code(kKeyDelete));
    EXPECT_EQ(field->text(), "a\xE2\x82\xAC" "b");
    press(chr(0x00E9)); // typed BMP character stored as UTF-8
    EXPECT_EQ(field->text(), "a\xC3\xA9\xE2\x82\xAC" "b");
    EXPECT_EQ(field->input()._cursor, 2);
    // 0xD800 fits the 16-bit character half of a key but is only half of a surrogate pair, so it
    // has no UTF-8 form.
    EXPECT_EQ(press(chr(0xD800)), 0) << "a lone surrogate is no character";
}

TEST_F(TextEdit, DraggingSelectsFromThePressedEdgeAndTheAnchorStaysOnTheText) {
    field->setText("abcd");
    const int wx = kFieldX + field->charX()[1];
    win->onLButtonDown(mouse(kButtonLeft, wx, kFieldY + 10));
    win->onMouseMove(mouse(kButtonLeft, kFieldX + field->charX()[3], kFieldY + 10));
    // Dragging moves the anchor and leaves the cursor at the pressed edge. Selecting with Shift
    // works the other way round: there the cursor moves and the anchor stays. Code that needs the
    // selected range must accept either order.
    EXPECT_EQ(field->input()._cursor, 1);
    EXPECT_EQ(field->input()._anchor, 3);
    ASSERT_NE(selection(field), nullptr);
    EXPECT_TRUE(selection(field)->isVisible());
    EXPECT_EQ(selection(field)->x(), field->charX()[1]);
    EXPECT_EQ(selection(field)->width(), field->charX()[3] - field->charX()[1]);
    win->onMouseMove(mouse(kButtonLeft, kFieldX + 58, kFieldY + 10));
    EXPECT_EQ(field->input()._anchor, 4) << "past the text: clamped to its end";
    win->onLButtonUp(mouse(0, kFieldX + 58, kFieldY + 10));
    // Delete removes the whole range from 1 to 4, although the cursor is its left end.
    press(code(kKeyDelete));
    EXPECT_EQ(field->text(), "a");
    EXPECT_FALSE(selection(field)->isVisible());
}

TEST_F(TextEdit, FocusLossCommitsOnlyAChangedText) {
    field->setText("abc");
    clickAtBoundary(1);
    // The click moves the focus to the other field, which ends the input in this one.
    click(other, 5);
    EXPECT_EQ(take(), Log{}) << "in and out without an edit: nothing entered";
    clickAtBoundary(1);
    press(chr('x'));
    EXPECT_EQ(take(), Log{}) << "edits in progress are not reported";
    click(other, 5);
    EXPECT_EQ(take(), Log{"entered axbc"});
    EXPECT_EQ(field->input()._cursor, -1);
    EXPECT_FALSE(caret(field)->isVisible());
    EXPECT_FALSE(selection(field)->isVisible());

    // The earlier focus loss ended the input, so a new click is needed before typing. Return then
    // ends this one, and the following focus loss finds nothing left to commit.
    clickAtBoundary(0);
    press(chr('y'));
    press(code(kKeyReturn));
    click(other, 5);
    EXPECT_EQ(take(), Log{"entered yaxbc"}) << "Return commits once; the focus loss after it adds nothing";
}

TEST_F(TextEdit, ANonEditableFieldIgnoresClicksAndKeys) {
    field->setEditable(false);
    field->setText("abc");
    clickAtBoundary(1);
    EXPECT_EQ(field->input()._cursor, -1);
    // In an editable field End would begin an input by itself, so this shows that the keys are
    // refused too, not just the click.
    EXPECT_EQ(press(code(kKeyEnd)), 0);
    EXPECT_EQ(caret(field), nullptr) << "no caret was ever needed";
    click(other, 5);
    EXPECT_EQ(field->text(), "abc");
    EXPECT_EQ(take(), Log{});
}

TEST_F(TextEdit, TheCaretBlinksEvery500MsWhileFocusedAndStopsWhenTheInputEnds) {
    field->setText("abc");
    clickAtBoundary(2);
    ZGraphicBase* c = caret(field);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->width(), 2);
    EXPECT_TRUE(c->isVisible());
    EXPECT_EQ(c->x(), field->charX()[2]);
    EXPECT_EQ(c->height(), field->height()) << "spans the field";
    EXPECT_TRUE(field->blinkTimer().isRunning());
    std::vector<bool> seen;
    for (int i = 0; i < 4; ++i) {
        // The clock has to move before the timers are fired; fireDueTimers alone would find
        // nothing due.
        gNow += 500;
        CPOSTimer::fireDueTimers();
        seen.push_back(c->isVisible());
    }
    // The first tick leaves the caret visible and the second hides it, so after a click it stays
    // on for a full second before the steady 500 ms rhythm starts.
    EXPECT_EQ(seen, (std::vector<bool>{true, false, true, false}));
    press(code(kKeyReturn));
    // The graphic is hidden, not removed, so c can still be used after the input has ended.
    EXPECT_FALSE(c->isVisible());
    EXPECT_FALSE(field->blinkTimer().isRunning());
    take();
}

TEST_F(TextEdit, DefaultCaretAndSelectionGraphics) {
    // A colour other than the black fallback checked at the end, so a caret that ignored the
    // text's fill would be noticed.
    textOf(field)->setFillStyle(ZFSColor(0xFF112233u));
    field->setText("ab");
    clickAtBoundary(0);
    auto* c = caret(field);
    auto* s = selection(field);
    ASSERT_NE(c, nullptr);
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(c->className(), "ZGraphicResizeBump");
    EXPECT_EQ(c->image(), "#Cursor");
    auto* fill = dynamic_cast<ZFSColor*>(c->fillStyle());
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->colour(), 0xFF112233u);
    ASSERT_NE(dynamic_cast<ZBMHardLight*>(c->blitMode()), nullptr);
    EXPECT_EQ(c->blitMode()->intensity(), 128);
    auto* selFill = dynamic_cast<ZFSColor*>(s->fillStyle());
    ASSERT_NE(selFill, nullptr);
    EXPECT_EQ(selFill->colour(), 0xFF404040u);
    EXPECT_EQ(s->blitMode()->intensity(), 190);
    // The selection graphic exists from the first click on, but stays hidden while nothing is
    // selected.
    EXPECT_FALSE(s->isVisible());
    EXPECT_EQ(s->height(), field->height());

    // Without a fill colour on the text the caret is opaque black.
    other->setText("x");
    click(other, 1);
    auto* fill2 = dynamic_cast<ZFSColor*>(caret(other)->fillStyle());
    ASSERT_NE(fill2, nullptr);
    EXPECT_EQ(fill2->colour(), 0xFF000000u);
}

TEST_F(TextEdit, AWideTextScrollsToKeepTheCaretInsideAndComesBackWhenItFits) {
    field->setText("a rather long text for this field");
    // Without a text wider than the field nothing would scroll and the checks below would say
    // nothing.
    ASSERT_GT(field->charX().back(), field->width());
    clickAtBoundary(0);
    press(code(kKeyEnd));
    // In a field 60 wide the last edge lands at 58, so the caret, 2 pixels wide, just fits before
    // the edge.
    EXPECT_EQ(field->charX().back(), field->width() - 2) << "caret 2 pixels inside the right edge";
    EXPECT_EQ(caret(field)->x(), field->width() - 2);
    press(code(kKeyHome));
    EXPECT_EQ(textOf(field)->x(), 2) << "scrolled back just far enough for the caret";
    press(code(kKeyRight));
    EXPECT_EQ(textOf(field)->x(), 3) << "the caret fits: the layout alignment is back";
    EXPECT_EQ(field->charX().front(), 3);
    take();
}

TEST_F(TextEdit, SetTextNeitherEmitsNorEndsTheInput) {
    field->setText("abc");
    clickAtBoundary(1);
    field->setText("xyz");
    // The caret keeps its index when the text is replaced under it; the new text here has the same
    // length, so 1 is still a valid place.
    EXPECT_EQ(field->input()._cursor, 1);
    EXPECT_EQ(textOf(field)->text(), "xyz");
    EXPECT_EQ(take(), Log{});
}

TEST_F(TextEdit, ACopyHasItsOwnHandlersAndNoOutsideConnections) {
    field->setText("abc");
    clickAtBoundary(3);
    // The copy is given up through release(), like the window, so the unique_ptr needs its own
    // deleter.
    std::unique_ptr<ZCtrlTextEdit, void (*)(ZCtrlTextEdit*)> copy(static_cast<ZCtrlTextEdit*>(field->clone()),
                                                                [](ZCtrlTextEdit* p) { p->release(); });
    EXPECT_EQ(copy->text(), "abc");
    EXPECT_EQ(copy->input()._cursor, 3);
    EXPECT_EQ(copy->charX(), field->charX());
    EXPECT_EQ(copy->textEntered.connectionCount(), 0);
    // The copy's inner signals must lead to the copy. A connection taken over from the original
    // would make typing in one field update the other.
    EXPECT_EQ(copy->input().changed.connectionCount(), 1);
    EXPECT_TRUE(copy->input().changed.isConnected(copy.get()));
    EXPECT_EQ(copy->blinkTimer().signal().connectionCount(), 1);
    // The original is in the middle of an input and its caret blinks; the copy takes over the
    // caret index but not the running timer.
    EXPECT_FALSE(copy->blinkTimer().isRunning());
    CPKeyEvent e;
    e.key = 'q';
    ZKeyEvent k(e);
    // The key goes straight to the copy, because the window would send it to the original, which
    // has the focus.
    EXPECT_EQ(copy->keyDown(k), 1);
    EXPECT_EQ(copy->text(), "abcq");
    EXPECT_EQ(field->text(), "abc");
    take();
}

class StringSink : public XML::OutputSink {
public:
    // Appends exactly length bytes, so data needs no terminating zero.
    void write(const char* data, int length) override { text.append(data, static_cast<std::size_t>(length)); }
    std::string text;
};

// Uses no fixture, window or text graphic, so it also runs where the font is not installed.
TEST(ZCtrlTextEditLayout, ReadsAndWritesItsAttributes) {
    const struct {
        const char* document;
        bool editable;
        bool upper;
        std::string text;
        // A fragment to be found in the output, not the whole of it. Editable and ForceUpper are
        // left out at their defaults, while Text is written even when empty. In the second row
        // backslash-t is read as a tab and a double backslash as one, and writing turns both back;
        // "true" comes back as "True".
        const char* written;
    } cases[] = {
        {"<ZCtrlTextEdit/>", true, false, "", " Text=\"\""},
        {"<ZCtrlTextEdit Editable=\"False\" ForceUpper=\"true\" Text=\"a\\tb\\\\ &amp;\"/>", false, true, "a\tb\\ &",
         " Editable=\"False\" ForceUpper=\"True\" Text=\"a\\tb\\\\ &amp;\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.document);
        ZCtrlTextEdit field;
        ASSERT_TRUE(loadLayout(field, c.document));
        EXPECT_EQ(field.editable(), c.editable);
        EXPECT_EQ(field.forceUpper(), c.upper);
        EXPECT_EQ(field.text(), c.text);
        EXPECT_TRUE(field.shouldWrite());
        StringSink sink;
        ZLayoutWriter writer(&sink, std::string());
        field.writeObject(writer);
        EXPECT_NE(sink.text.find(c.written), std::string::npos) << sink.text;
        // Loading the written form into a fresh field has to give the same values, which catches
        // an escape that is written one way and read another.
        ZCtrlTextEdit again;
        ASSERT_TRUE(loadLayout(again, sink.text));
        EXPECT_EQ(again.text(), c.text);
        EXPECT_EQ(again.editable(), c.editable);
        EXPECT_EQ(again.forceUpper(), c.upper);
    }
}

} // namespace
