#!/bin/sh
# The library exports the link operations of CZOL_Net and the trace function.
lib=$1
symbols=$(nm -D --defined-only "$lib" | c++filt) || exit 1
status=0
for op in \
    'CZOL_Net::CZOL_Net()' 'CZOL_Net::~CZOL_Net()' \
    'CZOL_Net::SendState(char)' 'CZOL_Net::IsOnline()' \
    'CZOL_Net::SetOption_m_hWnd(HWND__*)' 'CZOL_Net::SetTrace_m_hWnd(HWND__*)' \
    'CZOL_Net::PLOX_GetZOLStyle(int)' \
    'CZOL_Net::GetBIOSver(int, unsigned long*)' 'CZOL_Net::GetMBDBIOSver(int, unsigned long*)' \
    'CZOL_Net::GetMBABIOSver(int, unsigned long*)' 'CZOL_Net::GetOSDBIOSver(int, unsigned long*)' \
    'CZOL_Net::GetUBBIOSver(int, unsigned long*)' 'CZOL_Net::GetUB1601ver(int, unsigned long*)' \
    'CZOL_Net::GetMBstyle(int, char*)' 'CZOL_Net::GetUB1601style(int, unsigned short*)' \
    'CZOL_Net::IsIPBoard(int)' \
    'CZOL_Net::SendData(unsigned char const*, int)' 'CZOL_Net::Check_Return(int, int, int)' \
    'CZOL_Net::Check_longtime_Return(int)' \
    'CZOL_Net::SendTwoBytes(int, int, unsigned char, unsigned char)' \
    'CZOL_Net::ComWrite(unsigned char const*, int)' 'CZOL_Net::ComWriteByte(unsigned char)' \
    'CZOL_Net::SendData_signed(char*, int)' 'CZOL_Net::SendDataByByte(unsigned char const*, int)' \
    'CZOL_Net::ReadData(unsigned char*, int)' 'CZOL_Net::PLOX_ClearBuffer()' \
    'CZOL_Net::ReadDataEx(unsigned char*, int, int, int)' 'CZOL_Net::ReadDataEx_T(char*, int, int)' \
    'CZOL_Net::ReadSerialReply(unsigned char*, int, int, int)' 'CZOL_Net::ComInQueue()' \
    'NetSocket::Connect(char const*, int)' 'NetSocket::StartThread(CZOL_Net*)' \
    'NetSocket::SetReplyType(int, int)' 'NetSocket::Send(void const*, int)' 'NetSocket::ShutDown()' \
    'ByteSwap16(unsigned short)' 'TraceData(int, char const*, char, unsigned char const*, int)' \
    'CZOL_Net::sSetResolution(int, unsigned char, unsigned char)' 'CZOL_Net::sImage(int, unsigned char, unsigned char, unsigned char, unsigned char const*)' \
    'CZOL_Net::sAccessFile(int, unsigned char, unsigned char, char const*, unsigned short*, unsigned char*)' \
    'CZOL_Net::sSetBMPLabel(int, unsigned char, unsigned char, unsigned short, unsigned short, unsigned char const*)' \
    'CZOL_Net::sGetBIOSVer(int, unsigned char, unsigned short*, unsigned char*)'; do
    if ! printf '%s\n' "$symbols" | grep -qF " $op"; then
        echo "missing: $op"
        status=1
    fi
done
# The program's own link operations and anything of the console stay out of the library.
for absent in 'CZOL_Net::SetStyle_OnSimulation(' 'CZOL_Net::PLOX_AutoDetectZOL_TSL(' 'CZOL_Net::CheckIP(' \
    'CZOL_Net::Overlay(' 'CZOL_Net::PLOX_Ali_ActiveStart(' 'CZOL_Net::ZOL_1601_Version(' \
    'CZOL_Net::ASCIISendData(' ' W_' ' D_' 'G_Module' 'CGlimmerlyApp' 'CZOL_Net::fAck(' 'CZOL_Net::fDataAck(' \
    'CZOL_Net::fRetBoardType(' 'CZOL_Net::ReadSReply('; do
    if printf '%s\n' "$symbols" | grep -qF "$absent"; then
        echo "in the library: $absent"
        status=1
    fi
done
if nm -D --undefined-only "$lib" | grep -q 'Qt'; then
    echo "the library needs Qt"
    status=1
fi
[ $status -eq 0 ] && echo "all exported"
exit $status
