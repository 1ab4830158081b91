// "Read 256" of the register pages: a 256-byte block of the selected page to the trace viewer, or the
// 9134's registers into "Debug_9134.txt" on page 15.
#include <cstdio>
#include <string>

#include "ctrl_zol/czol_net.h"
#include "engineering/korvane_test.h"
#include "moduledb/exported_helpers.h"
#include "moduledb/helpers.h"
#include "moduledb/tables/globals.h"
#include "platform/user_dialogs.h"
#include "register_page_table.h"

namespace {

// Reads hardware registers from the current module for inspection. OnRead256 first takes over the
// dialog's fields and then branches on the page: 15 writes the register groups listed here to a
// text file, while the others send a block to the trace viewer, starting at the typed address.
// Both use the link and id selected in G_V.
struct RegisterGroup {
    int selector, first, last;
    const char* format;
};
// Ranges include both ends, and registers between them are left out. Each format must take exactly
// two numbers, the register and its value.
constexpr RegisterGroup k9134Groups[] = {
    {0, 0x00, 0x0D, "Base\t\t0x%x\t0x%.2x\r\n"},  {0, 0x0F, 0x2B, "HDCP\t\t0x%x\t0x%.2x\r\n"},
    {0, 0x32, 0x4E, "Video\t\t0x%x\t0x%.2x\r\n"}, {0, 0x70, 0x79, "Interrupt\t0x%x\t0x%.2x\r\n"},
    {0, 0x80, 0x85, "TMDS\t\t0x%x\t0x%.2x\r\n"},  {0, 0xEC, 0xF5, "DDC\t\t0x%x\t0x%.2x\r\n"},
    {0, 0xF9, 0xFA, "ROM\t\t0x%x\t0x%.2x\r\n"},   {1, 0x00, 0x3D, "Audio\t\t0x%x\t0x%.2x\r\n"},
    {1, 0x3E, 0xFE, "CEA-861B\t0x%x\t0x%.2x\r\n"}};

constexpr int kProcessBoxes[4] = {1645, 1651, 1653, 1654};

} // namespace

void D_KorvaneTest::OnRead256() {
    UpdateData(TRUE);
    if (m_nPage == 15)
        Dump9134();
    else
        DumpBlock();
}

void D_KorvaneTest::DumpBlock() {
    const int page = m_nPage;
    // The address must have exactly this many hex digits: "1F" suits page 0, but page 4 needs
    // "01F".
    const int digits = page == 4 ? 3 : page == 12 || page == 13 ? 8 : page == 14 ? 4 : 2;
    unsigned long address = 0;
    if (int(m_strAddress[0].size()) != digits || !ParseHexDigits(m_strAddress[0], &address)) {
        char message[40];
        std::snprintf(message, sizeof message, "Address Error!! Input %d digit.", digits);
        MessageBox(this, message, "Error", MB_ICONHAND);
        return;
    }
    int p = 0;
    // Counting down lets the lowest ticked box win: with the second and fourth ticked, p is 1.
    // With none ticked it stays 0.
    for (int k = 3; k >= 0; --k)
        if (IsDlgButtonChecked(kProcessBoxes[k])) p = k;
    CZOL_Net& net = G_ZOLNet[G_V.G_nCom];
    const int id = G_V.G_nID;
    const unsigned a = unsigned(address);
    BYTE buf[514] = {};
    char* block = reinterpret_cast<char*>(buf);
    if (page <= 5) {
        net.RUV_8000_Parameter(id, p, 1, char(page), a, 256, block, 0);
    } else if (page == 12 || page == 13) {
        net.RUV_8000_Parameter(id, page == 12 ? p : 255, 1, 8, a, 256, block, 0);
    } else if (page == 14 || page == 16) {
        // Reads 256 two-byte words one by one. The low byte comes first, so 0x34 then 0x12 prints
        // as 1234.
        for (unsigned i = 0; i < 512; i += 2) {
            net.RUV_8000_Parameter(id, p, 1, 7, a + i, 2, block + i, 0);
            std::snprintf(m_szTrace, sizeof m_szTrace, "\t%.4X,  %.4X  ", a + i,
                          unsigned(buf[i + 1] * 256 + buf[i]));
            JRP_TRACE_DATA(m_szTrace);
        }
    }
    JRP_TRACE_DATA("");
    std::snprintf(
        m_szTrace, sizeof m_szTrace,
        "\tID%.2X,  %.2X  %.2X  %.2X  %.2X  %.2X  %.2X  %.2X  %.2X ---  %.2X  %.2X  %.2X  %.2X  %.2X  "
        "%.2X  %.2X  %.2X ",
        unsigned(id + 1), 0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 12u, 13u, 14u, 15u);
    JRP_TRACE_DATA(m_szTrace);
    // Sixteen rows of sixteen bytes, so the table covers the first 256 bytes of the buffer; row k
    // is labelled with the start address plus 16 * k.
    for (unsigned k = 0; k < 16; ++k) {
        const BYTE* b = buf + 16 * k;
        std::snprintf(
            m_szTrace, sizeof m_szTrace,
            "\t%.4X,  %.2X  %.2X  %.2X  %.2X  %.2X  %.2X  %.2X  %.2X ---   %.2X  %.2X  %.2X  %.2X  %.2X  "
            "%.2X  %.2X  %.2X ",
            a + 16 * k, b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12],
            b[13], b[14], b[15]);
        JRP_TRACE_DATA(m_szTrace);
    }
}

void D_KorvaneTest::Dump9134() {
    const std::string path = G_DataRoot + G_DataFolder + "/Debug_9134.txt";
    // Opened for writing from scratch, so each dump replaces the last.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        MessageBox(this, "Can't create save file!!", "Error", MB_ICONHAND);
        return;
    }
    CZOL_Net& net = G_ZOLNet[G_V.G_nCom];
    bool first = true;
    for (const RegisterGroup& g : k9134Groups) {
        if (!first) std::fputs("\r\n", f);
        first = false;
        for (int reg = g.first; reg <= g.last; ++reg) {
            // Zeroed for each register, so a value from the previous one cannot carry over.
            BYTE value[2] = {};
            net.RUV_8000_Parameter(G_V.G_nID, g.selector, 1, 9, unsigned(reg), 1,
                                   reinterpret_cast<char*>(value), 0);
            std::fprintf(f, g.format, unsigned(reg), unsigned(value[0]));
        }
    }
    std::fclose(f);
}
