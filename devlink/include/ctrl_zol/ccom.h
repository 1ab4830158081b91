// CCOM: the serial-only link to a chain of modules on one COM port. Replies are read directly from the
// port on the caller's thread; the object must be used from one thread at a time.
#pragma once

#include <cstdint>

#include "ctrl_zol/port/serial_port.h"
#include "ctrl_zol/win_types.h"

#define CCOM_INTERNAL __attribute__((visibility("hidden")))

class CCOM {
  public:
    CCOM();
    ~CCOM();
    CCOM(const CCOM&) = delete;
    CCOM& operator=(const CCOM&) = delete;

    // Object and port operations.
    void SendState(char state);
    void SetTrace_m_hWnd(HWND wnd);
    int IsOpened();
    int PLOX_GetZOLStyle(int id);
    void SetStyle_OnSimulation(int id, int style, unsigned char substyle);
    int RUV_Insidevari(int id, int window, unsigned int type, int value);
    int OpenCOM(int port, int baud, unsigned char* out);
    int OpenCOM_IPConverter(int port, int baud);
    int CloseCOM();
    int CloseCOM_IPConverter();
    int PLOX_InsideCloseCom();
    void DallasReset();
    int DallasReset_ReturnRead();
    void DallasUnReset();
    int SendData(const unsigned char* data, int len);
    int SendData_signed(char* data, int len);
    int ASCIISendData(char* data, int len);
    int RS232FW_SendData(const unsigned char* data, int len);
    int ReadData(void* buf, int len);
    int ReadDataEx_T(char* buf, int len, int polls);

    // Probes, detection and baud rate.
    int PLOX_Device(unsigned char* out);
    int ZOL_device(int id);
    int DVISwitcher_device(int box);
    int RS485Switcher_device(int box);
    int ZOL_Checkdevice();
    char PLOX_AutoDetectZOL(int port, char* rateIndex, unsigned char* out);
    int PLOX_SetBaudRate(int id, int index);
    int RGBHV_Switcher(unsigned char input, unsigned char output, unsigned char command, char* out);
    int PLOX_Get_SubIDStyle(int id, unsigned char* out);

    // Commands.
    int RUVHD_Adjustment(int id, int group, int address, int value);
    int PLOX_Adjustment(int id, int window, int type, int value);
    int PLOX_AdjustmentToFlash(int id);
    int Tessel_Set_FullScreen(int id, int window);
    int PLOX_AutoGainImageAdjustment(int id, int window, int mode);
    int ZOL_SetVideoStandard(int id, int standard);
    int PLOX_Mcto_VGASelectSource(int id, int window, int value);
    int PLOX_SelectSource(int id, int window, int source);
    int PLOX_Open_Close_Image(int id, int window, int on);
    int PLOX_Ali_FadeTime(int id, int seconds);
    int PLOX_Ali_FadeLevel(int id, int level);
    int PLOX_Set_SerialComA(int id, int value);
    int PLOX_OpenCloseAllImage(int id, int on);
    int Chip_Gm5020(int id, int reg, int value);
    int PLOX_WriteTempFileToFlash(int id, int type);
    int PLOX_ResetZol(int id);
    int PLOX_ClearFlash(int id, int type);
    int RUV_FrameMemByPass(int id, int mode);
    int RUV_DCLKShift(int id, int value);
    int RUV_FrameLock(int id, int lock, int value);
    int RUV_Is24p(int id, int on);
    int RUV_Adj_Underscan(int id, int window, int l, int t, int w, int h, int sw);
    int RUV_Set_DVIAnalog(int id, int value);
    int RUV_CloseAllOSD(int id, int on);
    int RUV_Monitor_AutoScan(int id, int on);
    int RUV_SetEEPROM_SetDefault(int id);
    int RUV_IsCekReturn(int id, int flag);
    int RUV_SetSafeArea(int id, int window, int h, int v, int value);
    int SAA7114WriteByte(int id, int group, int reg, int value);
    int ASIC_WriteByte(int id, int reg, int value);

    // Twins of the CZOL_Net text overlay, overlay, tally, audio monitor and decoder scaler commands.
    int PLOX_Set_OSD(int id, int window, int left, int top, int width, int height, int dx, int dy, int dw,
                     int dh, int column, int row, int attribute, int colour1, int colour2, const char* line1,
                     const char* line2, const char* line3, const char* line4, char clear);
    int PLOX_Set_OSD1(int id, int window, int X, int Y, int attribute, int colour1, int colour2,
                      const char* line1, const char* line2, const char* line3, const char* line4, char clear);
    int PLOX_Set_OSDPos(int id, int window, int left, int top, int width, int height, int dx, int dy, int dw,
                        int dh, int column, int row);
    int PLOX_Set_OSDPos1(int id, int window, int X, int Y);
    int RUV_SetBorder(int id, int window, char width, unsigned char colours[3][3]);
    int RUV_SetLabel(int id, int window, char* text, char flag, char* colour1, char* colour2, char size);
    int RUV_SetMeter(int id, int window, unsigned char a3, unsigned char a4, unsigned char a5,
                     unsigned char a6, unsigned char a7, unsigned char W, int H, int M0X, int M0Y, int M1X,
                     int M1Y, char a14);
    int RUV_AudioMonitor(int id, unsigned char CheckSource, unsigned char CheckAudio,
                         unsigned char* SourceType, unsigned char* groups, unsigned char* CheckSDI_MSChannel);
    int RUV_Tally(int id, int window, unsigned char t1, unsigned char t2, unsigned char* colour);
    int re_crop(int id, int window, int Xin_offset, float Xin_fp, int outputWidth, float inputLines,
                int outputLines, int verticalStart, int verticalCrop, char flag);
    void SetVideo_CT(int id, int window, int standard, int value, int inputLines, int outputLines);
    void SetVideo_SN(int id, int window, int standard, int value, int inputLines, int outputLines);
    int FullScreenCrop(int id, int window, char standard, int contrast, int saturation, unsigned short x,
                       unsigned short y, unsigned short width, unsigned short height, char flag);
    int RUV7114_Fullscreen(int id, int window, int mode, int standard, int horizontalStart,
                           int horizontalValue, int verticalStart, int verticalCrop);

    // Window placement and video commands.
    int ZOL_Setmode(int id, int mode);
    int Tessel_Set_VideoPos(int id, int window, int type, int input, int left, int top, int right, int bottom,
                            int xOffset, int yOffset, int widthAdd, int heightAdd, int mode, int cropA,
                            int cropB, int cropC, int cropD);
    int ZOL_BringToTop(int id, int flag, int window);
    int ZOL_HideVideo(int id, int window, int type);
    int Tessel_Set_VideoAdj(int id, int window, int third, int type, int brightness, int contrast,
                            int saturation, int hue, int mode, int lines);
    int Tessel_SelectVideoSource(int id, int window, int source);
    int PLOX_BringToBottom(int id, int window, int value);
    int PLOX_Set_Position(int id, int window, int outWidth, int outHeight, int left, int top, int right,
                          int bottom, int xOffset, int yOffset, int widthAdd, int heightAdd, int raise);
    int PLOX_Set_PosCrop(int id, int window, int type, POINT outSize, RECT source, RECT windowRect,
                         RECT windowOffsets, RECT sourceOffsets, int flag);
    int PLOX_Set_Crop(int id, int window, int sourceLeft, int sourceTop, int sourceRight, int sourceBottom,
                      int destLeft, int destTop, int destRight, int destBottom);

    // Queries, file transfer and firmware upload: replies read straight from the port.
    int Tessel_Check_Signal(int id, int window);
    int RUV_Check_SignalType(int id, unsigned char* out);
    int RUV_CheckState(int id, unsigned char* out);
    int RUV_Check_Signal(int id, int window, int mode);
    int RUV_GetAudioBoardState(int id, unsigned char* out);
    // `*length`: in, the size of `buffer`; out, the bytes read. A longer block announced is refused.
    int RUV_GetRUVInfo(int id, unsigned char* buffer, int* length);
    int PLOX_Get_BIOSVersion(int id, unsigned char* out);
    int RUV_CekBusy(int id);
    char PLOX_RWC2IP(int id, char rw, char* ip, char* mask);
    char PLOX_ReadWriteFile(int id, int op, char* name, char* buffer, int* length);
    int PLOX_UploadBIOS(int id, char* name, char* data, unsigned long length);

    // Not exported: transport steps and reply waits of the commands.
    CCOM_INTERNAL int ReadDataEx(char* buf, int len);
    CCOM_INTERNAL int ComInQueue();
    CCOM_INTERNAL int ClearBuffer();
    CCOM_INTERNAL int ComWriteByte(unsigned char byte);
    CCOM_INTERNAL int Check_Return(int style);
    CCOM_INTERNAL int Check_longtime_Return(int style);
    CCOM_INTERNAL int Check_ShortReturn(int style);
    CCOM_INTERNAL int Check_BusyReturn();
    CCOM_INTERNAL int ReadDeviceReply(unsigned char* buf, int len);
    CCOM_INTERNAL int PLOX_Disconnect(int id);
    CCOM_INTERNAL int ZOL_SetColorKEY(int id, int r, int g, int b);
    CCOM_INTERNAL int SendTwoBytes(int id, int group, unsigned char b, unsigned char c);
    // Per-command trace line (prefix + text) to the trace window with kMsgComTraceLine.
    CCOM_INTERNAL void TraceLine(const char* prefix, const char* text);
    // Opens COM `port` at `baud` (8 data bits, no parity) with the given queue sizes; false with
    // nothing left open when the port cannot be opened or set up.
    CCOM_INTERNAL bool OpenPort(int port, int baud);
    // The steps every open shares: no-I/O mode opens nothing; otherwise an open port is closed, the port is
    // opened and the style tables are reset.
    enum class OpenStep { Failed, NoIo, Opened };
    CCOM_INTERNAL OpenStep OpenFresh(int port, int baud);
    // The steps every close shares: trace, the disconnect to `disconnectId` (none outside 0-15), close.
    CCOM_INTERNAL void ClosePort(int disconnectId);
    // Sends `frame` and waits with Check_Return; one more try when `resend` and the first failed.
    CCOM_INTERNAL int SendChecked(const unsigned char* frame, int len, int id, bool resend);
    // The chain behind a board found on `port`: its sub-ID styles, then the IDs still unknown.
    CCOM_INTERNAL void ReadChain(int port, int id, int style, unsigned char* out);
    // Stores the sub-ID styles that board `id` reports (its own first pair skipped).
    CCOM_INTERNAL void ReadSubIdStyles(int id);
    // Probes IDs 0-14 with ZOL_device, storing each style; the first module found becomes the board the
    // PC talks to. `subIdBoardsEnd`: a board with sub-IDs is found and ends the scan after its sub-ID
    // styles; otherwise such boards are only recorded.
    CCOM_INTERNAL bool ScanIds(int port, unsigned char* out, bool subIdBoardsEnd);
    // The window-position frames: the video families' (adjustments scaled, crop re-sent) and the PLOX one.
    CCOM_INTERNAL int Tessel_Set_Pos(int id, int window, int type, int x, int y, int width, int height,
                                     int cropA, int cropB, int cropC, int cropD);
    CCOM_INTERNAL int PLOX_SendPosition(int id, int window, int x, int y, int width, int height);
    // Group-B query with four data bytes; 6 when a reply with a correct sum came into `reply` (13
    // bytes), 0 when no byte came, else 12.
    CCOM_INTERNAL int QueryGroupB(int id, const unsigned char* four, unsigned char* reply);

    // Members, in declaration order; the object is a plain record.
    unsigned char m_SerialReply[6];
    int m_bTimeOut;
    int m_WndWidth[15][4];
    int m_WndHeight[15][4];
    int m_AckStatus;
    ctrl_zol::port::SerialPort m_hComm;
    ctrl_zol::port::SerialTransfer m_osRead;
    ctrl_zol::port::SerialTransfer m_osWrite;
    int m_bComOpen;
    int m_SendState;
    BYTE m_BoardClass[16];
    int m_AdjA[16][4];
    int m_AdjB[16][4];
    BYTE m_Style[16];
    BYTE m_SubStyle[16];
    int m_ConnectToPcID;
    HWND m_hTraceWnd;
    int m_ComPort;
    int m_AudioBit7A[16];
    int m_InsideVals[16][4];
    int m_CropA[16];
    int m_CropB[16];
    int m_CropC[16];
    int m_CropD[16];
    BYTE m_Register74[16]; // ASIC register 0x74 as last written to each module: bits 4-7 windows 0-3
    int m_BaudIndex;
    int m_InsideInts[16];
};

#undef CCOM_INTERNAL
