// Label texts as typed reach the module whole: ASCII, Latin-1, Cyrillic and CJK texts, as 8-bit text
// where the label is a text label and as 16-bit text where the label flags say so, through the image
// window's two senders (the label after a placement, and the label settings) on families 13, 15, 16 and
// type 17. The expected text bytes and lengths are built here from the texts themselves.
#include <cstring>
#include <string>
#include <vector>

#include "common/label_frame_forms.h"
#include "label_wire_fixture.h"

namespace imagewnd_test::label_text_table_wire_tests {
namespace {

struct Text {
    const char* name;
    std::u16string chars;
};

const Text kTexts[] = {
    {"Ascii", u"Image 2"},
    {"Latin1", u"\u00dcn\u00efc\u00f8d\u00e9 3"},
    {"Cyrillic", u"\u041a\u0430\u043c\u0435\u0440\u0430 1"},
    {"Cjk", u"\u651d\u50cf\u6a5f 4"},
};

bool Latin1(const std::u16string& s) {
    for (char16_t c : s)
        if (c > 0xFF) return false;
    return true;
}

bool Ascii(const std::u16string& s) {
    for (char16_t c : s)
        if (c > 0x7F) return false;
    return true;
}

// The record's field: 8-bit (Latin-1 is the code page's upper half) or UTF-16 little-endian.
std::vector<uint8_t> Field(const std::u16string& s, bool wide) {
    std::vector<uint8_t> out;
    for (char16_t c : s) {
        out.push_back(uint8_t(c & 0xFF));
        if (wide) out.push_back(uint8_t(c >> 8));
    }
    return out;
}

enum class Sender { kLabel, kSettings };

struct Case {
    std::string name;
    int type;
    bool wide;
    Text text;
    Sender sender;
};

std::vector<Case> Cases() {
    std::vector<Case> out;
    for (const Text& t : kTexts)
        for (int type : {13, 15, 16, 17})
            for (bool wide : {false, true}) {
                if (!wide && !Latin1(t.chars)) continue; // no 8-bit form
                if (wide && type == 13) continue;        // text labels only
                for (Sender s : {Sender::kLabel, Sender::kSettings}) {
                    if (type == 13 && s == Sender::kSettings) continue; // an empty switched-off label
                    out.push_back({std::string(t.name) + "Family" + std::to_string(type) +
                                       (wide ? "Wide" : "Narrow") +
                                       (s == Sender::kLabel ? "Label" : "Settings"),
                                   type, wide, t, s});
                }
            }
    return out;
}

class LabelTexts : public LabelWire, public ::testing::WithParamInterface<Case> {};

// The text bytes of the frame, found by the form's fixed bytes: 8-bit text as typed, 16-bit text
// as its characters and the first byte of the 16-bit zero (L = 2 x characters + 1).
TEST_P(LabelTexts, ReachTheModuleWhole) {
    const Case& c = GetParam();
    tmodule& m = Module(0, c.type, 2);
    m.B_BoardCode = 0x6730;
    timage& im = m.B_Image[0][1];
    std::memset(im.I_LabelText, 0, sizeof im.I_LabelText);
    const std::vector<uint8_t> field = Field(c.text.chars, c.wide);
    std::memcpy(im.I_LabelText, field.data(), field.size());
    // Bit 1 marks a 16-bit text on type 17; image 1's bitmap slot ((1 + 1) x 2) on the others.
    im.I_Flags = c.wide ? (c.type == 17 ? 0x03 : 0x05) : 0x01;
    im.I_IsOpen = 0;
    if (c.sender == Sender::kLabel)
        Wnd(0, 1)->SendLabel(RECT{100, 100, 500, 400});
    else
        Wnd(0, 1)->SendLabelSettings();
    if (c.type == 15 && !c.wide && !Ascii(c.text.chars)) {
        // The RUV-8004 form refuses 8-bit text above 0x7F with flags exactly 1: nothing is sent (a
        // frame sent would have been acknowledged before the sender returned).
        EXPECT_TRUE(emu.Frames().empty());
        return;
    }
    ASSERT_TRUE(emu.WaitFrames(1, kWaitMs));
    std::vector<uint8_t> text = field;
    if (c.wide) text.push_back(0);
    const auto frames = emu.Frames();
    ASSERT_FALSE(frames.empty());
    const std::vector<uint8_t>& d = frames.back().data;
    ASSERT_GE(d.size(), 2u);
    EXPECT_EQ(d[0], 0x64);
    EXPECT_EQ(d[1], 1) << "window";
    EXPECT_TRUE(label_frame_forms::CarriesText(c.type, d, text));
}

INSTANTIATE_TEST_SUITE_P(Table, LabelTexts, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& c) { return c.param.name; });

} // namespace
} // namespace imagewnd_test::label_text_table_wire_tests
