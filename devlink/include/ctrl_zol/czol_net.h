// CZOL_Net: one link (TCP or serial) to a chain of modules, with its transport and per-module tables.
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

constexpr int kReplyBufSize = 30725;
constexpr int kSerialReplySize = 500;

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
    kReplyRs485Device = 71,
};

// Swaps the two bytes of a 16-bit value.
unsigned short ByteSwap16(unsigned short value);

class CZOL_Net {
  public:
    CZOL_Net();
    ~CZOL_Net();
    CZOL_Net(const CZOL_Net&) = delete;
    CZOL_Net& operator=(const CZOL_Net&) = delete;

    // Object and accessors (no I/O).
    void SendState(char state);
    int IsOnline();
    void SetOption_m_hWnd(HWND wnd);
    void SetTrace_m_hWnd(HWND wnd);
    int PLOX_GetZOLStyle(int ID);
    void GetBIOSver(int ID, unsigned long* out);
    void GetMBDBIOSver(int ID, unsigned long* out);
    void GetMBABIOSver(int ID, unsigned long* out);
    void GetOSDBIOSver(int ID, unsigned long* out);
    void GetUBBIOSver(int ID, unsigned long* out);
    void GetUB1601ver(int ID, unsigned long* out);
    void GetMBstyle(int ID, char* out);
    void GetUB1601style(int ID, unsigned short* out);
    unsigned char IsIPBoard(int ID);
    // The program's simulation set-up: style, sub-style and board class of an ID, no I/O.
    void SetStyle_OnSimulation(int ID, int style, unsigned char subStyle);

    // Probes
    int ZOL_device(int ID);
    int PLOX_Device(unsigned char* out, unsigned char mode);
    int Master_Device(unsigned char* out);
    int ReadStyleEx(unsigned char* buffer, int length, int polls);
    int NewCheckModule(int ID, unsigned char subID, int unused);
    bool NewCheckZOL8000Module(int ID, unsigned char* out, unsigned char unused, int polls);
    int SAA7115_Reg(unsigned char ID, unsigned char group, unsigned char reg, unsigned char value);
    int DVISwitcher_device(int address);
    int RS485Switcher_device(int address);
    int DVISwitcher_ChangeDVI(int address, unsigned char channel);
    int RS485Switcher_Change485(int address, unsigned char channel);
    int RGBHVSwitcher_ChangeVideo(unsigned char input, unsigned char output, unsigned char letter, char* error);
    int RGBHVSwitcher_SendCommand(char* text, int unused, char* reply, int length);

    // Serial connection and detection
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
    bool PLOX_AutoDetectZOL(int port, char* baudIndex, unsigned char* out, unsigned char mode, HWND wnd);
    bool ReconnectZOL(int port, char* baudIndex, unsigned char* out, unsigned char mode, HWND wnd);
    bool PLOX_AutoDetect_UpBIOS(int port, char* baudIndex, unsigned char* out, unsigned char mode);
    int PLOX_AutoDetect_WinbondBIOS(int port, int unused);
    int AX11015ReadDataEx_T(char* buffer, int length, int polls, HWND wnd);

    // Winbond loader
    BYTE WinbondLoaderHandshake(int rateIndex);

    // Frame transport and reply waits.
    int SendData(const unsigned char* bytes, int count);
    int Check_Return(int kind, int id, int timeout);
    int Check_longtime_Return(int style);
    char SendTwoBytes(int ID, int group, unsigned char b, unsigned char c);

    // Serial transport.
    int ComWrite(const unsigned char* bytes, int count);
    int ComWriteByte(unsigned char byte);
    int SendData_signed(char* bytes, int count);
    int SendDataByByte(const unsigned char* bytes, int count);
    int ReadData(unsigned char* buffer, int maximum);
    int PLOX_ClearBuffer();
    int ReadDataEx(unsigned char* buffer, int length, int ID, int polls);
    int ReadDataEx_T(char* buffer, int length, int polls);
    int ReadSerialReply(unsigned char* buffer, int length, int mode, int flag);
    int ComInQueue();

    // Connection
    int PingIP(const char* address);
    int NetConnect(unsigned long unused, const char* address, unsigned char* out);
    int NetConnect_IPEPC(const char* address, unsigned char* out, unsigned char quiet);
    int NetConnect_IPConverter(const char* address, unsigned int port);
    int ReConnect(unsigned long address, const char* addressText);
    int CloseNet();
    int CloseNet_IPConverter();
    bool PLOX_Disconnect(int ID);

    // Generic command and parameter access
    int RUV_ANY(int ID, char type, unsigned char* info, unsigned char Sid);
    int RUV_8000_Parameter(int ID, int page, char RW, char nIC, unsigned address, unsigned length, char* buffer,
                           unsigned char subID);
    int RUV_BMPLabel(int ID, int unused, int P, unsigned char unused2, unsigned short width, unsigned short height,
                     unsigned char* bitmap);
    int RUV_IsCrop(int ID, char process, char onoff, unsigned char unused);
    int RUV_IsCekReturn(int ID, char flag);
    int RUV_VideoAudio_State(int ID, unsigned char* out);
    int RUV_8000_GetExDATA(int ID, char* out, unsigned capacity);
    void RUV_Senddata(int ID, unsigned char* bytes, unsigned count);
    int FWPerPacket_8028(int ID, int nChip, unsigned type, unsigned length, unsigned char* bytes);
    int FWPerPacket_EPF(int ID, int mode, int bank, unsigned address, unsigned length, unsigned char* bytes);

    // Identity queries
    int PLOX_Get_BIOSVersion(int ID, int subID, unsigned char* text);
    int PLOX_Get_SubIDStyle(int ID, unsigned char* pairs);
    char PLOX_RWC2IP(int ID, char RW, char* address, char* mask);

    // Board state
    int RUV_GetAudioBoardState(int id, unsigned char* state, unsigned char unused);

    // Program-only operations: the console builds these in (startup/link/), Ctrl_ZOL leaves them out.
    int CheckIP(const char* address, int waitAfter);
    BYTE Overlay(int ID, int mode);
    int PLOX_Ali_ActiveStart(int ID, int x, int y);
    int ZOL_1601_Version(int ID, int extra, int rw, int chip, unsigned address, int length, unsigned short* buffer,
                         unsigned char subID);
    int ASCIISendData(const char* text, int length);
    bool PLOX_AutoDetectZOL_TSL(int port, char* baudIndex, unsigned char* out, unsigned char ID);

    // Members, public: the command families read and write them directly.
    char m_ScratchText[256];
    unsigned char m_SerialReply[kSerialReplySize];
    int m_ComPort;
    ctrl_zol::port::SerialTransfer m_osRead;
    ctrl_zol::port::SerialTransfer m_osWrite;
    ctrl_zol::port::SerialPort m_hComm;
    int m_bComOpen;
    int m_ConnectToPcID;
    int m_WndWidth[15][8];
    int m_WndHeight[15][8];
    BYTE m_Style[16];
    BYTE m_SubStyle[16];
    int m_IsSubModule[15];
    BYTE m_BoardClass[16];
    NetSocket m_DataSocket;
    NetSocket m_CheckSocket;
    // Shared with the link threads: the reply hand-over (buffer and length written under the reply
    // lock before the flag is raised), the online flag and the windows.
    std::atomic<BYTE> m_ReplyReady;
    BYTE m_ReplyBuf[kReplyBufSize];
    std::atomic<int> m_ReplyLen;
    BYTE m_ReadData[kReplyBufSize];
    int m_SendState;
    signed char m_AckStatus;
    std::atomic<int> m_IsOnline;
    std::atomic<HWND> m_hOptionWnd;
    std::atomic<HWND> m_hTraceWnd;
    int m_AdjA[16][8];
    int m_AdjB[16][8];
    int m_AdjC[16][8];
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
    std::string m_IP;
    int m_ToPCStyle;
    int m_CropA[15];
    int m_CropB[15];
    int m_CropC[15];
    int m_CropD[15];
    BYTE m_InsideBytes[16][8];
    int m_BaudIndex;
    BYTE m_LinkMode;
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

    // Module settings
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

    // Window state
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

    // Picture adjustment
    int Tessel_Set_VideoAdj(int ID, int P, int source, int standard, int brightness, int contrast, int saturation,
                            int hue, char fullHeight, int height, unsigned char unused);
    int PLOX_Adjustment(int ID, int P, int index, int value);
    int PLOX_AutoGainImageAdjustment(int ID, int P, char mode, unsigned char* unused);
    int RUV_HD_Adjustment(int ID, int P, int address, int value, unsigned char sid);
    int ZOL_Adjustment(int ID, int P, unsigned char n, unsigned char* addresses, int* values, unsigned char sid);
    int RUV_8000_VideoBlack(int ID, int unused, int process, unsigned char sw, unsigned char threshold,
                            unsigned char area);
    int RUV_8000_Phase(int ID, int unused, int process, char low, char high);
    int RUV_YDelay(int ID, int type, int value);
    int RUV_Gamma(int ID, char* rgb, char unused);
    int RUV_VGA_Gain(int ID, int process, unsigned char* rgb, unsigned char bit);
    int ZOL_Manual_AdjSourcePos(int ID, int process, RECT rect, unsigned char unused);

    // Chip registers
    char SAA7114WriteByte(int ID, int P, char reg, char value);
    int Adj_7114(int ID, int P, int reg, int value, unsigned char unused);
    char ASIC_WriteByte(int ID, char reg, char value, unsigned char unused);
    char FPGA_WriteData(int ID, char n, char* data, unsigned char unused);
    int Chip_Gm5020(int ID, int reg, int value);
    char DebugMode(int ID, char mode);
    void SetVideo_CT(int ID, int P, int standard, int value, int inputLines, int outputLines);
    void SetVideo_SN(int ID, int P, int standard, int value, int inputLines, int outputLines);
    int OpenParallel();
    int CloseParallel();
    short Parallel_In32(short port);
    int Parallel_Out32(short port, char value);

    // Helpers of the command families.
    // Link label "IP:%s ID%2d ---" ("IP:%s ---------" for ID 255) into `out`.
    void FormatLabel(char* out, std::size_t size, int id) const;
    // Per-command trace line (label + text) to the trace window; nothing when none is set.
    void SendTraceLine(const char* label, const char* text);
    // Posts LinkEvent to the option window, when one is set.
    void PostLinkEvent(WPARAM wParam);
    // Hands the link's reply state back to the receive thread.
    void ReleaseReply();

  private:
    friend class NetSocket;

    int NetworkWait(int kind, int id, int timeout);
    bool JudgeReply(int kind, int id, int count, int& result);
    int SerialWait(int id, int timeout, const char* label);
    int ReadAckBytes(int style, int& held, bool resync, const char* label);
    void ClearReply();
    void PublishReply(const BYTE* bytes, int count);
    void SetOffline();
    void ShowLinkMessage(const std::string& text);

    std::mutex m_ReplyMutex; // reply hand-over between the receive thread and the waits
    std::condition_variable m_ReplyCv;
};
