// The console's own link operations, members of CZOL_Net that Ctrl_ZOL leaves out (built from
// startup/link/). Included inside the class by ctrl_zol/czol_net.h in this build only.
int CheckIP(const char* address, int waitAfter);
BYTE Overlay(int ID, int mode);
int PLOX_Ali_ActiveStart(int ID, int x, int y);
int ZOL_1601_Version(int ID, int extra, int rw, int chip, unsigned address, int length,
                     unsigned short* buffer, unsigned char subID);
int ASCIISendData(const char* text, int length);
bool PLOX_AutoDetectZOL_TSL(int port, char* baudIndex, unsigned char* out, unsigned char ID);
// The program's simulation set-up: style, sub-style and board class of an ID, no I/O.
void SetStyle_OnSimulation(int ID, int style, unsigned char subStyle);
// The EEPROM reset's probe state on the open serial port: the ID as a family-20 module with sub-IDs
// (its style and the current style 20, the current ID) and the serial reply mode 0x81, no I/O.
void SetEEPROMResetState(int ID);
