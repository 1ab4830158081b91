#!/bin/sh
# The library exports the operations of CCOM and keeps its reply waits and transport steps inside.
lib=$1
symbols=$(nm -D --defined-only "$lib" | c++filt) || exit 1
status=0
for op in \
    'CCOM::CCOM()' 'CCOM::~CCOM()' 'CCOM::SendState(char)' 'CCOM::SetTrace_m_hWnd(HWND__*)' \
    'CCOM::IsOpened()' 'CCOM::OpenCOM(int, int, unsigned char*)' 'CCOM::OpenCOM_IPConverter(int, int)' \
    'CCOM::CloseCOM()' 'CCOM::CloseCOM_IPConverter()' 'CCOM::PLOX_InsideCloseCom()' \
    'CCOM::SendData(unsigned char const*, int)' 'CCOM::SendData_signed(char*, int)' \
    'CCOM::ASCIISendData(char*, int)' 'CCOM::ReadData(void*, int)' 'CCOM::ReadDataEx_T(char*, int, int)' \
    'CCOM::PLOX_AutoDetectZOL(int, char*, unsigned char*)' 'CCOM::PLOX_SetBaudRate(int, int)' \
    'CCOM::ZOL_device(int)' 'CCOM::PLOX_Device(unsigned char*)' 'CCOM::PLOX_Adjustment(int, int, int, int)' \
    'CCOM::SetStyle_OnSimulation(int, int, unsigned char)' 'CCOM::Tessel_Check_Signal(int, int)' \
    'CCOM::RUV_GetRUVInfo(int, unsigned char*, int*)' 'CCOM::PLOX_Get_BIOSVersion(int, unsigned char*)' \
    'CCOM::PLOX_ReadWriteFile(int, int, char*, char*, int*)' 'CCOM::PLOX_UploadBIOS(int, char*, char*, unsigned long)' \
    'CCOM::PLOX_Set_OSDPos1(int, int, int, int)' 'CCOM::RUV_Tally(int, int, unsigned char, unsigned char, unsigned char*)' \
    'CCOM::re_crop(int, int, int, float, int, float, int, int, int, char)' \
    'CCOM::SetVideo_CT(int, int, int, int, int, int)' 'CCOM::ZOL_Setmode(int, int)' \
    'CCOM::Tessel_Set_VideoPos(int, int, int, int, int, int, int, int, int, int, int, int, int, int, int, int, int)' \
    'CCOM::ZOL_HideVideo(int, int, int)' 'CCOM::PLOX_Set_PosCrop(int, int, int, POINT, RECT, RECT, RECT, RECT, int)'; do
    if ! printf '%s\n' "$symbols" | grep -qF " $op"; then
        echo "missing: $op"
        status=1
    fi
done
for inner in 'CCOM::Check_Return(int)' 'CCOM::ClearBuffer()' 'CCOM::ReadDataEx(char*, int)' \
    'CCOM::ZOL_SetColorKEY(int, int, int, int)' 'CCOM::QueryGroupB(' 'CCOM::Tessel_Set_Pos(' \
    'CCOM::PLOX_SendPosition('; do
    if printf '%s\n' "$symbols" | grep -qF " $inner"; then
        echo "exported: $inner"
        status=1
    fi
done
[ $status -eq 0 ] && echo "all exported"
exit $status
