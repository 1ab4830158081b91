// CCOM: border, label and meter overlays, tally and the audio monitor. Only the older boards' forms exist
// here (no 8000-series forms); each waits once with Check_Return.
#include <cstring>

#include "../commands/twin_frames.h"
#include "ccom_support.h"
#include "ctrl_zol/port/clock.h"

using namespace ctrl_zol::ccom;
using ctrl_zol::commands::Format;
namespace twin = ctrl_zol::commands;

namespace {

// The label frame holds at most 50 bytes: 17 + the text.
constexpr std::size_t kLabelTextMax = 33;
// The label sizes are 0 to 3 here (CZOL_Net knows 4 as well).
constexpr char kLabelSizeMax = 3;

} // namespace

// The older boards' form on every style: the border byte and three colour triples.
int CCOM::RUV_SetBorder(int id, int window, char width, unsigned char colours[3][3]) {
    if (!AnyId(id) || colours == nullptr) return 0;
    TraceLine(Format("COM:%d ID:%2d P:%2d---", m_ComPort, id, window).c_str(), "RUV_SetBorder");
    return SendFrame(*this, twin::ShortBorderFrame(id, window, B(width), colours[0]), id, false);
}

int CCOM::RUV_SetLabel(int id, int window, char* text, char flag, char* colour1, char* colour2, char size) {
    if (!AnyId(id) || text == nullptr || colour1 == nullptr || colour2 == nullptr) return 0;
    const std::size_t length = std::strlen(text);
    if (length > kLabelTextMax) return 0; // it would not fit the frame
    if (size > kLabelSizeMax) size = 1;
    TraceLine(Format("COM:%d ID:%2d P:%2d Str:%s size:%d---", m_ComPort, id, window, text, size).c_str(),
              "RUV_SetLabel");
    const auto lengthByte = static_cast<uint8_t>(length | (B(flag) << 7));
    return SendFrame(*this,
                     twin::LabelFrame(id, window, colour1, colour2, lengthByte, text, length, {B(size)}), id,
                     false);
}

// To every module (ID 15) nothing is awaited: a pause of 100 ms instead.
int CCOM::RUV_SetMeter(int id, int window, unsigned char a3, unsigned char a4, unsigned char a5,
                       unsigned char a6, unsigned char a7, unsigned char W, int H, int M0X, int M0Y, int M1X,
                       int M1Y, char a14) {
    if (!AnyId(id)) return 0;
    TraceLine(IdPrefix(m_ComPort, id).c_str(),
              Format("Meter0_Channel:%d Meter1_Channel:%d M0:X %d Y %d M1:X %d Y %d W %d H %d ---"
                     "RUV_SetMeter----",
                     a3, a4, M0X, M0Y, M1X, M1Y, W, H)
                  .c_str());
    const auto frame = twin::MeterFrame(id, {window, a3, a4, a5, a6, a7, W, H, M0X, M0Y, M1X, M1Y, B(a14)});
    if (id == 15) { // every module: nobody answers
        SendData(frame.data(), static_cast<int>(frame.size()));
        ctrl_zol::port::SleepMs(100);
        return 1;
    }
    return SendFrame(*this, frame, id, false);
}

int CCOM::RUV_AudioMonitor(int id, unsigned char CheckSource, unsigned char CheckAudio,
                           unsigned char* SourceType, unsigned char* groups,
                           unsigned char* CheckSDI_MSChannel) {
    if (!AnyId(id)) return 0;
    const auto bits = twin::PackAudioMonitorFlags(SourceType, CheckSDI_MSChannel);
    auto group = [groups](int i) { return groups ? groups[i] : 0; };
    TraceLine(IdPrefix(m_ComPort, id).c_str(),
              Format("CheckSource: %d,CheckAudio_In_Out: %d,t_sourcetype%d,Group[0]%d,Group[1]%d,Group[2]%d,"
                     "Group[3]%d,Group[4]%d,Group[5]%d,t_sdi_mschannel%d",
                     CheckSource, CheckAudio, bits.sources, group(0), group(1), group(2), group(3), group(4),
                     group(5), bits.channels)
                  .c_str());
    return SendFrame(*this, twin::AudioMonitorFrame(id, CheckSource, CheckAudio, bits, groups), id, false);
}

// The short form on every style (no t3 for RUV-8004 boards, ZOL-8000 boards not refused).
int CCOM::RUV_Tally(int id, int window, unsigned char t1, unsigned char t2, unsigned char* colour) {
    if (!AnyId(id)) return 0;
    TraceLine(IdPrefix(m_ComPort, id).c_str(), "RUV_Tally");
    return SendFrame(*this, twin::TallyFrame(id, window, t1, t2, colour, false, 0), id, false);
}
