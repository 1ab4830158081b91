// The factory test's register pages: the rows written by page and module type, read back, moved by
// their scroll bars and ±256 buttons, and switched between byte and word presentation.
#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "controlwnd/group_walk.h"
#include "ctrl_zol/czol_net.h"
#include "current_link.h"
#include "engineering/korvane_test.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/helpers.h"
#include "moduledb/tables/globals.h"
#include "platform/user_dialogs.h"
#include "register_page_table.h"

using register_pages::kRows;

namespace {

constexpr int kWord = 1179, kBroadcast = 1180, kFor9135 = 1181, kSID = 1685, kGM1601Button = 1813;
// The index in this array is the process number handed to the net calls, so the order of the boxes
// is part of the protocol.
constexpr int kProcessBoxes[4] = {1645, 1651, 1653, 1654};

// These types have 16-bit registers on pages 14 and 18: four address digits, four value digits and
// two-byte transfers. The full type is compared, so 145, which has family 17, does not count.
bool OfNewerGm(int type) {
    return type == 17 || type == 18 || type == 20;
}

char* Buffer(BYTE* bytes) {
    return reinterpret_cast<char*>(bytes);
}

} // namespace

// Asks the check box on each call and keeps no copy, so one operation sees a single presentation
// only as long as the box stays put.
bool D_KorvaneTest::Word() const {
    return IsDlgButtonChecked(kWord) != 0;
}

// The range test guards the G_Module index. The fallback 255 has family 127, which matches none of
// the types tested in this tool, so such a module takes the general branches.
int D_KorvaneTest::Type() const {
    if (G_V.G_nCom < 1 || G_V.G_nCom >= kLinkSlots || G_V.G_nID < 0 || G_V.G_nID >= kModuleIDs) return 255;
    return G_Module[G_V.G_nCom][G_V.G_nID].I_Style;
}

// Reads can show one process only and use this one, while writes go to each ticked process. The
// result is -1 with no box ticked, and callers must test for it before using it as a process
// number.
int D_KorvaneTest::FirstProcess() const {
    for (int p = 0; p < 4; ++p)
        if (IsDlgButtonChecked(kProcessBoxes[p])) return p;
    return -1;
}

// The address text must have exactly this many digits: page 4 takes 01F and refuses 1F. On pages
// 14 and 18 the count follows the current module's type.
int D_KorvaneTest::AddressDigits() const {
    switch (m_nPage) {
    case 4:
        return 3;
    case 12:
    case 13:
        return 8;
    case 14:
    case 18:
        return OfNewerGm(Type()) ? 4 : 2;
    default:
        return 2;
    }
}

// The null pointer marks a read, which leaves out the write-only length test in RowAddress. Both
// failure codes are negative, so a reader needs just one test.
long D_KorvaneTest::ReadAddress(int row) {
    return RowAddress(row, nullptr);
}

// Returns the address, -1 for a row to skip quietly, or -2 after an error box. With two digits
// expected, 1F gives 31, an empty text gives -1 and a lone 1 gives -2. A non-null stop marks a
// write and tells the caller whether to drop the remaining rows.
long D_KorvaneTest::RowAddress(int row, bool* stop) {
    const std::string& text = m_strAddress[row];
    const bool write = stop != nullptr;
    // On a write, a text too long for these pages skips the row without a message. On a read the
    // same text goes on to the digit check and gets the error box.
    if (write && (m_nPage == 14 || m_nPage == 18) && text.size() > 4) return -1;
    if (text.empty()) return -1;
    const int digits = AddressDigits();
    unsigned long address = 0;
    if (int(text.size()) != digits || !ParseHexDigits(text, &address)) {
        char message[40];
        std::snprintf(message, sizeof message, "Address Error!! Input %d digit.", digits);
        MessageBox(this, message, "Error", MB_ICONHAND);
        // On these three pages a bad address ends the whole write. On the others WritePage goes on
        // with the next row.
        if (stop) *stop = m_nPage == 5 || m_nPage == 16 || m_nPage == 17;
        return -2;
    }
    return long(address);
}

// Shows one value in hex and decimal and, if asked, on the bar. In word form 4660 appears as 1234
// and 04660, with the bar at 4660 - 32768 = -28108.
void D_KorvaneTest::ShowRow(int row, int value, bool moveBar) {
    const bool word = Word();
    m_nRowValue[row] = value;
    // Setting the text of an edit raises its change notice before the call returns. The flag makes
    // OnValueChange ignore that notice; without it the two methods would call each other.
    m_bRowUpdating[row] = 1;
    std::snprintf(m_szText, sizeof m_szText, word ? "%.4x" : "%.2x", unsigned(value));
    SetDlgItemText(kRows[row].hex, m_szText);
    std::snprintf(m_szText, sizeof m_szText, word ? "%.5d" : "%.3d", value);
    SetDlgItemText(kRows[row].dec, m_szText);
    if (moveBar) m_Bar[row].SetScrollPos(word ? value - 0x8000 : value);
    m_bRowUpdating[row] = 0;
}

// Choosing a page also writes its rows at once. The page must be stored before WritePage runs,
// because the digit counts, the targets and the form of each call depend on it.
void D_KorvaneTest::OnPageButton(UINT id) {
    const int page = register_pages::PageOfButton(int(id));
    // Leaves the current page and its radio button as they were when the module type has no such
    // registers.
    if (int(id) == kGM1601Button && !OfNewerGm(Type())) return;
    m_nPage = BYTE(page);
    CheckRadioButton(1666, 1682, register_pages::RadioOfPage(page));
    WritePage();
}

// Checks each row's address and value, sets the bar's range to suit, then hands the row to
// WriteRow once per target. A bad value skips just its own row.
void D_KorvaneTest::WritePage() {
    // Copies the edits into the members that are parsed below. After a bar move this is how the
    // text set by ShowRow becomes the value sent.
    UpdateData(TRUE);
    const int rows = m_nPage == 13 ? 0 : m_nPage == 12 ? 1 : 3;
    // These four pages address the current module only; WriteRow uses G_V.G_nID for them and does
    // not look at the target. Elsewhere broadcast means module ID 255 on the current link.
    const bool broadcast =
        m_Broadcast.GetCheck() != 0 && m_nPage != 12 && m_nPage != 13 && m_nPage != 14 && m_nPage != 18;
    const int type = Type();
    // (link, module ID) of each write.
    std::vector<std::pair<int, int>> targets{{G_V.G_nCom, broadcast ? 255 : G_V.G_nID}};
    if (broadcast && m_nPage == 5) {
        // Every ZOL-8000 member of the current group, on its own link, by its own ID.
        targets.clear();
        // A module the walk visits twice is written once, since a pair already in the list is
        // refused. If no member has type 17 the list stays empty: the rows are still checked, but
        // nothing is sent.
        ForEachGroupMember(G_CurGroup.current, [&](int link, int id, int) {
            const std::pair<int, int> target{link, id};
            if (G_Module[link][id].I_Style == 17 &&
                std::find(targets.begin(), targets.end(), target) == targets.end())
                targets.push_back(target);
        });
    }
    for (int row = 0; row < rows; ++row) {
        bool stop = false;
        const long address = RowAddress(row, &stop);
        // Rows before this one have already been sent and stay written.
        if (address == -2 && stop) return;
        if (address < 0) continue;
        const bool word = Word();
        // WriteRow works out the same condition again to parse the value, so the two must change
        // together.
        const bool longValue = word || ((m_nPage == 14 || m_nPage == 18) && OfNewerGm(type));
        const size_t digits = longValue ? 4 : 2;
        unsigned long value = 0;
        // Text beyond the needed digits is accepted and ignored: in byte form 1234 counts as 12.
        // WriteRow cuts the text in the same way and relies on this check.
        if (m_strValue[row].size() < digits || !ParseHexDigits(m_strValue[row].substr(0, digits), &value)) {
            MessageBox(this, digits == 4 ? "Value Error!! Input 4 digit." : "Value Error!! Input 2 digit.",
                       "Error", MB_ICONHAND);
            continue;
        }
        // OnHScroll and OnStep256 clamp to this range, and OnHScroll takes a negative lower end as
        // the sign of a word bar.
        if (word && m_nPage != 16 && m_nPage != 17)
            m_Bar[row].SetScrollRange(-32768, 32767);
        else
            m_Bar[row].SetScrollRange(0, 255);
        for (const auto& [link, target] : targets)
            WriteRow(row, G_ZOLNet[link], target, type);
    }
}

// One row to one target by the page's form for the module type; the value is the row's text.
void D_KorvaneTest::WriteRow(int row, CZOL_Net& net, int t, int type) {
    // Drops the top bit, so types 17 and 145 share a family. Cases that compare type itself mean
    // exactly that type.
    const int family = type & 0x7F;
    const bool word = Word();
    // The parse results go untested here because WritePage has already accepted both texts.
    unsigned long a = 0, value = 0;
    ParseHexDigits(m_strAddress[row], &a);
    const bool longValue = word || ((m_nPage == 14 || m_nPage == 18) && OfNewerGm(type));
    ParseHexDigits(m_strValue[row].substr(0, longValue ? 4 : 2), &value);
    // A word 1234 splits into hi 0x12 and lo 0x34. For a byte value both halves hold the same
    // byte.
    const BYTE hi = BYTE(longValue ? value >> 8 : value), lo = BYTE(value & 0xFF);
    // A byte form reads the first two digits; the byte chips of pages 16 and 17, whose bars stay at
    // 0 .. 255, take the value itself.
    const bool byteChip = m_nPage == 16 || m_nPage == 17;
    const BYTE v = longValue && !byteChip ? hi : lo;
    // Two-byte transfers put the low byte first, the order in which ReadRow puts most words
    // together again.
    BYTE pair[2] = {lo, hi};
    BYTE one[2] = {v, 0};
    // Where a page loops over this list, having no box ticked means that nothing is sent.
    std::vector<int> processes;
    for (int p = 0; p < 4; ++p)
        if (IsDlgButtonChecked(kProcessBoxes[p])) processes.push_back(p);
    const unsigned addr = unsigned(a);

    switch (m_nPage) {
    case 0:
        for (int p : processes) {
            if (type == 17 || type == 18) {
                // A word goes out as two single-register writes, the high byte first: 1234 at
                // address 10 puts 0x12 in 0x11, then 0x34 in 0x10.
                if (word) {
                    BYTE h[1] = {hi}, l[1] = {lo};
                    net.RUV_8000_Parameter(t, p, 0, 0, addr + 1, 1, Buffer(h), 0);
                    net.RUV_8000_Parameter(t, p, 0, 0, addr, 1, Buffer(l), 0);
                } else {
                    net.RUV_8000_Parameter(t, p, 0, 0, addr, 1, Buffer(one), 0);
                }
            } else if (word) {
                net.Adj_7114(t, p, int(addr + 1), hi, 0);
                net.Adj_7114(t, p, int(addr), lo, 0);
            } else {
                net.Adj_7114(t, p, int(addr), v, 0);
            }
        }
        break;
    case 1:
        if (word) {
            net.ASIC_WriteByte(t, char(addr + 1), char(hi), 0);
            net.ASIC_WriteByte(t, char(addr), char(lo), 0);
        } else if (family == 17) {
            net.RUV_8000_Parameter(t, 0, 0, 2, addr, 2, Buffer(one), 0);
        } else {
            net.ASIC_WriteByte(t, char(addr), char(v), 0);
        }
        break;
    case 2:
        if (family == 17 || type == 18 || type == 19) {
            // Only type 19 is written per ticked process here. The others get one call with
            // process 0, whatever the boxes say.
            const std::vector<int> each = type == 19 ? processes : std::vector<int>{0};
            for (int p : each)
                net.RUV_8000_Parameter(t, p, 0, 2, addr, word ? 2 : 1, Buffer(word ? pair : one), 0);
        } else if (word) {
            // The block is a row of address and value pairs, and the length counts bytes: 1234 at
            // address 10 becomes 10 34 11 12, all hex.
            char data[4] = {char(addr), char(lo), char(addr + 1), char(hi)};
            net.FPGA_WriteData(t, 4, data, 0);
        } else {
            char data[2] = {char(addr), char(v)};
            net.FPGA_WriteData(t, 2, data, 0);
        }
        break;
    case 3:
        if (family == 17 || type == 18) {
            for (int p : processes)
                net.RUV_8000_Parameter(t, p, 0, 3, addr, 1, Buffer(one), 0);
        } else if (word) {
            net.RUV_OSD_TopBoard_FPGA(t, char(addr + 1), char(hi), 0);
            net.RUV_OSD_TopBoard_FPGA(t, char(addr), char(lo), 0);
        } else {
            net.RUV_OSD_TopBoard_FPGA(t, char(addr), char(v), 0);
        }
        break;
    case 4:
        for (int p : processes) {
            if (word) {
                net.RUV_HD_Adjustment(t, p, int(addr + 1), hi, 0);
                net.RUV_HD_Adjustment(t, p, int(addr), lo, 0);
            } else {
                net.RUV_HD_Adjustment(t, p, int(addr), v, 0);
            }
        }
        break;
    case 5:
        net.RUV_8000_Parameter(t, 0, 0, 5, addr, word ? 2 : 1, Buffer(word ? pair : one), 0);
        break;
    case 12:
        net.RUV_8000_Parameter(G_V.G_nID, 0, 0, 8, addr, 1, Buffer(one), 0);
        break;
    case 14:
    case 18:
        for (int p : processes) {
            // Kind 7 serves page 14 and kind 14 serves page 18 for the newer types. Other types
            // have one-byte registers under kind 7 on both pages.
            if (OfNewerGm(type))
                net.RUV_8000_Parameter(G_V.G_nID, p, 0, char(m_nPage == 14 ? 7 : 14), addr, 2, Buffer(pair),
                                       0);
            else
                net.RUV_8000_Parameter(G_V.G_nID, p, 0, 7, addr, 1, Buffer(one), 0);
        }
        break;
    case 15:
        if (type == 17) {
            const bool for9135 = IsDlgButtonChecked(kFor9135) != 0;
            const bool sid = IsDlgButtonChecked(kSID) != 0;
            const int first = FirstProcess();
            // The selector packs process and SID box into one number: process 2 with the box
            // ticked gives 0x12, and no process gives 0. Without the 9135 box it is just 0 or 1.
            // ReadRow builds it the same way, so a change here belongs there too.
            const int selector = for9135 ? (first < 0 ? 0 : first + (sid ? 0x10 : 0)) : (sid ? 1 : 0);
            net.RUV_8000_Parameter(t, selector, 0, char(for9135 ? 12 : 9), addr, 1, Buffer(one), 0);
        }
        break;
    case 16:
        if (family == 17) net.RUV_8000_Parameter(t, 0, 0, 10, addr, 1, Buffer(one), 0);
        break;
    case 17:
        net.RUV_8000_Parameter(t, 0, 0, 11, addr, 1, Buffer(one), 0);
        break;
    default:
        break;
    }
}

void D_KorvaneTest::OnRead() {
    UpdateData(TRUE);
    // Page 4 reads up to three rows, page 0 two and the others only the first.
    const int rows = m_nPage == 4 ? 3 : m_nPage == 0 ? 2 : 1;
    for (int row = 0; row < rows; ++row) {
        if (row > 0 && m_strAddress[row].empty()) continue;
        ReadRow(row);
    }
}

// Reads one row from the current module into buf and shows it. An address that RowAddress refuses
// leaves the row as it was.
void D_KorvaneTest::ReadRow(int row) {
    CZOL_Net& net = CurrentNet();
    const int id = G_V.G_nID, type = Type(), family = type & 0x7F;
    const bool word = Word();
    const unsigned length = word ? 2 : 1;
    const long address = ReadAddress(row);
    if (address < 0) return;
    const unsigned a = unsigned(address);
    // Starting from zero makes a skipped read show 0 and keeps the second byte 0 after a one-byte
    // read.
    BYTE buf[4] = {};
    const int p = FirstProcess();
    auto withProcess = [&](auto read) {
        if (p < 0) return false; // no process box: nothing read, 0 shown
        read();
        return true;
    };
    switch (m_nPage) {
    case 0:
        withProcess([&] { net.RUV_8000_Parameter(id, p, 1, 0, a, length, Buffer(buf), 0); });
        break;
    case 1:
    case 2:
    case 5:
        // For these pages the page number is also the chip kind in the call.
        net.RUV_8000_Parameter(id, 0, 1, char(m_nPage), a, length, Buffer(buf), 0);
        break;
    case 3:
        if (family == 17) {
            // One byte is read even in word form, so the upper half then shows as 00.
            withProcess([&] { net.RUV_8000_Parameter(id, p, 1, 3, a, 1, Buffer(buf), 0); });
            // Each byte read goes to the trace as well. After OnRead16 the row shows only the last
            // of the sixteen values, while the trace has received each of them.
            if (!word) {
                std::snprintf(m_szTrace, sizeof m_szTrace, "%x  ", buf[0]);
                TraceDataEx(0, m_szTrace, 0, nullptr, 0);
            }
        } else {
            net.RUV_8000_Parameter(id, 0, 1, 3, a, length, Buffer(buf), 0);
        }
        break;
    case 4:
        withProcess([&] { net.RUV_8000_Parameter(id, p, 1, 4, a, length, Buffer(buf), 0); });
        break;
    case 12:
    case 13:
        net.RUV_8000_Parameter(id, m_nPage == 12 ? 0 : 255, 1, 8, a, length, Buffer(buf), 0);
        // The controller's registers are big-endian.
        ShowRow(row, word ? buf[0] * 256 + buf[1] : buf[0]);
        // Leaves before the shared line at the end, which takes the low byte first.
        return;
    case 14:
    case 18: {
        const bool wide = OfNewerGm(type);
        if (wide)
            withProcess([&] {
                net.RUV_8000_Parameter(id, p, 1, char(m_nPage == 14 ? 7 : 14), a, 2, Buffer(buf), 0);
            });
        else
            net.RUV_8000_Parameter(id, 255, 1, 7, a, 1, Buffer(buf), 0);
        // The width comes from the module type and not from the word box, so ShowRow, which
        // formats by that box, cannot be used. Bytes 34 12 show as 1234 and 4660, and the bar
        // stays where it is.
        const int value = wide ? buf[1] * 256 + buf[0] : buf[0];
        m_nRowValue[row] = value;
        m_bRowUpdating[row] = 1;
        std::snprintf(m_szText, sizeof m_szText, wide ? "%.4x" : "%.2x", unsigned(value));
        SetDlgItemText(kRows[row].hex, m_szText);
        std::snprintf(m_szText, sizeof m_szText, wide ? "%.4d" : "%.3d", value);
        SetDlgItemText(kRows[row].dec, m_szText);
        m_bRowUpdating[row] = 0;
        return;
    }
    case 15: {
        const bool for9135 = IsDlgButtonChecked(kFor9135) != 0;
        const bool sid = IsDlgButtonChecked(kSID) != 0;
        const int selector = for9135 ? (p < 0 ? 0 : p + (sid ? 0x10 : 0)) : (sid ? 1 : 0);
        net.RUV_8000_Parameter(id, selector, 1, char(for9135 ? 12 : 9), a, length, Buffer(buf), 0);
        buf[1] = 0; // the low byte only
        break;
    }
    case 16:
    case 17:
        net.RUV_8000_Parameter(id, 0, 1, char(m_nPage == 16 ? 10 : 11), a, 1, Buffer(buf), 0);
        break;
    default:
        return;
    }
    ShowRow(row, word ? buf[1] * 256 + buf[0] : buf[0]);
}

// Reads the first row's address sixteen times in page 3's form. The page number is borrowed
// because ReadRow and RowAddress take it from the member, and it must be put back before
// returning.
void D_KorvaneTest::OnRead16() {
    const BYTE page = m_nPage;
    m_nPage = 3;
    UpdateData(TRUE);
    for (int i = 0; i < 16; ++i)
        ReadRow(0);
    m_nPage = page;
}

// Turns a bar message into a position, then into a value, shows it and, on some pages, writes it.
// WritePage sends what the edits hold, so ShowRow has to come first.
void D_KorvaneTest::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
    int row = -1;
    // The bar is matched by address or by control ID, since the pointer may be another object for
    // the same control. A null bar matches no row.
    for (int r = 0; r < 3; ++r)
        if (bar == &m_Bar[r] || (bar && int(bar->GetDlgCtrlID()) == kRows[r].bar)) row = r;
    if (row < 0) return;
    int low = 0, high = 0;
    m_Bar[row].GetScrollRange(&low, &high);
    int next = m_Bar[row].GetScrollPos();
    switch (code) {
    case SB_LINELEFT:
        next -= m_nLineStep;
        break;
    case SB_LINERIGHT:
        next += m_nLineStep;
        break;
    case SB_PAGELEFT:
        next -= 16;
        break;
    case SB_PAGERIGHT:
        next += 16;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        // The thumb position arrives as 16 unsigned bits. On a word bar 0x8001 has to be read as
        // -32767, which stands for the value 1; a bar from 0 to 255 needs no sign.
        next = low < 0 ? int(short(pos)) : int(pos);
        break;
    default:
        break;
    }
    next = std::clamp(next, low, high);
    // A word bar spans -32768 .. 32767; a bar kept at 0 .. 255 (pages 16 and 17) gives its position.
    const int value = Word() && low < 0 ? (next + 0x8000) & 0xFFFF : next;
    // Repeated thumb messages and the closing message of a scroll often bring no new position.
    // Stopping here spares the module a repeated write.
    if (value == m_nRowValue[row]) return;
    ShowRow(row, value);
    // Sets the true position again, because ShowRow subtracts 0x8000 in word form even for a bar
    // kept at 0 to 255.
    m_Bar[row].SetScrollPos(next);
    // On the remaining pages a bar move changes only the display, and the value is sent when the
    // page button is pressed.
    if (m_nPage <= 5 || m_nPage == 16) WritePage();
}

// Moves the high byte of a word by one: 12F0 goes up to 13F0. The clamp stops at the ends without
// wrapping, so FFF0 goes up to FFFF. In byte form the buttons do nothing.
void D_KorvaneTest::OnStep256(UINT id) {
    for (int row = 0; row < 3; ++row)
        if (kRows[row].down == int(id) || kRows[row].up == int(id)) {
            if (!Word()) return;
            int low = 0, high = 0;
            m_Bar[row].GetScrollRange(&low, &high);
            const int step = kRows[row].up == int(id) ? 256 : -256;
            const int next = std::clamp(m_Bar[row].GetScrollPos() + step, low, high);
            m_Bar[row].SetScrollPos(next);
            ShowRow(row, (next + 0x8000) & 0xFFFF);
            // The pages written at once are fewer than for the bars: 5 and 16 are left out.
            if (m_nPage <= 4) WritePage();
        }
}

// Follows typing in a hex edit. The row is redrawn only when the text has its full number of
// digits, so a half-typed value is left alone, and nothing is sent to the module.
void D_KorvaneTest::OnValueChange(UINT id) {
    for (int row = 0; row < 3; ++row) {
        if (kRows[row].hex != int(id) || m_bRowUpdating[row]) continue;
        UpdateData(TRUE);
        const size_t digits = Word() ? 4 : 2;
        unsigned long value = 0;
        if (m_strValue[row].size() == digits && ParseHexDigits(m_strValue[row], &value))
            ShowRow(row, int(value));
    }
}
