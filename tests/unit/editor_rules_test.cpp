// The alarm editor's control rules for every action, repeat type and "Use"
// state, its toolbar by mode, its status texts and the delete follow-on.
#include "ui/dialogs/editor_rules.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace {

// Keeps the expected rules readable as plain lists of codes, independent of the tables or switches
// in the code under test.
bool in(uint32_t a, std::initializer_list<uint32_t> set) {
    for (uint32_t x : set)
        if (x == a) return true;
    return false;
}
std::string str(const char* s) { return s ? s : "(unchanged)"; }

// Every combination against the rule table written out as lists of action codes.
TEST(EditorControls, RuleTableForEveryActionRepeatTypeAndUse) {
    for (uint32_t a = 0; a < kActionCount; ++a) {
        for (uint32_t r = 0; r < 5; ++r) {
            for (bool u : {false, true}) {
                SCOPED_TRACE("action " + std::to_string(a) + " repeat " + std::to_string(r) +
                             " use " + std::to_string(u));
                const EditorControls c = editorControls(a, r, u, false);
                // Actions outside this list have no target field, but the label and tips checked
                // below still carry the "File" texts. Action 5, for instance, expects target false
                // and the label "File".
                const bool target = in(a, {0, 1, 2, 3, 4, 7, 8, 9, 15, 16, 17});
                EXPECT_EQ(c.target, target);
                // A computer name is typed in and not picked, so 15 and 16 have the field without
                // the button that changes it.
                EXPECT_EQ(c.change, target && !in(a, {15, 16}));
                EXPECT_EQ(c.parameters, a == 3);
                const char* label = in(a, {1, 4, 7, 17}) ? "Folder"
                                    : in(a, {15, 16})    ? "Name"
                                                         : "File";
                EXPECT_EQ(str(c.targetLabel), label);
                if (in(a, {1, 4, 7, 17})) {
                    EXPECT_EQ(str(c.changeTip), "Change the folder");
                    EXPECT_EQ(str(c.targetTip),
                              "A file will be randomly selected from this folder");
                } else if (in(a, {15, 16})) {
                    EXPECT_EQ(str(c.targetTip), "Name of computer to shutdown");
                } else {
                    EXPECT_EQ(str(c.changeTip), "Change the file");
                    EXPECT_EQ(str(c.targetTip), "The selected file");
                }
                EXPECT_EQ(c.repeatSound, in(a, {0, 1, 5, 9}));
                const bool timing = !in(a, {2, 7, 8, 17});
                EXPECT_EQ(c.timing, timing);
                // The value can be edited only when the action has a timing at all and "Use" is
                // ticked. Action 2 keeps it disabled even with "Use" ticked.
                EXPECT_EQ(c.valueEnabled, timing && u);
                // One control serves two meanings with different units: minutes until an ignored
                // alarm is cancelled, or seconds of warning before an action runs. Actions without
                // timing are not checked for texts.
                if (in(a, {0, 1, 5, 6, 9})) {
                    EXPECT_EQ(str(c.timingCaption), "CutOff");
                    EXPECT_EQ(str(c.useTip), "Makes the alarm cancel if ignored");
                    EXPECT_EQ(str(c.valueTip), "Time in minutes until CutOff");
                } else if (timing) {
                    EXPECT_EQ(str(c.timingCaption), "Warn");
                    EXPECT_EQ(str(c.useTip), "Gives you a chance to cancel the alarm");
                    EXPECT_EQ(str(c.valueTip),
                              "Time in seconds of warning prior to the alarm action");
                }
                // Three groups: the CutOff actions have it regardless of "Use", the Warn actions
                // only with "Use" ticked, and actions without timing not at all. Action 3 gives
                // false unticked and true ticked.
                EXPECT_EQ(c.neuron, in(a, {0, 1, 5, 6, 9}) || (u && timing));
                EXPECT_EQ(c.days, r == 4);
                // Repeat types 2 and 3 share the interval field, but only 3 also disables the
                // pickers.
                EXPECT_EQ(c.interval, r == 2 || r == 3);
                EXPECT_EQ(c.pickersEnabled, r != 3);
                EXPECT_FALSE(editorControls(a, r, u, true).pickersEnabled) << "template";
            }
        }
    }
}

TEST(EditorControls, ExamplesAsTheUserSeesThem) {
    const EditorControls remote =
        editorControls(ActionRemoteShutdown, RepeatJustOnce, false, false);
    EXPECT_TRUE(remote.target);
    EXPECT_STREQ(remote.targetLabel, "Name");
    EXPECT_FALSE(remote.change);
    EXPECT_STREQ(remote.timingCaption, "Warn");
    EXPECT_FALSE(remote.repeatSound);

    const EditorControls wallpaper = editorControls(ActionWallpaper, RepeatJustOnce, true, false);
    EXPECT_FALSE(wallpaper.timing);
    EXPECT_FALSE(wallpaper.repeatSound);
    EXPECT_FALSE(wallpaper.neuron);
    EXPECT_STREQ(wallpaper.targetLabel, "Folder");

    // Values as a damaged record might hold them. Timing is defined above by a list of exceptions
    // that does not contain 40, so without a range check this action would get timing controls.
    const EditorControls damaged = editorControls(40, 9, true, false);
    EXPECT_FALSE(damaged.target);
    EXPECT_FALSE(damaged.timing);
    EXPECT_FALSE(damaged.days);
    EXPECT_FALSE(damaged.interval);
}

TEST(EditorToolbar, ButtonsEnabledByMode) {
    struct Case {
        EditorMode mode;
        bool templateEditing;
        const char* enabled;  // '1' per command 1..12, then Skip Next (14)
    };
    const Case cases[] = {
        {EditExisting, false, "1111111111111"},        {NewBlank, false, "1111111111111"},
        {NewFromTemplate, false, "1111111111111"},     {InstantBlank, false, "1110001000011"},
        {InstantFromTemplate, false, "1110001000011"}, {NewBlank, true, "1110011000010"},
        {EditExisting, true, "1110011000010"},
    };
    for (const Case& c : cases) {
        std::string got;
        // Number 13 is skipped, so the last character belongs to 14. "1110001000011" therefore
        // means that 1, 2, 3, 7, 12 and 14 are enabled. While a template is edited the mode makes
        // no difference in the cases shown: both expect 1, 2, 3, 6, 7 and 12.
        for (int id : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14})
            got += editorButtonEnabled(id, c.mode, c.templateEditing) ? '1' : '0';
        EXPECT_EQ(got, c.enabled) << "mode " << c.mode << " template " << c.templateEditing;
    }
}

TEST(EditorStatus, SlotTexts) {
    char text[64];
    // The first flag overrides everything else and the numbers are ignored. Without it, the second
    // flag chooses between the slot pair (7 of 20) and the alarm pair (3 of 12).
    editorSlotStatusText(true, true, 3, 10, 2, 5, text, sizeof(text));
    EXPECT_STREQ(text, "Template");
    editorSlotStatusText(false, false, 7, 20, 0, 5, text, sizeof(text));
    EXPECT_STREQ(text, "Slot 7 of 20");
    editorSlotStatusText(false, true, 7, 20, 3, 12, text, sizeof(text));
    EXPECT_STREQ(text, "Alarm 3 of 12");
    EXPECT_STREQ(editorOnOffStatusText(true), "Alarm On");
    EXPECT_STREQ(editorOnOffStatusText(false), "Alarm Off");
}

TEST(EditorSave, IntervalZeroIsOneAndFlagsFromTheBoxes) {
    EXPECT_EQ(storedRepeatInterval(0), 1u);
    EXPECT_EQ(storedRepeatInterval(10), 10u);
    // Each box is one bit, in argument order: 1, 2, 4, 8. The second and fourth give 2 + 8 = 10,
    // the first and third 1 + 4 = 5.
    EXPECT_EQ(flagsFromBoxes(false, true, false, true), 10u);  // Subtle + Log
    EXPECT_EQ(flagsFromBoxes(true, false, true, false), 5u);
}

TEST(EditorDelete, FollowOnSlot) {
    EXPECT_EQ(deleteFollowOn(1, 1, false), EndEditor);
    EXPECT_EQ(deleteFollowOn(3, 5, true), EndEditor);
    EXPECT_EQ(deleteFollowOn(1, 5, false), ShowFirstAlarm);
    // Deleting the second of two leaves one alarm, and the alarm before it is the first, so this
    // gives the same answer as deleting the first of several. A set third argument ends the editor
    // even with alarms left.
    EXPECT_EQ(deleteFollowOn(2, 2, false), ShowFirstAlarm);
    EXPECT_EQ(deleteFollowOn(4, 5, false), ShowAlarmBefore);
}

}  // namespace
