// CZOL_Net, the library's link class: one block per command family, each naming its source file.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "ctrl_zol/net_socket.h"
#include "ctrl_zol/parallel_device.h"
#include "ctrl_zol/port/serial_port.h"
#include "ctrl_zol/win_types.h"

// Drives a chain of modules over one link, TCP or serial, with m_LinkMode naming the kind in use.
// A link is opened first; command methods then send bytes to a module id and wait for its reply.
// On the network side a receive thread hands replies over through m_ReplyBuf, m_ReplyLen and
// m_ReplyReady, guarded by m_ReplyMutex, while the s-commands read the COM port themselves. That
// reply state exists once per object, so two commands must not overlap. What commands learn or set
// is kept in per-module arrays, which let the accessors answer without I/O.
constexpr int kReplyBufSize = 30725;
// Sizes m_SerialReply only. It is far below kReplyBufSize, so a length that fits the network
// buffers, say 1000, does not fit the serial one.
constexpr int kSerialReplySize = 500;
// The body counts the closing acknowledgement, 00 FF 5A A5 and the status. Those take 5 bytes, so
// a body of 100 leaves at most 95 bytes of data.
constexpr int kSReplyMax = 100; // longest s-command reply body accepted (the bytes after its length)

// Values of CZOL_Net::m_LinkMode.
constexpr BYTE kLinkSerial = 0;
constexpr BYTE kLinkNetwork = 1;
// Neither of the two transports, so code that treats "not serial" as "network" would take this
// value for a live TCP link. Compare against the exact constant.
constexpr BYTE kLinkNoIo = 99; // no I/O

// Reply kinds of CZOL_Net::Check_Return.
enum ReplyKind : int {
    kReplyAck = 1,
    kReplyProbe = 2,
    kReplyData = 3,
    kReplyAny = 4,
    kReplyDataAck = 5,
    kReplyIdentify = 6,
    kReplyDviSwitcher = 7,
    kReplyRs485Ok = 8,
    kReplyPloxDevice = 9,
    kReplyRgbhvText = 10,
    kReplyBios = 11,
    kReplySubIdStyle = 12,
    kReplyPloxDevice13 = 13,
    // The values jump from 13 to 71, so they cannot index a table or bound a loop. The enum is
    // unscoped with int as its base, which is why an enumerator passes straight into the int
    // `kind` of Check_Return; the compiler therefore accepts an unlisted number there too.
    kReplyRs485Device = 71,
};

// Swaps the two bytes of a 16-bit value.
unsigned short ByteSwap16(unsigned short value);

// One link (TCP or serial) to a chain of modules. IsOnline, SetOption_m_hWnd and SetTrace_m_hWnd are
// safe from any thread; commands are issued by one caller at a time.
class CZOL_Net {
  public:
    // Apart from m_ReadFileCrcError, the plain int, byte and array members below have no
    // initialiser in the class. The constructor has to give them their start values, and a member
    // added later needs the same, or its first read yields an indeterminate value.
    CZOL_Net();
    // Members are destroyed in reverse order of declaration: m_ReplyCv and m_ReplyMutex go first
    // and the two sockets much later. The link threads use that lock, so they must have finished
    // before the destructor body ends; one still publishing a reply would lock a destroyed mutex.
    ~CZOL_Net();
    // The object owns sockets, a serial port, a mutex and state that other threads write to, none
    // of which can be meaningfully duplicated. Deleting the copy operations also suppresses the
    // implicit moves, so pass a link by reference or pointer.
    CZOL_Net(const CZOL_Net&) = delete;
    CZOL_Net& operator=(const CZOL_Net&) = delete;

    // Object and accessors, no I/O (czol_net.cpp).
    void SendState(char state);
    // The result is a snapshot of a flag the link threads can change at once. A nonzero answer
    // does not promise that the next command gets a reply, so its own result still has to be
    // checked.
    int IsOnline();
    void SetOption_m_hWnd(HWND wnd);
    void SetTrace_m_hWnd(HWND wnd);
    int PLOX_GetZOLStyle(int ID);
    // The versions are stored as uint32_t, but `out` is an unsigned long, which is 8 bytes on
    // 64-bit Linux. Pass the address of a real unsigned long; a cast uint32_t pointer would let
    // the write run 4 bytes past the variable. Being free of I/O, the accessor can only report
    // what an earlier exchange stored.
    void GetBIOSver(int ID, unsigned long* out);
    void GetMBDBIOSver(int ID, unsigned long* out);
    void GetMBABIOSver(int ID, unsigned long* out);
    void GetOSDBIOSver(int ID, unsigned long* out);
    void GetUBBIOSver(int ID, unsigned long* out);
    void GetUB1601ver(int ID, unsigned long* out);
    // m_MBstyle holds unsigned bytes while `out` is plain char. Where char is signed, a stored
    // 0x80 reads back as -128, so cast to unsigned char before comparing or indexing.
    void GetMBstyle(int ID, char* out);
    void GetUB1601style(int ID, unsigned short* out);
    unsigned char IsIPBoard(int ID);

    // Connection (net_connect.cpp).
    int PingIP(const char* address);
    int NetConnect(unsigned long unused, const char* address, unsigned char* out);
    int NetConnect_IPEPC(const char* address, unsigned char* out, unsigned char quiet);
    int NetConnect_IPConverter(const char* address, unsigned int port);
    int ReConnect(unsigned long address, const char* addressText);
    int CloseNet();
    int CloseNet_IPConverter();
    bool PLOX_Disconnect(int ID);

    // Serial connection (serial_connect.cpp).
    int OpenCOM(int port, int baud, unsigned char* out);
    int OpenCOM_IPConverter(int port, int baud);
    int OpenCOM_IPConverter1(int port, int baud, unsigned char* out);
    void DallasReset();
    int DallasReset_ReturnRead();
    void Net_SETDTR();
    void Net_CLRDTR();
    int CloseCOM();
    int PLOX_InsideCloseCom();
    int EchoCheck();

    // Serial detection (serial_detect.cpp).
    bool PLOX_AutoDetectZOL(int port, char* baudIndex, unsigned char* out, unsigned char mode, HWND wnd);
    bool ReconnectZOL(int port, char* baudIndex, unsigned char* out, unsigned char mode, HWND wnd);
    bool PLOX_AutoDetect_UpBIOS(int port, char* baudIndex, unsigned char* out, unsigned char mode);
    int PLOX_AutoDetect_WinbondBIOS(int port, int unused);
    int AX11015ReadDataEx_T(char* buffer, int length, int polls, HWND wnd);

    // Winbond loader (winbond_loader.cpp).
    BYTE WinbondLoaderHandshake(int rateIndex);

    // Frame transport and reply waits (reply_wait.cpp).
    int SendData(const unsigned char* bytes, int count);
    // The waiting half of a command: SendData puts the bytes on the link and this call collects
    // the answer. `kind` is a ReplyKind and must suit the command just sent. The network wait
    // takes the same three arguments, whereas SerialWait has no `kind`, so the distinction between
    // kinds is not passed on to it.
    int Check_Return(int kind, int id, int timeout);
    int Check_longtime_Return(int style);
    // The group goes into the low nibble of the address byte and the id into the high one. For id
    // 3, group 0xB and two data bytes a CommandFrame is 55 AA 3B C4 02 FD b c plus the trailing
    // byte: 2 data bytes and 7 of overhead, 9 in all. FrameAddress masks both values to 4 bits, so
    // id 16 would address module 0.
    char SendTwoBytes(int ID, int group, unsigned char b, unsigned char c);

    // Serial transport (serial_transport.cpp).
    int ComWrite(const unsigned char* bytes, int count);
    int ComWriteByte(unsigned char byte);
    // Takes plain char, where a byte such as 0xAA may be held as -86. The bit pattern is the same,
    // so only code that compares or widens the values has to cast.
    int SendData_signed(char* bytes, int count);
    int SendDataByByte(const unsigned char* bytes, int count);
    int ReadData(unsigned char* buffer, int maximum);
    int PLOX_ClearBuffer();
    int ReadDataEx(unsigned char* buffer, int length, int ID, int polls);
    // The third argument is the poll count, while in ReadDataEx the third is the module id and the
    // polls come fourth. All are ints, so a call changed from one to the other has to have its
    // arguments reordered by hand.
    int ReadDataEx_T(char* buffer, int length, int polls);
    int ReadSerialReply(unsigned char* buffer, int length, int mode, int flag);
    int ComInQueue();

    // Probes (commands/probes.cpp).
    int ZOL_device(int ID);
    int PLOX_Device(unsigned char* out, unsigned char mode);
    int Master_Device(unsigned char* out);
    int ReadStyleEx(unsigned char* buffer, int length, int polls);
    int NewCheckModule(int ID, unsigned char subID, int unused);
    bool NewCheckZOL8000Module(int ID, unsigned char* out, unsigned char unused, int polls);
    int SAA7115_Reg(unsigned char ID, unsigned char group, unsigned char reg, unsigned char value);

    // Switch boxes (commands/switch_boxes.cpp).
    int DVISwitcher_device(int address);
    int RS485Switcher_device(int address);
    int DVISwitcher_ChangeDVI(int address, unsigned char channel);
    int RS485Switcher_Change485(int address, unsigned char channel);
    int RGBHVSwitcher_ChangeVideo(unsigned char input, unsigned char output, unsigned char letter,
                                  char* error);
    int RGBHVSwitcher_SendCommand(char* text, int unused, char* reply, int length);

    // Generic command (commands/generic_setting.cpp).
    int RUV_ANY(int ID, char type, unsigned char* info, unsigned char Sid);
    int RUV_IsCrop(int ID, char process, char onoff, unsigned char unused);
    int RUV_IsCekReturn(int ID, char flag);
    // A CommandFrame carries its data length in one byte, N followed by ~N, so a single frame
    // holds at most 255 data bytes even though `count` is unsigned. A block of 300 bytes needs two
    // such frames. Nothing is returned, so the outcome cannot be read from the call.
    void RUV_Senddata(int ID, unsigned char* bytes, unsigned count);

    // Parameter access (commands/parameter_block.cpp).
    int RUV_8000_Parameter(int ID, int page, char RW, char nIC, unsigned address, unsigned length,
                           char* buffer, unsigned char subID);
    int RUV_VideoAudio_State(int ID, unsigned char* out);
    // Unlike RUV_VideoAudio_State, this call is told how much room `out` has. `capacity` is
    // unsigned, so a negative int passed by mistake turns into a huge size and the limit loses its
    // effect.
    int RUV_8000_GetExDATA(int ID, char* out, unsigned capacity);

    // Bitmap label (commands/bmp_label.cpp).
    int RUV_BMPLabel(int ID, int unused, int P, unsigned char unused2, unsigned short width,
                     unsigned short height, unsigned char* bitmap);

    // Firmware packets (commands/firmware_packet.cpp).
    int FWPerPacket_8028(int ID, int nChip, unsigned type, unsigned length, unsigned char* bytes);
    int FWPerPacket_EPF(int ID, int mode, int bank, unsigned address, unsigned length, unsigned char* bytes);

    // Identity queries (commands/firmware_version.cpp, commands/network_address.cpp).
    int PLOX_Get_BIOSVersion(int ID, int subID, unsigned char* text);
    int PLOX_Get_SubIDStyle(int ID, unsigned char* pairs);
    char PLOX_RWC2IP(int ID, char RW, char* address, char* mask);

    // Board state (commands/board_state.cpp).
    int RUV_GetAudioBoardState(int id, unsigned char* state, unsigned char unused);

    // Module files (commands/module_files.cpp, commands/teq_files.cpp).
    char PLOX_ReadWriteFile(int id, int op, char* name, char* buf, int* len, unsigned char sid);
    int TEQ_RWData_8000(int id, unsigned char op, unsigned char mode, char* name, int* len,
                        unsigned char* buf, unsigned char sid);

    // Flash (commands/flash_commands.cpp).
    int PLOX_WriteTempFileToFlash(int id, int kind, unsigned char sid);
    int PLOX_ClearFlash(int id, unsigned char area);
    int PLOX_SetAutoDetect(int id, char on);
    int PLOX_ResetZol(int id);

    // Text commands (commands/text_commands.cpp).
    char RUV_ASCIICOMM(char* text, int len);
    char RUV_LoadFile(int id, char* name, unsigned char quoted);
    char RUV_ModuleLoadFile(int module, int sub, char* name);
    char Module_Timing(int module, unsigned char unused, unsigned char timing);
    char RUV_SetMode(int module, unsigned char mode, int kind);

    // Firmware, font and logo uploads (commands/uploads.cpp).
    int PLOX_UploadBIOS(int id, char* name, char* image, unsigned long len);
    int PLOX_Upload_EPC1_Font(int id, char* name, char* data, unsigned long len, HWND progress, char kind,
                              unsigned long packet);
    int PLOX_Upload_ScreenLogo(int id, char* name, char* data, unsigned long len, HWND progress);

    // Controller-window uploads and banks (commands/controller_window.cpp).
    int PLOX_Upload_ScreenLogo_Slave(int id, char* data, unsigned long len, HWND progress, int packet,
                                     unsigned short bank, unsigned char mode);
    int PLOX_Slave_Load_Save_Bank(int id, unsigned char sid, char op, unsigned char bank);
    int TEQ_Upload_MeterLabel(int id, char* data, unsigned long len);

    // Logo download (commands/logo_download.cpp).
    int PLOX_Download_ScreenLogo(int id, char* fileName, unsigned int packet, HWND progress);

    // Module settings (commands/module_settings.cpp).
    int RUV_SetEEPROM_SetDefault(int id, int sid, unsigned char flag);
    int RUV_OSD_TopBoard_FPGA(int id, char address, char value, unsigned char unused);
    int RUV_FrameMemByPass(int id, unsigned char mode);
    int RUV_DCLKShift(int id, char shift, unsigned char unused);
    int RUV_FrameLock(int id, char on, int line);
    int RUV_Adj_Underscan(int id, int P, char l, char t, char w, char h, char sw, unsigned char unused);
    int RUV_Monitor_AutoScan(int id, char on);
    int RUV_Set_DVIAnalog(int id, char mode);
    int RUV_CheckState(int id, unsigned char* block, unsigned char unused);
    char RUV_Check_Signal(int id, int process, char mode, unsigned char unused);
    int RUV_Check_SignalType(int id, unsigned char* types, unsigned char style20Byte);
    int RUV_GetGPIOStatus(int id, unsigned char* flag, unsigned char unused);
    int RUV_GetAnalogClockSize(int id, int* width, int* height, unsigned char unused);
    int RUV_Insidevari(int id, int pos, unsigned int type, int value);

    // Window state (commands/window_state.cpp).
    int ZOL_BringToTop(int ID, int kind, int P, unsigned char unused);
    int PLOX_BringToBottom(int ID, int P, char sid);
    int Tessel_SelectVideoSource(int ID, int P, int source, unsigned char unused);
    int PLOX_SelectSource(int ID, int P, int source);
    int PLOX_Mcto_VGASelectSource(int ID, int P, int source);
    int Tessel_Set_FullScreen(int ID, int P, unsigned char sid);
    int PLOX_Open_Close_Image(int ID, int P, int on);
    int PLOX_OpenCloseAllImage(int ID, char on);
    int PLOX_Ali_FadeTime(int ID, int seconds);
    int PLOX_Ali_FadeLevel(int ID, char level);
    int ZOL_SetColorKEY(int ID, const char* key, unsigned char sid);
    int ZOL_SetVideoStandard(int ID, int standard, unsigned char unused);
    int PLOX_Set_SerialComA(int ID, char mode);
    int Tessel_Check_Signal(int ID, int P, unsigned char unused);

    // Picture adjustment (commands/picture_adjust.cpp).
    int Tessel_Set_VideoAdj(int ID, int P, int source, int standard, int brightness, int contrast,
                            int saturation, int hue, char fullHeight, int height, unsigned char unused);
    int PLOX_Adjustment(int ID, int P, int index, int value);
    // The serial twins' fifteen items (9-14 the factory Cb/Cr registers) and the store to flash, on
    // this link whatever its kind.
    int PLOX_AdjustmentItem(int ID, int P, int item, int value);
    // Takes neither a window nor an item, only the module id. It therefore belongs after the last
    // PLOX_AdjustmentItem call of a series, rather than after each single item.
    int PLOX_AdjustmentToFlash(int ID);
    int PLOX_AutoGainImageAdjustment(int ID, int P, char mode, unsigned char* unused);
    int RUV_HD_Adjustment(int ID, int P, int address, int value, unsigned char sid);
    // `addresses` and `values` run in parallel, entry i of one belonging to entry i of the other,
    // and both need at least `n` entries. The element types differ, bytes against ints, and `n` is
    // a byte, so a count of 256 would arrive as 0.
    int ZOL_Adjustment(int ID, int P, unsigned char n, unsigned char* addresses, int* values,
                       unsigned char sid);
    int RUV_8000_VideoBlack(int ID, int unused, int process, unsigned char sw, unsigned char threshold,
                            unsigned char area);
    int RUV_8000_Phase(int ID, int unused, int process, char low, char high);
    int RUV_YDelay(int ID, int type, int value);
    int RUV_Gamma(int ID, char* rgb, char unused);
    int RUV_VGA_Gain(int ID, int process, unsigned char* rgb, unsigned char bit);
    int ZOL_Manual_AdjSourcePos(int ID, int process, RECT rect, unsigned char unused);

    // Chip registers and the parallel port (commands/chip_registers.cpp).
    char SAA7114WriteByte(int ID, int P, char reg, char value);
    int Adj_7114(int ID, int P, int reg, int value, unsigned char unused);
    char ASIC_WriteByte(int ID, char reg, char value, unsigned char unused);
    // `n` is plain char. Where char is signed a count above 127 turns negative, for example 200
    // becomes -56, so keep it within 0 to 127.
    char FPGA_WriteData(int ID, char n, char* data, unsigned char unused);
    int Chip_Gm5020(int ID, int reg, int value);
    char DebugMode(int ID, char mode);
    void SetVideo_CT(int ID, int P, int standard, int value, int inputLines, int outputLines);
    void SetVideo_SN(int ID, int P, int standard, int value, int inputLines, int outputLines);
    int OpenParallel();
    int CloseParallel();
    // Works on the port that OpenParallel leaves in m_hParallel, so it has to be opened first.
    // Port numbers from 0x8000 up do not fit a positive short: 0xE010 arrives as -8176 and must be
    // converted to an unsigned 16-bit value before it is used as an address.
    short Parallel_In32(short port);
    int Parallel_Out32(short port, char value);

    // Overlays of RUV modules: borders, labels, clocks, meters, safe areas (commands/overlay_border.cpp,
    // overlay_label.cpp, overlay_clock.cpp, overlay_meter.cpp, overlay_safe_area.cpp, overlay_switch.cpp).
    int RUV_SetBorder(int id, int P, char border, unsigned char* colours, unsigned char extra,
                      unsigned char sid);
    int RUV_SetLabel(int id, int P, char* text, char flag, char* textColour, char* backColour, char OsdSize,
                     char extra, unsigned char unused);
    int RUV_SetLabel_8000(int id, int P, char* text, char Label_Transparency, char* textColour,
                          char* backColour, char OsdSize, char extra, unsigned char L_F_IsTransparency,
                          unsigned char sid, unsigned char textFlags);
    int RUV_SetLabel_8000_R2(int id, int P, char* text, char Label_Transparency, char* textColour,
                             char* backColour, char OsdSize, unsigned char extra, int unused1, int unused2,
                             unsigned char unused3);
    int RUV_Clock(int id, unsigned char unused, RECT rect, unsigned char* colour1, unsigned char* colour2,
                  unsigned char clockByte, unsigned char CountType, unsigned char* Time, char* text,
                  unsigned char* colour3, unsigned char* colour4, unsigned char OsdSize,
                  unsigned char IsClockShow, unsigned char textFlags, unsigned char IsBorderShow,
                  unsigned char style20Byte, unsigned char extendparameter);
    int RUV_SetMeter(int id, int P, unsigned char a3, unsigned char a4, unsigned char a5, unsigned char a6,
                     unsigned char a7, unsigned char W, int H, int M0X, int M0Y, int M1X, int M1Y, char a14);
    int RUV_SetMeter_8000(int id, int P, unsigned char OVU_Level, unsigned char Source,
                          unsigned char Meter_Width, unsigned char Transparency, char IsShow, char IsShow1,
                          unsigned char high, unsigned char low, char IsTestmode, unsigned char M12_Group,
                          unsigned char M34_Group, unsigned char Gain, unsigned char unused);
    int RUV_SetSafeArea(int id, int P, unsigned char s1, unsigned char s2, unsigned char marker,
                        unsigned char sid, unsigned char* area);
    int RUV_CloseAllOSD(int id, char on, unsigned char unused);

    // TEQ meters, labels and alarms (commands/teq_meters.cpp).
    int TEQ_SetMeter_8000(int id, unsigned char flag, int count, int itemLength, unsigned char* items,
                          int unused);
    // `items` is one flat block whose extent follows from `count` and `itemLength`; 10 items of 20
    // bytes take 200 bytes. The pointer carries no size, so both numbers must match the buffer. An
    // array of structs fits only if its sizeof, padding included, equals `itemLength`.
    int TEQ_SetLabel_8000(int id, unsigned char flag, int count, int itemLength, unsigned char* items,
                          int extra);
    int TEQ_SetAlarm_8000(int id, int length, unsigned char* block);

    // Audio monitors (commands/audio_monitor.cpp).
    int RUV_AudioMonitor(int id, unsigned char CheckSource, unsigned char CheckAudio,
                         unsigned char* SourceType, unsigned char* bytes, unsigned char* CheckSDI_MSChannel,
                         unsigned char unused);
    int RUV_AudioMonitor_8000(int id, int process, unsigned char IsCheckAudio, unsigned char MeterLR,
                              unsigned char MSChannel, unsigned short* delays, unsigned char unused,
                              unsigned char* extra);
    int TEQ_AudioMonitor_8000(int id, unsigned char source, unsigned char sid);

    // Tally and TSL maps (commands/tally.cpp).
    int RUV_Tally(int id, int P, unsigned char t1, unsigned char t2, unsigned char* colour, unsigned char t3);
    int RUV_Tally_8000(int id, unsigned char Isshow, unsigned char IsFlash, unsigned char* colour,
                       unsigned char* TallyTable, unsigned char* GPILableColor, unsigned char* GPIBorderColor,
                       unsigned char* SerialLableColor, unsigned char* SerialBorderColor, int sid);
    int RUV_Tally2Address(int id, unsigned char* map, unsigned char sid);

    // Alarm (commands/alarm.cpp).
    int RUV_Alarm_8000(int id, unsigned short Switch, unsigned char NVSwitch, unsigned char NASwitch,
                       unsigned char VCSwitch, unsigned char CCSwitch, unsigned char* reactiontime,
                       unsigned char* B8, unsigned char* B9, unsigned char* B10, unsigned char A11,
                       unsigned char* B12, unsigned char* B13, unsigned char* B14, unsigned char A15);

    // Output mode (commands/output_mode.cpp).
    int ZOL_Setmode(int ID, int mode, unsigned char sid);

    // Window placement (commands/window_placement.cpp).
    int Tessel_Set_VideoPos(int ID, int P, int standard, int mode, int left, int top, int right, int bottom,
                            int dx, int dy, int dw, int dh, char sizeMode, int traced1, int traced2,
                            int unused1, int unused2, unsigned char extValue, POINT point1, POINT point2,
                            unsigned char extFlag, unsigned char* extPair);
    int ZOL_HideVideo(int ID, int P, int standard, unsigned char unused);
    int Cadrane_Pos(int ID, int v1, int v2, int v3, int v4, int v5, int v6, int v7, int v8, int v9, int v10,
                    int v11, int v12, int v13, int v14, int v15, int v16, int v17, int v18, int v19, int v20,
                    unsigned char unused);

    // PLOX position and crop (commands/plox_position.cpp).
    int PLOX_Set_Position(int ID, int P, int outWidth, int outHeight, int left, int top, int right,
                          int bottom, int dx, int dy, int dw, int dh, char raise);
    // Four of the arguments are RECTs passed by value, so the compiler cannot notice two of them
    // being swapped. Mind the order: source, window, then the window's offsets before the source's
    // offsets.
    int PLOX_Set_PosCrop(int ID, int P, int unused, POINT outSize, RECT source, RECT window,
                         RECT windowOffsets, RECT sourceOffsets, char unused2);
    int PLOX_Set_Crop(int ID, int P, int sourceLeft, int sourceTop, int sourceRight, int sourceBottom,
                      int destLeft, int destTop, int destRight, int destBottom);
    int ZOL_8000_Crop(int ID, int P, RECT crop, unsigned char sid);

    // PLOX text overlay (commands/plox_text.cpp).
    int PLOX_Set_OSD(int ID, int P, int left, int top, int width, int height, int dx, int dy, int dw, int dh,
                     int column, int row, int attribute, int colour1, int colour2, const char* line1,
                     const char* line2, const char* line3, const char* line4, char clear);
    int PLOX_Set_OSD1(int ID, int P, int X, int Y, int attribute, int colour1, int colour2, const char* line1,
                      const char* line2, const char* line3, const char* line4, char clear);
    int PLOX_Set_OSDPos(int ID, int P, int left, int top, int width, int height, int dx, int dy, int dw,
                        int dh, int column, int row);
    int PLOX_Set_OSDPos1(int ID, int P, int X, int Y);

    // Decoder crop and full screen (commands/decoder_crop.cpp).
    int re_crop(int ID, int P, int Xin_offset, float Xin_fp, int outputWidth, float inputLines,
                int outputLines, int verticalStart, int verticalCrop, char flag);
    void FullScreenCrop(int ID, int P, char standard, int contrast, int saturation, unsigned short x,
                        unsigned short y, unsigned short width, unsigned short height, char flag);
    int RUV7114_Fullscreen(int ID, int P, int mode, int standard, int horizontalStart, int horizontalValue,
                           int verticalStart, int verticalCrop);

    // Serial s-commands (commands/s_commands.cpp): their own frame (55 AA ID<<4 ~ N16 code parameters) and
    // reply (L16, data, 00 FF 5A A5 status), read straight from the COM port. Each returns the reply check's
    // status, 0 on failure (also on a network link). Data outputs receive the reply body, acknowledgement
    // included, so they hold at least kSReplyMax bytes (sAccessIC reads: 1024).
    unsigned char sSetResolution(int ID, unsigned char sub, unsigned char value);
    // The return value is a status and not a plain success flag. A local failure gives 0, the same
    // value as kAckError, so those two cannot be told apart, while kAckRefused is 0xFF and thus
    // nonzero. Compare with kAckDone; a bare truth test would count a refusal as success.
    unsigned char sSetColorKey(int ID, unsigned char sub, const unsigned char* key);
    unsigned char sSwitchFullScr(int ID, unsigned char sub, unsigned char value);
    // Coordinates and sizes are unsigned 16-bit values, so a window partly off the left edge
    // cannot be passed as a negative number: -1 would arrive as 65535. Clip to 0 or above before
    // the call.
    unsigned char sSetPositionSize(int ID, unsigned char sub, unsigned char a, unsigned char b,
                                   unsigned short x, unsigned short y, unsigned short width,
                                   unsigned short height);
    unsigned char sGetModuleType(int ID, unsigned char sub);
    unsigned char sBringToTop(int ID, unsigned char sub, unsigned char value);
    unsigned char sGetVideoAudioState(int ID, unsigned char sub, unsigned char* data);
    unsigned char sLabel(int ID, unsigned char sub, unsigned char value, const unsigned char* record);
    unsigned char sBorder(int ID, unsigned char sub, unsigned char a, unsigned char b, unsigned char c,
                          unsigned char d, const unsigned char* block);
    unsigned char sGetUBType(int ID, unsigned char sub);
    unsigned char sImage(int ID, unsigned char sub, unsigned char image, unsigned char n,
                         const unsigned char* bytes);
    unsigned char sUnderScan(int ID, unsigned char sub, unsigned char a, unsigned char b, char left, char top,
                             char width, char height);
    unsigned char sGamma(int ID, unsigned char sub, const unsigned char* rgb);
    // One buffer pointer serves both directions, and on a read it must have room for 1024 bytes
    // whatever `length` asks for. `address` and `length` are 16-bit, so 65536 wraps to 0; split
    // larger ranges before calling.
    unsigned char sAccessIC(int ID, unsigned char sub, unsigned char bank, unsigned char direction,
                            unsigned char device, unsigned short address, unsigned short length,
                            unsigned char* buffer);
    unsigned char sSetOverlayMode(int ID, unsigned char sub, unsigned char value);
    unsigned char sToBottom(int ID, unsigned char sub, unsigned char value);
    unsigned char sSelectSource(int ID, unsigned char sub, unsigned char a, unsigned char b);
    // `length` points to an unsigned short, whereas the module file calls use int pointers. The
    // two are not interchangeable: a cast int pointer would have only 2 of its 4 bytes written.
    // Lengths here end at 65535.
    unsigned char sAccessFile(int ID, unsigned char sub, unsigned char op, const char* name,
                              unsigned short* length, unsigned char* buffer);
    unsigned char sGetModuleIDNType(int ID, unsigned short* length, unsigned char* data);
    unsigned char sWriteFileToFlash(int ID);
    unsigned char sDisconnectSerial(int ID);
    unsigned char sGetMasterType(int ID, unsigned char* data);
    unsigned char sSetBaudRate(int ID, unsigned char rate);
    unsigned char sAudioMonitor(int ID, unsigned char a, unsigned char b, unsigned char c, unsigned char d,
                                unsigned char e);
    unsigned char sTallyAddressMapping(int ID, unsigned char a, const unsigned char* map);
    unsigned char sMeter(int ID, unsigned char a, unsigned char b, const unsigned char* bytes);
    unsigned char sTally(int ID, unsigned char a, unsigned char b, const unsigned char* record);
    unsigned char sAlarm(int ID, unsigned char a, unsigned char b, unsigned char c, unsigned char d,
                         unsigned char e, unsigned char f, const unsigned char* p, const unsigned char* q,
                         const unsigned char* r, const unsigned char* s);
    unsigned char sAutoAspectRatio(int ID, unsigned char sub, unsigned char a, unsigned char b);
    unsigned char sOutputTiming(int ID, unsigned char sub, unsigned char value);
    unsigned char sSetSafeArea(int ID, unsigned char sub, unsigned char a, unsigned char b);
    unsigned char sDCLKShift(int ID, unsigned char sub, unsigned char value);
    unsigned char sGetBIOSVer(int ID, unsigned char sub, unsigned short* length, unsigned char* data);
    unsigned char sSetBMPLabel(int ID, unsigned char sub, unsigned char label, unsigned short width,
                               unsigned short height, const unsigned char* bitmap);

    // Link operations of a program that builds its own into the class (the console does): the file it
    // names declares them; Ctrl_ZOL neither declares nor defines any.
#ifdef CTRL_ZOL_PROGRAM_MEMBERS
#include CTRL_ZOL_PROGRAM_MEMBERS
#endif

    // Helpers of the command families (czol_net.cpp, reply_wait.cpp).
    // Link label "IP:%s ID%2d ---" ("IP:%s ---------" for ID 255) into `out`.
    void FormatLabel(char* out, std::size_t size, int id) const;
    // Per-command trace line (label + text) to the trace window; nothing when none is set.
    void SendTraceLine(const char* label, const char* text);
    // Posts LinkEvent to the option window, when one is set.
    void PostLinkEvent(WPARAM wParam);
    // Hands the link's reply state back to the receive thread.
    void ReleaseReply();

    // Members, public: the command families read and write them directly.
    // 1 when the last file read (PLOX_ReadWriteFile op 1) came with a CRC that does not match its data.
    int m_ReadFileCrcError = 0;
    // Room for 255 characters and the terminating zero. There is one such buffer per link and no
    // lock on it, so text kept here lasts only until the next method that writes to it.
    char m_ScratchText[256];
    unsigned char m_SerialReply[kSerialReplySize];
    int m_ComPort;
    ctrl_zol::port::SerialTransfer m_osRead;
    ctrl_zol::port::SerialTransfer m_osWrite;
    // Declared after the two transfer objects and so destroyed before them. The port is gone by
    // the time m_osRead and m_osWrite are torn down; moving it above them would reverse that
    // order.
    ctrl_zol::port::SerialPort m_hComm;
    int m_bComOpen;
    int m_ConnectToPcID;
    int m_WndWidth[15][8];
    int m_WndHeight[15][8];
    BYTE m_Style[16];
    BYTE m_SubStyle[16];
    // Has 15 entries while m_Style and m_SubStyle have 16. The id nibble of an address byte can be
    // 15, which is a valid index for the 16-entry arrays but lies past the end of this one. Check
    // an index against the array actually used, not against one common limit.
    int m_IsSubModule[15];
    BYTE m_BoardClass[16];
    NetSocket m_DataSocket;
    NetSocket m_CheckSocket;
    // Shared with the link threads: the reply hand-over (buffer and length written under the reply
    // lock before the flag is raised), the online flag and the windows.
    std::atomic<BYTE> m_ReplyReady;
    // The bytes are not atomic; they rely on m_ReplyMutex and on the order of publication. Until
    // m_ReplyReady is raised the contents and m_ReplyLen may belong to an older or half-written
    // reply, so test the flag first, then read the length, then the bytes.
    BYTE m_ReplyBuf[kReplyBufSize];
    std::atomic<int> m_ReplyLen;
    // Has the same size as m_ReplyBuf, so a whole reply of up to 30725 bytes can be copied across.
    // Change both through kReplyBufSize, or a long reply would overrun the smaller buffer.
    BYTE m_ReadData[kReplyBufSize];
    int m_SendState;
    // Signed, so a status of 0xFF is held as -1. kAckRefused promotes to 255 in a comparison, and
    // -1 == 255 is false; cast this member to BYTE before comparing it with that constant.
    signed char m_AckStatus;
    std::atomic<int> m_IsOnline;
    // Another thread may replace the window between two reads. Code that tests the handle and then
    // posts to it should load it once into a local, so that the handle tested is the one used.
    std::atomic<HWND> m_hOptionWnd;
    std::atomic<HWND> m_hTraceWnd;
    int m_AdjA[16][8];
    int m_AdjB[16][8];
    int m_AdjC[16][8];
    // The second index runs from 0 to 3 here and from 0 to 7 in m_AdjA, m_AdjB and m_AdjC, so a
    // loop over eight windows cannot be reused on this table.
    int m_OutSize[16][4];
    int m_LastRect[16][4];
    int m_LastCrop[16][4];
    int m_ScreenSize[16][2];
    int m_VideoStandard[16];
    int m_ResIndex[16];
    int m_ReadFileReturnlen;
    int m_UseCheckLink;
    int m_AudioBit7A[15];
    int m_AudioBit7B[15];
    int m_AudioBit6[15];
    int m_AudioStateKnown[15];
    BYTE m_BoardState[15];
    int m_UploadFlag;
    // A plain std::string outside the group shared with the link threads. Assigning it while
    // another thread reads it is a data race, so leave it to the thread that issues the commands.
    std::string m_IP;
    int m_ToPCStyle;
    int m_CropA[15];
    int m_CropB[15];
    int m_CropC[15];
    int m_CropD[15];
    // One register byte covers four windows, so changing one of them means altering its bit in
    // this copy and writing the whole byte. Window P has the mask 0x10 << P, so window 2 is 0x40.
    // A write to the register that does not update the copy would be undone by the next change to
    // another window.
    BYTE m_Register74[15]; // ASIC register 0x74 as last written to each module: bits 4-7 windows 0-3
    BYTE m_InsideBytes[16][8];
    int m_BaudIndex;
    BYTE m_LinkMode;
    // Shared ownership: a copy of the pointer held during an access keeps the device object alive
    // even if this member is reset in the meantime. The object is released when its last holder
    // lets go.
    std::shared_ptr<ctrl_zol::ParallelDevice> m_hParallel; // the open parallel port, null when closed
    uint32_t m_BIOSver[15];
    uint32_t m_MBDBIOSver[15];
    uint32_t m_MBABIOSver[15];
    uint32_t m_OSDBIOSver[15];
    uint32_t m_UBBIOSver[15];
    uint32_t m_UB1601ver[15];
    BYTE m_IsIPBoard[16];
    BYTE m_MBstyle[15];
    uint16_t m_UB1601style[15];
    // Each text has 100 bytes, thus 99 characters and the terminating zero; longer version texts
    // have to be cut before they are stored. The first index ends at 14.
    char m_BIOSText[15][100];
    BYTE m_IsNBIOS[15];
    int TimeoutCounter;
    int AckErrorCounter;
    std::string m_CommandName;
    BYTE m_TSLMode;
    BYTE m_UpdateMode;
    BYTE m_SignalTypes[15][10];
    BYTE m_SourceMap[16];
    int m_InsideInts[16];

  private:
    // Lets the socket class reach the private reply hand-over, such as PublishReply, ClearReply
    // and SetOffline, without opening it to users of the link. It also gives that class access to
    // the lock, so the locking rules bind its code as well.
    friend class NetSocket;

    // Reply hand-over and waits (reply_wait.cpp); the link message (czol_net.cpp).
    int NetworkWait(int kind, int id, int timeout);
    // Has two separate outputs, the bool and `result`. Test the bool before using `result`, since
    // a value left in that variable from earlier looks no different from a fresh one.
    bool JudgeReply(int kind, int id, int count, int& result);
    int SerialWait(int id, int timeout, const char* label);
    // The status follows the four marks 00 FF 5A A5, so an acknowledgement needs 5 bytes before it
    // can be judged, and IsAckMark alone covers only the first 4. `held` is a reference, so the
    // caller's count is changed by the call and must be set before the first one.
    int ReadAckBytes(int style, int& held, bool resync, const char* label);
    void ClearReply();
    // m_ReplyBuf takes at most 30725 bytes, so a larger `count` cannot be kept whole. The order
    // matters: with m_ReplyMutex held, the bytes and m_ReplyLen come first and m_ReplyReady last,
    // because a waiter that sees the flag takes the other two as complete.
    void PublishReply(const BYTE* bytes, int count);
    void SetOffline();
    void ShowLinkMessage(const std::string& text);

    // Reply checks of the s-commands, status or 0 on failure (commands/s_command_reply.cpp).
    __attribute__((visibility("hidden"))) unsigned char fAck(int ID, unsigned char sub, int timeoutMs,
                                                             int unused);
    __attribute__((visibility("hidden"))) unsigned char fRetBoardType(int ID, unsigned char sub,
                                                                      int timeoutMs, int mode, void* out);
    // Hidden visibility keeps the symbol out of a shared library's exports, so only code linked
    // into the same library can call it. `data` receives the acknowledgement along with the data;
    // a caller that wants just the payload has to leave off the last 5 bytes.
    __attribute__((visibility("hidden"))) unsigned char fDataAck(int ID, unsigned char sub, int timeoutMs,
                                                                 int unused, unsigned short* length,
                                                                 unsigned char* data);
    // Reads one s-command reply body into `body` (kSReplyMax + 1 bytes): its length L, 0 on failure.
    __attribute__((visibility("hidden"))) int ReadSReply(int timeoutMs, unsigned char* body);

    // Hold it only for the hand-over itself. Keeping it during a send or while calling back into a
    // window would stall the receive thread, which needs the same lock to deliver the next reply.
    std::mutex m_ReplyMutex; // reply hand-over between the receive thread and the waits
    // A condition variable can wake without a notification, and a notification sent before the
    // wait begins is lost. Waits therefore have to check m_ReplyReady under m_ReplyMutex, before
    // sleeping and again after each wake-up.
    std::condition_variable m_ReplyCv;
};
