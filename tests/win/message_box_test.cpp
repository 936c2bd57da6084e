// The message box driven like a user would: each box runs modally on a thread
// of its own (as on the UI, notification and navigator threads), and the test
// thread finds it, reads its controls back and answers it with key messages
// through the dialog's own loop or with button clicks.
#include "ui/dialogs/message_box.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/user_interface_win32.h"
#include "resource.h"
#include "ui/app_state.h"
#include "util/version.h"
#include "win_driver.h"

namespace {

// The input of one box. A test fills it on any thread and runBox copies it into the boxRequest of
// the thread that shows the box.
struct Request {
    int mode = 0;
    const char* lines[4] = {};
    int autoClose = 0;
    // Goes into boxRequest.result before the box opens. The navigator takes its target window from
    // there, as a handle cast to an integer; the confirm tests put a stale number in it.
    intptr_t resultIn = 0;
};

// What a box left behind in its thread's request variables.
struct Outcome {
    // The starting values differ from the null lines and the zero autoClose of a cleared request,
    // so expectCleared fails when collect never ran.
    intptr_t returned = -1;
    intptr_t result = -1;
    int mode = -1;
    const char* lines[4] = {"unset", "unset", "unset", "unset"};
    int autoClose = -1;
};

// Must run on the thread that showed the box, because boxRequest holds that thread's own values.
// The line pointers are copied, not the texts.
Outcome collect(intptr_t returned) {
    Outcome out;
    out.returned = returned;
    out.result = boxRequest.result;
    out.mode = boxRequest.mode;
    out.lines[0] = boxRequest.line1;
    out.lines[1] = boxRequest.line2;
    out.lines[2] = boxRequest.line3;
    out.lines[3] = boxRequest.line4;
    out.autoClose = boxRequest.autoClose;
    return out;
}

// Sets every request field, so nothing from an earlier box on the same thread gets through. It
// blocks until the box has ended, hence the BoxThread around it in the tests.
Outcome runBox(const Request& r) {
    boxRequest.mode = r.mode;
    boxRequest.line1 = r.lines[0];
    boxRequest.line2 = r.lines[1];
    boxRequest.line3 = r.lines[2];
    boxRequest.line4 = r.lines[3];
    boxRequest.autoClose = r.autoClose;
    boxRequest.result = r.resultIn;
    // The box runs while the argument is evaluated, so collect sees the request as the finished
    // box left it.
    return collect(showMessageBox(nullptr));
}

// Travels through the LPARAM of EnumThreadWindows: skip goes in, found comes out and stays null
// when nothing matches.
struct FindBox {
    HWND skip;
    HWND found;
};

// Takes the first visible dialog other than skip. The visibility check leaves out a dialog that
// has been created but not shown yet.
BOOL CALLBACK findBoxProc(HWND hwnd, LPARAM lParam) {
    auto* find = reinterpret_cast<FindBox*>(lParam);
    char cls[32] = {};
    GetClassNameA(hwnd, cls, sizeof cls);
    // "#32770" is the window class Windows gives to dialogs.
    if (hwnd != find->skip && std::strcmp(cls, "#32770") == 0 && IsWindowVisible(hwnd)) {
        find->found = hwnd;
        // FALSE ends the enumeration, so a later window cannot replace the match.
        return FALSE;
    }
    return TRUE;
}

// A thread that shows one or more boxes; the test thread drives them.
class BoxThread {
  public:
    // The body is copied into the thread, but what it captures by reference is not. Declare the
    // outcome, buffers and targets before the BoxThread: the destructor then joins the thread
    // while they still exist.
    explicit BoxThread(std::function<void()> body) {
        thread_ = std::thread([this, body] {
            id_ = GetCurrentThreadId();
            body();
            finished_ = true;
        });
        // findBox and focus look windows up by thread id, so the object is not usable until the
        // thread has stored its own. No thread has the id 0.
        waitFor([this] { return id_ != 0; });
    }

    // Joining a thread that still sits in a modal box would never return, so the boxes are ended
    // first.
    ~BoxThread() {
        // A failed check may leave a box open: close whatever is still showing.
        waitFor([this] {
            // Checked on each poll before looking for a box. A body that shows several boxes gets
            // them closed one after another until it has run to its end.
            if (finished_) return true;
            if (HWND box = findBox(nullptr)) {
                // Tells the dialog directly that button 1 was clicked, whatever has the focus.
                // "Continue" ends a box in each of the modes.
                PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDC_BOX_BUTTON1, BN_CLICKED), 0);
            }
            return false;
        });
        thread_.join();
    }

    // The next visible box of this thread other than previous.
    HWND waitForBox(HWND previous = nullptr) {
        // Gives null when the body ends without showing another box, since finished_ stops the
        // wait as well. Pass the box just answered as previous, or it may be found again while it
        // is closing.
        HWND box = nullptr;
        waitFor([&] { return (box = findBox(previous)) != nullptr || finished_; });
        return box;
    }

    // finished_ is set after the body returns, and it is atomic. Once this gives true, the test
    // thread can read the plain outcome variables the body wrote.
    bool waitFinished() {
        return waitFor([this] { return finished_.load(); });
    }

    DWORD id() const { return id_; }

    // The control that has the keyboard focus in this thread.
    HWND focus() const {
        // GetFocus would report the calling thread's focus, so the box's thread has to be asked by
        // its id. The call fails unless cbSize is set.
        GUITHREADINFO info = {};
        info.cbSize = sizeof info;
        return GetGUIThreadInfo(id_, &info) ? info.hwndFocus : nullptr;
    }

    // A key as the user types it: it goes to the focused control and through
    // the dialog's IsDialogMessage handling.
    void key(HWND box, WPARAM vk) const {
        HWND target = focus();
        if (!target) target = box;
        // Posted, not sent: a sent message goes straight to the window procedure and would miss
        // the dialog's loop, where Enter and Escape are turned into button commands.
        PostMessageA(target, WM_KEYDOWN, vk, 1);
        // The low word is a repeat count of 1; the two top bits say that the key was down before
        // and is now released.
        PostMessageA(target, WM_KEYUP, vk, 0xC0000001);
    }

    // Posts characters without key presses, which is enough for an edit control. The target is
    // looked up once, so the focus has to be in place before the call; wait for it with
    // waitForFocus.
    void type(HWND box, const char* text) const {
        HWND target = focus();
        if (!target) target = box;
        for (const char* p = text; *p; ++p) PostMessageA(target, WM_CHAR, *p, 1);
    }

  private:
    // EnumThreadWindows calls back before it returns, so the search state can live on the stack.
    HWND findBox(HWND previous) const {
        FindBox find = {previous, nullptr};
        EnumThreadWindows(id_, findBoxProc, reinterpret_cast<LPARAM>(&find));
        return find.found;
    }

    // Both flags are written by the box's thread and polled by the test thread, hence atomic.
    std::atomic<DWORD> id_{0};
    std::atomic<bool> finished_{false};
    std::thread thread_;
};

// IsWindowVisible also looks at the parents, so a control counts as visible only while its box is
// shown.
bool itemVisible(HWND box, int id) { return IsWindowVisible(GetDlgItem(box, id)) != FALSE; }

// Posting returns at once, and the box handles the click in its own loop. The test then waits for
// the effect.
void click(HWND box, int id) { PostMessageA(GetDlgItem(box, id), BM_CLICK, 0, 0); }

// The box moves its focus on its own thread some time after it appears. A key posted earlier could
// reach another control.
bool waitForFocus(const BoxThread& t, HWND control) {
    return waitFor([&] { return t.focus() == control; });
}

// A finished box must leave its thread's request as a plain message with no lines and no timeout.
// The result is not checked here because it carries the answer.
void expectCleared(const Outcome& out) {
    EXPECT_EQ(out.mode, BoxMessage);
    for (const char* line : out.lines) EXPECT_EQ(line, nullptr);
    EXPECT_EQ(out.autoClose, 0);
}

// Counts the navigator's requests, as the alarm editor would receive them.
struct NavigatorTarget {
    HWND hwnd = nullptr;
    int next = 0;
    int previous = 0;

    // Runs on the thread that created the window, which is the test thread, so plain counters do.
    // They move only while that thread handles its messages, as it has to during waitFor.
    static LRESULT CALLBACK proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        // Null for the messages that arrive during CreateWindowA, before the constructor has
        // stored the pointer.
        auto* self = reinterpret_cast<NavigatorTarget*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
        if (self && msg == kSearchNext) ++self->next;
        if (self && msg == kSearchPrevious) ++self->previous;
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }

    NavigatorTarget() {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = proc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "TockwiseTestNavigatorTarget";
        RegisterClassA(&wc);  // fails harmlessly when already registered
        // A message-only window: it is never shown and exists just to receive the navigator's
        // requests.
        hwnd = CreateWindowA(wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                             wc.hInstance, nullptr);
        // The window keeps this address, so the object must not be copied or moved, and it must
        // outlive the box that uses it.
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    // Windows lets only the creating thread destroy a window, so the target has to end on the
    // thread that made it.
    ~NavigatorTarget() { DestroyWindow(hwnd); }
};

// One row for each mode. A caption or shown line is compared only where its visibility flag is
// true, so the entries of hidden controls may be null or empty.
struct ModeCase {
    const char* name;
    int mode;
    const char* lines[4];
    // Expected visibility of buttons 1, 2, 3, lines 1 to 4 and the input line.
    bool button[3];
    bool line[4];
    bool input;
    const char* captions[3];  // of the visible buttons
    const char* shownLines[4];
};

class MessageBoxModes : public testing::TestWithParam<ModeCase> {};

// Opens the box of one mode, checks its frame, buttons and lines against the row, then ends it
// with "Continue", which gives 1 in each mode.
TEST_P(MessageBoxModes, ShowTheirButtonsAndLines) {
    const ModeCase& c = GetParam();
    char input[300] = "12";
    Request r;
    r.mode = c.mode;
    for (int i = 0; i < 4; ++i) r.lines[i] = c.lines[i];
    if (c.mode == BoxInput) r.lines[2] = input;
    NavigatorTarget target;
    if (c.mode == BoxNavigator) r.resultIn = reinterpret_cast<intptr_t>(target.hwnd);

    Outcome out;
    BoxThread t([&] { out = runBox(r); });
    HWND box = t.waitForBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(messageBoxes.open.load(), 1);

    char caption[64] = {};
    GetWindowTextA(box, caption, sizeof caption);
    EXPECT_STREQ(caption, TOCKWISE_TITLE);
    const LONG style = GetWindowLongA(box, GWL_STYLE);
    EXPECT_TRUE(style & WS_CAPTION);
    EXPECT_FALSE(style & WS_SYSMENU) << "no close box";
    EXPECT_TRUE(GetWindowLongA(box, GWL_EXSTYLE) & WS_EX_TOPMOST);

    RECT client;
    GetClientRect(box, &client);
    std::vector<RECT> shown;
    for (int i = 0; i < 3; ++i) {
        // Counts on the button ids being consecutive, as the loop over the lines does for theirs.
        const int id = IDC_BOX_BUTTON1 + i;
        EXPECT_EQ(itemVisible(box, id), c.button[i]) << "button " << id;
        if (!c.button[i]) continue;
        EXPECT_EQ(itemText(box, id), c.captions[i]) << "button " << id;
        // Visible buttons sit inside the box, on one row, without overlapping.
        RECT rc;
        GetWindowRect(GetDlgItem(box, id), &rc);
        // Converts from screen to client coordinates, treating the rectangle as its two corner
        // points, so that it can be compared with the client area.
        MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&rc), 2);
        EXPECT_GE(rc.left, client.left);
        EXPECT_LE(rc.right, client.right);
        EXPECT_LE(rc.bottom, client.bottom);
        for (const RECT& other : shown) {
            EXPECT_EQ(rc.top, other.top);
            // The right edge of a RECT is exclusive, so buttons that just touch do not overlap.
            EXPECT_TRUE(rc.right <= other.left || rc.left >= other.right) << "button " << id;
        }
        shown.push_back(rc);
    }
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(itemVisible(box, IDC_BOX_LINE1 + i), c.line[i]) << "line " << i + 1;
        if (c.line[i]) {
            EXPECT_EQ(itemText(box, IDC_BOX_LINE1 + i), c.shownLines[i]);
        }
    }
    EXPECT_EQ(itemVisible(box, IDC_BOX_INPUT), c.input);
    if (c.input) {
        EXPECT_EQ(itemText(box, IDC_BOX_INPUT), "12");
    }

    click(box, IDC_BOX_BUTTON1);
    ASSERT_TRUE(t.waitFinished());
    EXPECT_EQ(out.returned, 1);
    EXPECT_EQ(out.result, 1);
    expectCleared(out);
    EXPECT_EQ(messageBoxes.open.load(), 0);
    // "Continue" ends the navigator without sending its target a step.
    EXPECT_EQ(target.next + target.previous, 0);
}

INSTANTIATE_TEST_SUITE_P(
    All, MessageBoxModes,
    testing::Values(ModeCase{"Message",
                             BoxMessage,
                             {"one", "two", "three", "four"},
                             {true, false, false},
                             {true, true, true, true},
                             false,
                             {"Continue", nullptr, nullptr},
                             {"one", "two", "three", "four"}},
                    ModeCase{
                        "Confirm",
                        BoxConfirm,
                        {"Shutdown", nullptr, "Are you sure that you want to do this?", nullptr},
                        {true, true, false},
                        {true, true, true, true},
                        false,
                        {"Continue", "Cancel", nullptr},
                        {"Shutdown", "", "Are you sure that you want to do this?", ""}},
                    ModeCase{"Input",
                             BoxInput,
                             {"Goto", "second", nullptr, "hidden"},
                             {true, false, false},
                             {true, true, false, false},
                             true,
                             {"Continue", nullptr, nullptr},
                             {"Goto", "second", "", ""}},
                    ModeCase{"Navigator",
                             BoxNavigator,
                             {"ignored", "needle", nullptr, "status"},
                             {true, true, true},
                             {true, true, true, true},
                             false,
                             {"Continue", "Next", "Previous"},
                             {"Search for...", "needle", "", "status"}}),
    [](const testing::TestParamInfo<ModeCase>& info) { return info.param.name; });

// The result is expected twice: as the return value and in the request's result field.
struct AnswerCase {
    const char* name;
    bool useKey;  // a key through the dialog loop, or a click on a button
    WPARAM what;  // virtual key or button id
    intptr_t result;
};

class ConfirmAnswers : public testing::TestWithParam<AnswerCase> {};

// Keys and buttons must agree: Enter and "Continue" give 1, Escape and "Cancel" give 2. The wait
// for the focus comes first, since Enter acts through the focused button.
TEST_P(ConfirmAnswers, GiveTheirResult) {
    const AnswerCase& c = GetParam();
    Request r;
    r.mode = BoxConfirm;
    r.lines[1] = "Confirm?";
    r.resultIn = 77;  // a stale result must not survive
    Outcome out;
    BoxThread t([&] { out = runBox(r); });
    HWND box = t.waitForBox();
    ASSERT_NE(box, nullptr);
    // The focus moves to "Continue" shortly after the box appears.
    ASSERT_TRUE(waitForFocus(t, GetDlgItem(box, IDC_BOX_BUTTON1)));
    if (c.useKey) {
        t.key(box, c.what);
    } else {
        click(box, static_cast<int>(c.what));
    }
    ASSERT_TRUE(t.waitFinished());
    EXPECT_EQ(out.result, c.result);
    EXPECT_EQ(out.returned, c.result);
    expectCleared(out);
}

INSTANTIATE_TEST_SUITE_P(All, ConfirmAnswers,
                         testing::Values(AnswerCase{"Enter", true, VK_RETURN, 1},
                                         AnswerCase{"Escape", true, VK_ESCAPE, 2},
                                         AnswerCase{"Continue", false, IDC_BOX_BUTTON1, 1},
                                         AnswerCase{"Cancel", false, IDC_BOX_BUTTON2, 2}),
                         [](const testing::TestParamInfo<AnswerCase>& info) {
                             return info.param.name;
                         });

// Input mode keeps the focus in its edit control, and the caller's buffer gets the new text when
// the box is confirmed.
TEST(MessageBoxInput, StartsInTheInputLineAndReturnsTheEditedText) {
    char buffer[300] = "12";
    Request r;
    r.mode = BoxInput;
    r.lines[0] = "Goto";
    r.lines[2] = buffer;
    Outcome out;
    BoxThread t([&] { out = runBox(r); });
    HWND box = t.waitForBox();
    ASSERT_NE(box, nullptr);
    HWND input = GetDlgItem(box, IDC_BOX_INPUT);
    ASSERT_TRUE(waitForFocus(t, input));
    Sleep(300);  // past the moment other modes move the focus to "Continue"
    EXPECT_EQ(t.focus(), input);
    EXPECT_EQ(itemText(box, IDC_BOX_INPUT), "12");

    // The initial text is selected, so typing replaces it.
    t.type(box, "42");
    // Waiting for the control to show "42" makes the next check meaningful: the edit is done, yet
    // the buffer must still hold "12".
    ASSERT_TRUE(waitFor([&] { return itemText(box, IDC_BOX_INPUT) == "42"; }));
    EXPECT_STREQ(buffer, "12") << "the buffer is written only when the box ends";
    t.key(box, VK_RETURN);
    ASSERT_TRUE(t.waitFinished());
    EXPECT_EQ(out.result, 1);
    EXPECT_STREQ(buffer, "42");
    expectCleared(out);
}

// The 290 characters given and the 20 typed would make 310. The box stops at 299 plus the
// terminator, which fills the 300 bytes exactly, so 9 of the typed characters fit.
TEST(MessageBoxInput, LongInputStaysInsideTheCallersBuffer) {
    // 300 bytes for the caller, then a guard the box must not touch.
    char memory[320];
    std::memset(memory, '#', sizeof memory);
    std::memset(memory, 'a', 290);
    memory[290] = 0;
    Request r;
    r.mode = BoxInput;
    r.lines[2] = memory;
    Outcome out;
    BoxThread t([&] { out = runBox(r); });
    HWND box = t.waitForBox();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(waitForFocus(t, GetDlgItem(box, IDC_BOX_INPUT)));
    // The initial text starts out selected. Without this key the typed characters would replace it
    // instead of being added at its end.
    t.key(box, VK_END);
    t.type(box, "bbbbbbbbbbbbbbbbbbbb");
    ASSERT_TRUE(waitFor([&] { return itemText(box, IDC_BOX_INPUT).size() >= 299; }));
    click(box, IDC_BOX_BUTTON1);
    ASSERT_TRUE(t.waitFinished());
    EXPECT_EQ(std::strlen(memory), 299u);
    EXPECT_EQ(std::string(memory + 290), "bbbbbbbbb");
    // Bytes 300 to 319 are the guard and must still hold their fill.
    for (size_t i = 300; i < sizeof memory; ++i) EXPECT_EQ(memory[i], '#') << i;
}

// No key or click is sent, so the box can only end through its timeout. The result 0 differs from
// both answers, 1 and 2.
TEST(MessageBoxAutoClose, ClosesByItselfWithResultZero) {
    Request r;
    r.mode = BoxConfirm;
    r.lines[0] = "Shutdown";
    r.lines[2] = "Are you sure that you want to do this?";
    r.autoClose = 1;
    Outcome out;
    BoxThread t([&] { out = runBox(r); });
    ASSERT_NE(t.waitForBox(), nullptr);
    ASSERT_TRUE(t.waitFinished());
    EXPECT_EQ(out.returned, 0);
    EXPECT_EQ(out.result, 0);
    expectCleared(out);
    EXPECT_EQ(messageBoxes.open.load(), 0);
}

// DialogBoxParamA gives 0, the timed-out result, when the owner is no longer
// a window; a box that never appeared must not count as a timed-out "Warn"
// shutdown question, which goes ahead.
TEST(MessageBoxAutoClose, ABoxThatCouldNotBeShownIsDeclinedNotTimedOut) {
    // Made only to be destroyed, which leaves a handle that no longer names a window.
    HWND gone = CreateWindowA("STATIC", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(gone, nullptr);
    DestroyWindow(gone);
    // Filled in directly because runBox always passes a null owner. No BoxThread is needed, as no
    // box is expected to open and block the test thread.
    boxRequest.mode = BoxConfirm;
    boxRequest.line1 = "Shutdown";
    boxRequest.autoClose = 10;
    Outcome out = collect(showMessageBox(gone));
    // The same answer as "Cancel", so a caller that acts on 0 or 1 does not go ahead.
    EXPECT_EQ(out.returned, 2);
    EXPECT_EQ(out.result, 2);
    expectCleared(out);
    EXPECT_EQ(messageBoxes.open.load(), 0);
}

TEST(MessageBoxNavigator, StepsTheTargetAndOnlyContinueCloses) {
    NavigatorTarget target;
    Request r;
    r.mode = BoxNavigator;
    r.lines[1] = "needle";
    r.resultIn = reinterpret_cast<intptr_t>(target.hwnd);
    Outcome out;
    BoxThread t([&] { out = runBox(r); });
    HWND box = t.waitForBox();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(waitForFocus(t, GetDlgItem(box, IDC_BOX_BUTTON1)));

    struct Step {
        bool useKey;
        WPARAM what;
        const char* status;
        // Running totals since the box opened, not the change made by the step: 1 and 0, then 1
        // and 1, then 2 and 1.
        int next, previous;
    };
    const Step steps[] = {
        {false, IDC_BOX_BUTTON2, "Match 2 of 3", 1, 0},
        {false, IDC_BOX_BUTTON3, "Match 1 of 3", 1, 1},
        {true, VK_ESCAPE, "Match 2 of 3 (Escape)", 2, 1},  // Escape acts as "Next"
    };
    for (const Step& s : steps) {
        std::strcpy(messageBoxes.searchStatus, s.status);
        if (s.useKey) {
            t.key(box, s.what);
        } else {
            click(box, static_cast<int>(s.what));
        }
        // The count and the text change on different threads, so the wait covers both together.
        ASSERT_TRUE(waitFor([&] {
            return target.next == s.next && target.previous == s.previous &&
                   itemText(box, IDC_BOX_LINE4) == s.status;
        })) << s.status
            << ": next " << target.next << " previous " << target.previous;
        EXPECT_TRUE(IsWindow(box)) << "a step keeps the navigator open";
        EXPECT_EQ(itemText(box, IDC_BOX_LINE1), "Search for...");
    }

    click(box, IDC_BOX_BUTTON1);
    ASSERT_TRUE(t.waitFinished());
    EXPECT_EQ(out.result, 1);
    expectCleared(out);
    EXPECT_EQ(target.next, 2);
    EXPECT_EQ(target.previous, 1);
    // The status is shared by the whole process and would otherwise carry over into later tests.
    messageBoxes.searchStatus[0] = 0;
}

// An open navigator can be handed to another window from a different thread. Later steps go to the
// new target alone, and the call gives false before a navigator opens and after it ends.
TEST(MessageBoxNavigator, CanBeClaimedByAnotherTarget) {
    EXPECT_FALSE(retargetSearchNavigator(nullptr)) << "no navigator open";
    NavigatorTarget first, second;
    Request r;
    r.mode = BoxNavigator;
    r.resultIn = reinterpret_cast<intptr_t>(first.hwnd);
    Outcome out;
    BoxThread t([&] { out = runBox(r); });
    HWND box = t.waitForBox();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(retargetSearchNavigator(second.hwnd));
    click(box, IDC_BOX_BUTTON2);
    ASSERT_TRUE(waitFor([&] { return second.next == 1; }));
    EXPECT_EQ(first.next, 0);
    click(box, IDC_BOX_BUTTON1);
    ASSERT_TRUE(t.waitFinished());
    EXPECT_FALSE(retargetSearchNavigator(first.hwnd)) << "the navigator has ended";
}

TEST(MessageBoxSequence, ABoxWithoutModeAfterAnyBoxIsAPlainMessage) {
    NavigatorTarget target;
    char buffer[300] = "x";
    Outcome plain;
    BoxThread t([&] {
        Request navigator;
        navigator.mode = BoxNavigator;
        navigator.resultIn = reinterpret_cast<intptr_t>(target.hwnd);
        runBox(navigator);
        Request input;
        input.mode = BoxInput;
        input.lines[2] = buffer;
        runBox(input);
        Request confirm;
        confirm.mode = BoxConfirm;
        runBox(confirm);
        // Only a line set, as a careless caller would.
        boxRequest.line2 = "No Match Found";
        // runBox would set every field and hide a leftover, so the box is shown directly.
        plain = collect(showMessageBox(nullptr));
    });
    HWND box = nullptr;
    // Ends the navigator and the input with "Continue" and the confirmation with "Cancel", in the
    // order the body shows them.
    for (int closing : {IDC_BOX_BUTTON1, IDC_BOX_BUTTON1, IDC_BOX_BUTTON2}) {
        HWND next = t.waitForBox(box);
        ASSERT_NE(next, nullptr);
        click(next, closing);
        ASSERT_TRUE(waitFor([&] { return !IsWindow(next); }));
        // Remembered so that the next waitForBox skips the box that was just answered.
        box = next;
    }
    box = t.waitForBox(box);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(itemVisible(box, IDC_BOX_BUTTON1));
    EXPECT_FALSE(itemVisible(box, IDC_BOX_BUTTON2));
    EXPECT_FALSE(itemVisible(box, IDC_BOX_BUTTON3));
    EXPECT_FALSE(itemVisible(box, IDC_BOX_INPUT));
    EXPECT_EQ(itemText(box, IDC_BOX_BUTTON1), "Continue");
    const char* lines[4] = {"", "No Match Found", "", ""};
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(itemVisible(box, IDC_BOX_LINE1 + i));
        EXPECT_EQ(itemText(box, IDC_BOX_LINE1 + i), lines[i]);
    }
    t.key(box, VK_RETURN);
    ASSERT_TRUE(t.waitFinished());
    EXPECT_EQ(plain.result, 1);
    // The navigator's target must get nothing, neither from its own "Continue" nor from the boxes
    // that followed it.
    EXPECT_EQ(target.next + target.previous, 0);
}

// Two boxes are open at once, and the one opened last ends first. Each must show, return and clear
// its own request, with the test thread's request as a third that stays as it was.
TEST(MessageBoxThreads, BoxesOnTwoThreadsKeepTheirOwnRequests) {
    // The test thread's own request must not be touched by the others.
    boxRequest.line1 = "main thread";
    boxRequest.result = 5;

    char answer[300] = "start";
    Outcome outA, outB;
    BoxThread a([&] {
        Request r;
        r.mode = BoxInput;
        r.lines[0] = "Question A";
        r.lines[1] = "7 x 6 =";
        r.lines[2] = answer;
        outA = runBox(r);
    });
    // A must be showing before B starts, so that the count of open boxes is known to be 2 below.
    HWND boxA = a.waitForBox();
    ASSERT_NE(boxA, nullptr);
    BoxThread b([&] {
        Request r;
        r.mode = BoxConfirm;
        r.lines[0] = "Question B";
        r.lines[2] = "Are you sure that you want to do this?";
        outB = runBox(r);
    });
    HWND boxB = b.waitForBox();
    ASSERT_NE(boxB, nullptr);
    EXPECT_EQ(messageBoxes.open.load(), 2);

    EXPECT_EQ(itemText(boxA, IDC_BOX_LINE1), "Question A");
    EXPECT_EQ(itemText(boxA, IDC_BOX_LINE2), "7 x 6 =");
    EXPECT_EQ(itemText(boxA, IDC_BOX_INPUT), "start");
    EXPECT_FALSE(itemVisible(boxA, IDC_BOX_BUTTON2));
    EXPECT_EQ(itemText(boxB, IDC_BOX_LINE1), "Question B");
    EXPECT_EQ(itemText(boxB, IDC_BOX_LINE3), "Are you sure that you want to do this?");
    EXPECT_TRUE(itemVisible(boxB, IDC_BOX_BUTTON2));
    EXPECT_FALSE(itemVisible(boxB, IDC_BOX_INPUT));

    // B ends first and clears its request; A must still work from its own.
    ASSERT_TRUE(waitForFocus(b, GetDlgItem(boxB, IDC_BOX_BUTTON1)));
    b.key(boxB, VK_ESCAPE);
    ASSERT_TRUE(b.waitFinished());
    EXPECT_EQ(outB.result, 2);
    expectCleared(outB);
    // The count covers all threads, so it drops by one for B and reaches 0 only after A has ended.
    EXPECT_EQ(messageBoxes.open.load(), 1);
    EXPECT_NE(messageBoxes.open.load(), 0) << "still open in another thread";

    EXPECT_EQ(itemText(boxA, IDC_BOX_LINE1), "Question A");
    ASSERT_TRUE(waitForFocus(a, GetDlgItem(boxA, IDC_BOX_INPUT)));
    a.type(boxA, "42");
    ASSERT_TRUE(waitFor([&] { return itemText(boxA, IDC_BOX_INPUT) == "42"; }));
    a.key(boxA, VK_RETURN);
    ASSERT_TRUE(a.waitFinished());
    EXPECT_EQ(outA.result, 1);
    EXPECT_STREQ(answer, "42");
    expectCleared(outA);
    EXPECT_EQ(messageBoxes.open.load(), 0);

    EXPECT_STREQ(boxRequest.line1, "main thread");
    EXPECT_EQ(boxRequest.result, 5);
    // The test thread's request outlasts this test, so the marks are taken out again.
    boxRequest.line1 = nullptr;
    boxRequest.result = 0;
}

// uiAsk takes the mode and then the four lines in order, and gives back the box's result: Escape
// in a confirmation is 2.
TEST(UserInterfaceAsk, ShowsTheRequestAndReturnsTheAnswer) {
    // Needs earlier tests in the same process to have set the main window back to null; otherwise
    // the box would get an owner and the check on GW_OWNER would fail.
    ASSERT_EQ(app.mainWindow, nullptr) << "the box has no owner before the main window exists";
    int answer = -1;
    BoxThread t([&] {
        answer = uiAsk(BoxConfirm, "Overwrite existing file?", nullptr, "Confirm?", nullptr);
    });
    HWND box = t.waitForBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(GetWindow(box, GW_OWNER), nullptr);
    EXPECT_EQ(itemText(box, IDC_BOX_LINE1), "Overwrite existing file?");
    EXPECT_EQ(itemText(box, IDC_BOX_LINE3), "Confirm?");
    EXPECT_TRUE(itemVisible(box, IDC_BOX_BUTTON2));
    ASSERT_TRUE(waitForFocus(t, GetDlgItem(box, IDC_BOX_BUTTON1)));
    t.key(box, VK_ESCAPE);
    ASSERT_TRUE(t.waitFinished());
    EXPECT_EQ(answer, 2);
}

// Not part of the suite: shows a typical confirmation for a few seconds so
// scripts/message_box_screenshot.sh can photograph it. Run with
// --gtest_also_run_disabled_tests --gtest_filter=*ForScreenshot.
}  // namespace
