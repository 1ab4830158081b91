// RUV_GetAudioBoardState: the board state byte of a module (audio and signal options, 8000-series sub-type).
#include <cstdio>

#include "ctrl_zol/czol_net.h"
#include "ctrl_zol/trace.h"
#include "reply_read.h"

namespace {

constexpr unsigned char kSubBoardState = 0x6D;

// Simulation: the state byte that a module of this style and sub-style reports; other sub-styles keep it.
void SimulatedState(unsigned char style, unsigned char subStyle, unsigned char& state) {
    // Both tables are indexed directly by sub-style, and their entry 0 is not read because the
    // tests below start at 1.
    static const unsigned char kStyle13[7] = {0, 4, 40, 20, 204, 132, 220};
    static const unsigned char kStyle18[4] = {0, 28, 128, 156};
    const unsigned char s = style & 0x7F;
    // The order matters: style 18 is settled first, then sub-styles 1 to 6 use the common table
    // even for family 15, which leaves its own cases to 0 and 7 to 9. Family 15 with sub-style 3
    // gives 20, with sub-style 8 gives 204.
    if (style == 18) {
        if (subStyle >= 1 && subStyle <= 3) state = kStyle18[subStyle];
    } else if (subStyle >= 1 && subStyle <= 6) {
        state = kStyle13[subStyle];
    } else if (s == 15) {
        if (subStyle == 0)
            state = 40;
        else if (subStyle == 7)
            state = 0;
        else if (subStyle == 8)
            state = 204;
        else if (subStyle == 9)
            state = 255;
    }
}

// Bytes 2 and 3, and bytes 4 and 5, must be complements, such as 0x02 and 0xFD. The sums are ints,
// so they do not wrap.
bool ValidStateReply(const unsigned char* r) {
    return r[0] == 0x55 && r[1] == 0xAA && r[2] + r[3] == 0xFF && r[4] + r[5] == 0xFF;
}

} // namespace

// Returns 1 once the state byte is stored, and 0 for an ID outside 0 to 14 or when both attempts
// fail. The state pointer may be null; the member tables are updated all the same.
int CZOL_Net::RUV_GetAudioBoardState(int id, unsigned char* state, unsigned char) {
    if (id < 0 || id >= 15) return 0;
    char name[64];
    std::snprintf(name, sizeof name, "RUV_GetAudioBoardState Id %d", id << 4);
    m_CommandName = name;
    char label[64];
    FormatLabel(label, sizeof label, id);
    SendTraceLine(label, "RUV_GetAudioBoardState");

    const unsigned char style = m_Style[id];
    const unsigned char s = style & 0x7F;
    // With m_SendState set, the styles handled here are answered from their sub-style without
    // sending anything. Other styles fall through to the real query.
    if (m_SendState) {
        if (s == 13 || style == 18 || s == 15) {
            unsigned char byte = m_BoardState[id];
            SimulatedState(style, m_SubStyle[id], byte);
            if (s == 15 && m_SubStyle[id] == 0) m_AudioStateKnown[id] = 1;
            m_BoardState[id] = byte;
            if (state != nullptr) *state = byte;
            m_AudioBit7A[id] = (byte >> 7) & 1;
            m_AudioBit6[id] = (byte >> 6) & 1;
            return 1;
        }
        // Sub-styles other than 0 and 1 leave the stored state as it was, and that value is
        // returned.
        if (style == 19) {
            if (m_SubStyle[id] == 0)
                m_BoardState[id] = 16;
            else if (m_SubStyle[id] == 1)
                m_BoardState[id] = 32;
            if (state != nullptr) *state = m_BoardState[id];
            return 1;
        }
        if (style == 17) {
            m_BoardState[id] = m_SubStyle[id];
            if (state != nullptr) *state = m_BoardState[id];
            return 1;
        }
    }

    ctrl_zol::TraceLinef("---------------------------------------RUV_GetAudioBoardState ID%d ", id);
    // Either length reaches index 6, where the state byte lies. Family 15 is tested without bit 7,
    // whereas the range 17 to 20 is tested on the whole style byte.
    const int length = (m_BoardClass[id] == 2 || s == 15 || (style >= 17 && style <= 20)) ? 13 : 7;
    const unsigned char query[1] = {kSubBoardState};
    const auto frame = ctrl_zol::ExtendedFrame(id, query, 1);
    // The expected length has to be announced before the query goes out. The same frame serves the
    // repeat.
    auto ask = [&](int polls) {
        m_DataSocket.SetReplyType(kReceiveFixed, length);
        SendData(frame.data(), static_cast<int>(frame.size()));
        return ctrl_zol::ReadReplyBytes(*this, id, length, polls);
    };
    auto line = [&](const char* text) {
        char out[160];
        std::snprintf(out, sizeof out, "%s %d %d %d %d %d", text, m_ReadData[2], m_ReadData[3], m_ReadData[4],
                      m_ReadData[5], m_ReadData[6]);
        SendTraceLine(label, out);
    };
    // Call this only after ValidStateReply has accepted m_ReadData, since it overwrites the stored
    // state and the flags taken from its bits 7 and 6. For example, 132 sets bit 7 and clears bit
    // 6.
    auto store = [&] {
        const unsigned char byte = m_ReadData[6];
        if (state != nullptr) *state = byte;
        m_BoardState[id] = byte;
        m_AudioStateKnown[id] = 1;
        m_AudioBit7A[id] = m_AudioBit7B[id] = (byte >> 7) & 1;
        m_AudioBit6[id] = (byte >> 6) & 1;
    };

    // There is one repeat at most: with 3000 polls after a malformed reply, with 5000 after none.
    // If the repeat fails too, the stored state and flags stay unchanged.
    if (ask(5000)) {
        if (ValidStateReply(m_ReadData)) {
            line("RUV_GetAudioBoardState OK");
            store();
            return 1;
        }
        if (!ask(3000)) return 0;
    } else {
        ctrl_zol::TraceLinef("RUV_GetAudioBoardState ID%d ", id);
        if (!ask(5000)) return 0;
    }
    if (!ValidStateReply(m_ReadData)) {
        line("RUV_GetAudioBoardState ERROR");
        return 0;
    }
    line("Re RUV_GetAudioBoardState OK");
    store();
    return 1;
}
