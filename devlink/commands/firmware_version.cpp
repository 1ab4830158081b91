// Firmware version and sub-module style queries: the firmware date words of the link object.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ctrl_zol/command_frame.h"
#include "ctrl_zol/czol_net.h"
#include "ctrl_zol/firmware_date.h"
#include "ctrl_zol/trace.h"
#include "reply_read.h"

namespace {

// Asks modules for firmware versions and sub-module styles and stores the answers by module ID in
// the CZOL_Net object. PLOX_Get_BIOSVersion picks the reply form from the module's style, reads
// text and acknowledgement as one block and stores the dates; for some styles ReadFurtherVersions
// then fetches more from the parameter block. PLOX_Get_SubIDStyle fills m_Style for sub-modules,
// and the version query relies on that entry, so the styles must be known first.
constexpr unsigned char kSubVersion = 0xFF;
constexpr unsigned char kSubSubIdStyle = 0x15;
// Counts bytes, not pairs: 60 bytes are 30 pairs of ID and style. The caller's `pairs` buffer
// needs room for that many.
constexpr int kSubIdPairsMax = 60;

// `announced` goes to SetReplyType and `read` is the number of bytes then fetched. They differ for
// style 13, where 45 are announced and 44 read.
struct VersionReply {
    int type = kReceiveFixed;
    int announced = 25;
    int read = 25;
    int polls = 2000;
};

// The order of the tests matters: 13 to 16 and 18 are settled before the high bit is looked at.
// For 8, 9 and 11 the high bit means 25 bytes instead of 24, and the additional byte r[24] becomes
// the query's result.
VersionReply VersionReplyOf(unsigned char style, bool ownBoard) {
    const unsigned char s = style & 0x7F;
    if (s == 13 && (style & 0x80)) return {kReceiveFixed, 45, 45, 2000};
    if (s == 13) return {kReceiveFixed, 45, 44, 2000};
    if (s == 14) return {kReceiveFixed, 40, 40, 2000};
    if (s == 15) return {5, 85, 85, 2000};
    if (s == 16) return {kReceiveFixed, 85, 85, 2000};
    if (s == 18) return {kReceiveFixed, 25, 25, 5000};
    if (style == 17 || style == 20 || ownBoard || (style & 0x80)) return {};
    if (s == 8 || s == 9 || s == 11) return {kReceiveFixed, 24, 24, 2000};
    return {};
}

// Version words read from the parameter block after a good version reply; failures leave them as they are.
void ReadFurtherVersions(CZOL_Net& net, int ID) {
    // Relies on m_BIOSver as it stands; the caller updates it first, except in a query with subID
    // 255.
    const unsigned char style = net.m_Style[ID];
    char block[160] = {};
    const auto* v = reinterpret_cast<const unsigned char*>(block);
    if (style == 19) {
        // Date words carry year, month and day as hex digits in that order, so an integer
        // comparison orders them by date.
        if (net.m_BIOSver[ID] < 0x20070921) {
            if (net.RUV_8000_Parameter(ID, 15, 1, 6, 4, 20, block, 0) == 1)
                net.m_OSDBIOSver[ID] = ctrl_zol::VersionEntryDate(v, 0);
        } else if (net.RUV_8000_Parameter(ID, 0, 1, static_cast<char>(0xFF), 0, 100, block, 0) == 1) {
            net.m_OSDBIOSver[ID] = ctrl_zol::VersionEntryDate(v, 2);
        }
    }
    if ((style & 0x7F) == 15 && net.m_BIOSver[ID] > 0x20060322) {
        if (net.RUV_8000_Parameter(ID, 0x41, 1, 6, 4, 20, block, 0) == 1)
            net.m_MBABIOSver[ID] = ctrl_zol::VersionEntryDate(v, 0);
    }
    if (style == 17 && net.m_UpdateMode == 0) {
        const unsigned char board = net.m_BoardState[ID] & 0x7F;
        // The longest request, 160 bytes, is exactly the size of `block`; a longer one needs a
        // larger buffer.
        unsigned length = 100;
        if (net.m_BIOSver[ID] >= 0x20110805 &&
            (board == 0x10 || board == 0x12 || board == 0x14 || board == 0x40 || board == 0x41))
            length = 120;
        else if (net.m_BIOSver[ID] >= 0x20110922 && board < 8)
            length = 160;
        if (net.RUV_8000_Parameter(ID, 0, 1, static_cast<char>(0xFF), 0, length, block, 0) == 1) {
            net.m_MBDBIOSver[ID] = ctrl_zol::VersionEntryDate(v, 1);
            net.m_MBstyle[ID] = v[27];
            // High byte first: 0x67 and 0x30 give 0x6730.
            net.m_UB1601style[ID] = static_cast<uint16_t>((v[86] << 8) | v[87]);
            net.m_UB1601ver[ID] = ctrl_zol::DateWordFromMDY(v + 89);
            if (net.m_BIOSver[ID] >= 0x20070813) net.m_OSDBIOSver[ID] = ctrl_zol::VersionEntryDate(v, 3);
        }
    }
}

} // namespace

// `text` may be null; otherwise it needs room for the text and its terminator, up to 80 bytes for
// an 85-byte reply. The result is 0 on failure, but for some styles with the high bit set it is a
// byte taken from the reply.
int CZOL_Net::PLOX_Get_BIOSVersion(int ID, int subID, unsigned char* text) {
    char name[64];
    std::snprintf(name, sizeof name, "PLOX_Get_BIOSVersion Id %d ", ID);
    m_CommandName = name;
    ctrl_zol::TraceLinef("PLOX_Get_BIOSVersion ID %d Sid %d", ID, subID);
    std::memset(m_ReadData, 0, sizeof m_ReadData);
    if (ID < 0 || ID >= 15) return 0;

    const unsigned char style = m_Style[ID];
    const unsigned char s = style & 0x7F;
    const bool ownBoard = subID == 255;
    const bool served = s == 8 || s == 9 || s == 11 || (s >= 13 && s <= 20);
    // A style without a version query counts as success with an empty text, and nothing is sent.
    if (!served && !ownBoard) {
        if (text != nullptr) text[0] = 0;
        m_ReadFileReturnlen = 0;
        return 1;
    }

    char label[64];
    FormatLabel(label, sizeof label, ID);
    SendTraceLine(label, "PLOX_Get_BIOSVersion");
    const unsigned char query[2] = {kSubVersion, static_cast<unsigned char>(subID)};
    const bool withSid = ownBoard || style == 19 || style == 20;
    const auto frame = ctrl_zol::ExtendedFrame(ID, query, withSid ? 2 : 1);
    const VersionReply form = VersionReplyOf(style, ownBoard);
    m_DataSocket.SetReplyType(form.type, form.announced);
    SendData(frame.data(), static_cast<int>(frame.size()));

    const bool lastRow = ownBoard || s == 15 || s == 16 || s == 17 || s == 19 || s == 20;
    const int length = form.read;
    bool replied = false;
    // In this state no reply is read. The words set here are higher than the date limits tested in
    // ReadFurtherVersions.
    if (m_SendState) {
        if (s < 15) {
            m_BIOSver[ID] = 0x21051031;
        } else {
            m_BIOSver[ID] = m_MBDBIOSver[ID] = m_MBABIOSver[ID] = m_OSDBIOSver[ID] = 0x21001231;
            if (style == 17) {
                m_UB1601style[ID] = 0x6730;
                m_MBstyle[ID] = 0x7A;
            }
        }
    } else if (ctrl_zol::ReadReplyBytes(*this, ID, length, form.polls)) {
        replied = true;
        const unsigned char* r = m_ReadData;
        // The last-row form ends in a separator, four mark bytes and a result byte, which are cut
        // off: 85 bytes leave 79 of text, 25 leave 19.
        const int textLength = lastRow ? length - 6 : (s == 14 ? 39 : 19);
        if (text != nullptr) {
            std::memcpy(text, r, static_cast<size_t>(textLength));
            text[textLength] = 0;
        }
        // The stored copy is limited to its array with one byte left for the terminator,
        // independently of what `text` received.
        const int kept = std::min(textLength, static_cast<int>(sizeof m_BIOSText[ID]) - 1);
        std::memcpy(m_BIOSText[ID], r, static_cast<size_t>(kept));
        m_BIOSText[ID][kept] = 0;
        if (lastRow) {
            // A query with subID 255 leaves the module's own m_BIOSver alone.
            if (!ownBoard) m_BIOSver[ID] = ctrl_zol::VersionEntryDate(r, 0);
            if (s != 17 && s != 19 && s != 20) m_MBDBIOSver[ID] = ctrl_zol::VersionEntryDate(r, 1);
            if (s == 15) {
                m_OSDBIOSver[ID] = ctrl_zol::VersionEntryDate(r, 2);
                m_UBBIOSver[ID] = ctrl_zol::VersionEntryDate(r, 3);
            }
            m_IsNBIOS[ID] = r[0] == 'N' ? 1 : 0;
        } else {
            m_BIOSver[ID] = ctrl_zol::VersionEntryDate(r, s == 14 ? 1 : 0);
        }
        if (s >= 17 && s <= 20)
            m_BoardClass[ID] = 3;
        else if (r[1] >= '4' && r[1] <= '6')
            m_BoardClass[ID] = static_cast<BYTE>(r[1] - '3');
    }

    // Runs whether or not a reply came, ahead of the returns below.
    ReleaseReply();
    SendTraceLine(label, "do cekreturn");
    if (m_SendState) return 1;
    if (!replied) return 0;

    const unsigned char* r = m_ReadData;
    // With the high bit clear only the mark at bytes 40 to 43 counts; with it set, the byte after
    // the mark is returned.
    if (style == 13) return ctrl_zol::IsAckMark(r + 40, 4) ? 1 : 0;
    if (s == 13) return ctrl_zol::IsAckMark(r + 40, 4) ? r[44] : 0;
    if (s == 14) return 1;
    if (lastRow) {
        // For an 85-byte reply the mark is at bytes 80 to 83 and byte 84 must be 1. The version
        // words stored above stay even when this test fails.
        if (!ctrl_zol::IsAckMark(r + length - 5, 4) || r[length - 1] != 0x01) {
            ctrl_zol::TraceCounterLine(m_CommandName, "Time Out or Error", 55, "AckErrorCounter",
                                       AckErrorCounter + 1);
            return 0;
        }
        ReadFurtherVersions(*this, ID);
        return 1;
    }
    if (!ctrl_zol::IsAckMark(r + 20, 4)) return 0;
    if (s == 18) ctrl_zol::TraceLinef(" PLOX_Get_BIOSVersion %x ", m_BIOSver[ID]);
    if ((style & 0x80) && s != 18) return r[24];
    return 1;
}

int CZOL_Net::PLOX_Get_SubIDStyle(int ID, unsigned char* pairs) {
    char name[64];
    std::snprintf(name, sizeof name, "PLOX_Get_SubIDStyle Id %d", ID);
    m_CommandName = name;
    char label[64];
    FormatLabel(label, sizeof label, ID);
    SendTraceLine(label, "PLOX_Get_SubIDStyle");
    const unsigned char query[1] = {kSubSubIdStyle};
    const auto frame = ctrl_zol::ExtendedFrame(ID, query, 1);
    m_DataSocket.SetReplyType(kReceiveLength1, 1);
    SendData(frame.data(), static_cast<int>(frame.size()));

    auto apply = [&](int count, bool traceEach) {
        // A trailing odd byte is ignored, and IDs above 14 are skipped before they index m_Style.
        // The bytes 02 0D 03 12 set style 13 for ID 2 and style 18 for ID 3.
        for (int i = 0; i + 1 < count; i += 2) {
            const int id = pairs[i];
            if (traceEach) ctrl_zol::TraceLinef("PLOX_Get_SubIDStyle ID%d ", id);
            if (id < 0 || id >= 15) continue;
            m_Style[id] = pairs[i + 1];
            m_IsSubModule[id] = 1;
        }
        ctrl_zol::TraceLinef("-------------------------------------------------------------------------"
                             "Get_SubIDStyle: Detect:     %d module!!\n",
                             count / 2);
    };

    // On links other than serial, Check_Return collects the whole reply and leaves its length in
    // m_ReadFileReturnlen. The serial path below reads the count byte, the pairs and the
    // acknowledgement one after another.
    if (m_LinkMode != kLinkSerial) {
        pairs[0] = 0;
        const int result = Check_Return(kReplySubIdStyle, ID, 20000);
        const int count = m_ReadFileReturnlen;
        if (result != 0 && count >= 0 && count <= kSubIdPairsMax) {
            std::memcpy(pairs, m_ReadData, static_cast<size_t>(count));
            apply(count, false);
            // Puts back the five-byte form, because the length-prefixed form was needed for this
            // query only.
            m_DataSocket.SetReplyType(kReceiveFixed, 5);
            m_ReadFileReturnlen = 0;
            return 1;
        }
        m_DataSocket.SetReplyType(kReceiveFixed, 5);
        pairs[0] = 0;
        return 0;
    }

    if (!ctrl_zol::ReadReplyBytes(*this, ID, 1, 2500)) return 0;
    const int count = m_ReadData[0];
    if (count == 0) {
        pairs[0] = 0;
        return Check_Return(kReplyAck, ID, 20000);
    }
    if (count >= 128) return 0;
    if (!ctrl_zol::ReadReplyBytes(*this, ID, count, 2000)) {
        pairs[0] = 0;
        return 0;
    }
    // Counts from 61 to 127 are refused only after their bytes have been read from the link.
    if (count > kSubIdPairsMax) return 0;
    std::memcpy(pairs, m_ReadData, static_cast<size_t>(count));
    // The acknowledgement is awaited before `apply`, so a refused reply changes no style entry.
    if (Check_Return(kReplyAck, ID, 20000) == 0) {
        pairs[0] = 0;
        return 0;
    }
    apply(count, true);
    return 1;
}
