// The factory test's module checks and multi-call commands: video and audio states, the cascade
// inputs, the fixed and typed text frames, source selection and the timing flag.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "controlwnd/group_walk.h"
#include "ctrl_zol/czol_net.h"
#include "current_link.h"
#include "engineering/korvane_test.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/tables/globals.h"
#include "platform/user_dialogs.h"
#include "startup/detection_state.h"

namespace {

// A button id minus kFirstSource is the source number, so 1779 means source 2. kEach follows
// directly after the four single-source ids.
constexpr int kEach = 1781, kFirstSource = 1777;
// The overhead is the seven bytes before the text plus two after it.
constexpr size_t kAsciiWarnLength = 128, kFrameBuffer = 256, kFrameOverhead = 9;
constexpr DWORD kTimingFirmware = 0x20051130;

const char* VideoState(BYTE b) {
    return b == 0 ? "No Video" : b == 1 ? "No Motion" : "Normal";
}

// Values 0, 1 and those above 4 read as "Normal".
const char* AudioState(BYTE b) {
    return b == 2 ? "NO AUDIO" : b == 3 ? "AUDIO HIGH" : b == 4 ? "AUDIO LOW" : "Normal";
}

const char* CascadeKind(BYTE b) {
    static const char* const kKinds[] = {"No cascade", "RUV8000 DVI cascade", "DVI cascade", "VGA cascade"};
    return b < 4 ? kKinds[b] : "";
}

// Both ways keep the top three bits and clear the low three; on also sets bit 3, and off clears
// bits 3 and 4. For example 0xB7 becomes 0xA8 when on and 0xA0 when off.
BYTE TimingByte(BYTE byte, bool on) {
    return on ? BYTE((byte & 0xE8) | 8) : BYTE(byte & 0xE0);
}

} // namespace

void D_KorvaneTest::OnCheckAllSignal() {
    BYTE block[25] = {};
    if (!CurrentNet().RUV_VideoAudio_State(G_V.G_nID, block)) return;
    std::string text;
    for (int p = 1; p <= 4; ++p) {
        char line[96];
        // The block holds three runs of four bytes: video at 0, AL at 4 and AH at 8. Process 2
        // therefore reads bytes 1, 5 and 9.
        std::snprintf(line, sizeof line, "Process %d Video: %s AL %s AH %s\n", p, VideoState(block[p - 1]),
                      AudioState(block[4 + p - 1]), AudioState(block[8 + p - 1]));
        text += line;
    }
    MessageBox(this, text, "WARNING", MB_ICONEXCLAMATION);
}

// One line per RUV-8004 module of every online link, read without a sub-ID.
void D_KorvaneTest::OnCascadeInStatus() {
    std::string text;
    // Links count from 1, so the last usable index is kLinkSlots - 1 even if the scan count is
    // larger.
    const int last = std::min(G_LinkScanCount, kLinkSlots - 1);
    for (int link = 1; link <= last; ++link) {
        if (!G_ZOLNet[link].IsOnline()) continue;
        ForEachFoundModule(link, [&](int id) {
            if ((G_Module[link][id].I_Style & 0x7F) != 15) return;
            BYTE kind[2] = {};
            // Any result but 1 leaves only this module out of the list; the walk goes on to the
            // next.
            if (G_ZOLNet[link].RUV_8000_Parameter(id, 255, 1, 8, 61, 1, reinterpret_cast<char*>(kind), 0) !=
                1)
                return;
            char line[64];
            std::snprintf(line, sizeof line, "ID %d : %s \n", id + 1, CascadeKind(kind[0]));
            text += line;
        });
    }
    MessageBox(this, text, "Result", MB_OK);
}

void D_KorvaneTest::OnHDDataTest() {
    // The fifth byte, 0x25, is 37: the 0x0A byte plus the 36 record bytes. The sixth is its
    // complement. Another record size needs both bytes and the array size changed; the last byte
    // stays zero.
    unsigned char frame[44] = {0x55, 0xAA, 0xF8, 0x07, 0x25, 0xDA, 0x0A};
    constexpr unsigned char kRecords[36] = {0x80, 0x30, 0x54, 0x65, 0x73, 0x73, 0x73, 0x73, 0x73,
                                            0x73, 0x30, 0x31, 0x32, 0x73, 0x73, 0x73, 0x73, 0x73,
                                            0x81, 0x31, 0x54, 0x65, 0x73, 0x70, 0x70, 0x70, 0x70,
                                            0x70, 0x30, 0x31, 0x32, 0x73, 0x73, 0x73, 0x73, 0x73};
    std::memcpy(frame + 7, kRecords, sizeof kRecords);
    CurrentNet().RUV_Senddata(G_V.G_nID, frame, sizeof frame);
}

// The typed text as a text frame to every module; more than 128 characters is said first, and a text
// that does not fit the 256-byte frame is not sent.
void D_KorvaneTest::OnIPAsciiCommand() {
    UpdateData(TRUE);
    const size_t length = m_strAsciiCommand.size();
    if (length > kAsciiWarnLength) AfxMessageBox("Error");
    // The longest text that passes is 247 characters, since 247 + 9 fills the buffer exactly. That
    // also keeps the length byte below at 249 or less, so it cannot overflow.
    if (length + kFrameOverhead > kFrameBuffer) return;
    unsigned char frame[kFrameBuffer] = {0x55, 0xAA, 0xF8, 0x07};
    // Counts the 0x07 byte, the text and one zero byte after it. Ten characters give 12, sent as
    // 0x0C with complement 0xF3, in a frame of 19 bytes.
    const auto n = static_cast<unsigned char>(length + 2);
    frame[4] = n;
    frame[5] = static_cast<unsigned char>(~n);
    frame[6] = 0x07;
    std::memcpy(frame + 7, m_strAsciiCommand.data(), length);
    CurrentNet().RUV_Senddata(G_V.G_nID, frame, unsigned(length + kFrameOverhead));
}

void D_KorvaneTest::OnGetVCM() {
    // The two leading bytes and sixteen characters fill the array with no terminator, so the
    // length has to be passed along.
    char text[18] = {char(0x81), 0x3F};
    std::memcpy(text + 2, "0123456789abcdef", 16);
    CurrentNet().RUV_ASCIICOMM(text, sizeof text);
}

void D_KorvaneTest::OnSelectSource(UINT id) {
    if (!CurrentValid()) return;
    tmodule& m = G_Module[G_V.G_nCom][G_V.G_nID];
    const int family = m.I_Style & 0x7F;
    if (family == 8 || family == 9 || family == 11) return;
    for (int w = 0; w < 4; ++w) {
        // The kEach button gives window w source w; any other id gives all four windows the same
        // source.
        const int s = int(id) == kEach ? w : int(id) - kFirstSource;
        if (m.I_Style == 18)
            CurrentNet().PLOX_SelectSource(G_V.G_nID, w, s);
        else
            CurrentNet().Tessel_SelectVideoSource(G_V.G_nID, w, s, 0);
        m.B_Image[0][w].I_Source = s;
    }
}

void D_KorvaneTest::OnTimingFF() {
    // OnTimingID flips this same flag, so using one button after the other turns the timing on and
    // then off again.
    m_bTimingOn = !m_bTimingOn;
    if (!CurrentValid()) return;
    // A reference into the module table: the new value is kept in the record, and its address is
    // what gets sent.
    BYTE& byte = G_Module[G_V.G_nCom][G_V.G_nID].B_OutputTiming[0];
    byte = TimingByte(byte, m_bTimingOn);
    CurrentNet().RUV_ANY(255, 1, &byte, 0);
}

void D_KorvaneTest::OnTimingID() {
    m_bTimingOn = !m_bTimingOn;
    if (!CurrentValid()) return;
    // The sub-ID is clamped because it indexes the per-output group array.
    const int g = G_Module[G_V.G_nCom][G_V.G_nID].B_GroupIndex[std::clamp(G_V.G_nSID, 0, kOutputs - 1)];
    // Each member on its own link, with that link's record and firmware date.
    ForEachGroupMember(g, [this](int link, int id, int) {
        tmodule& m = G_Module[link][id];
        const int family = m.I_Style & 0x7F;
        // The date starts at 0 so that a version read which leaves it untouched counts as too old.
        unsigned long date = 0;
        G_ZOLNet[link].GetBIOSver(id, &date);
        // A date equal to the limit is refused too. Skipped members keep their stored timing byte,
        // so the record changes only where a command is sent.
        if ((family != 15 && family != 16) || date <= kTimingFirmware) return;
        m.B_OutputTiming[0] = TimingByte(m.B_OutputTiming[0], m_bTimingOn);
        G_ZOLNet[link].RUV_ANY(id, 1, &m.B_OutputTiming[0], 0);
    });
}
