// CZOL_Net::SetStyle_OnSimulation: the simulated module's style, sub-style and board class, no I/O.
#include "ctrl_zol/czol_net.h"

// Any style is stored, cut to a byte, but the other fields change only for the listed ones. Styles
// 13, 15 and 16 take the sub-style and keep the old board class; style 143 sets both, with class
// 3.
void CZOL_Net::SetStyle_OnSimulation(int ID, int style, unsigned char subStyle) {
    if (ID < 0 || ID > 15) return;
    m_Style[ID] = static_cast<BYTE>(style);
    switch (style) {
    case 13:
    case 15:
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
    case 141:
    case 143:
    case 144:
        m_SubStyle[ID] = subStyle;
        break;
    default:
        break;
    }
    switch (style) {
    case 17:
    case 18:
    case 19:
    case 20:
    case 143:
    case 144:
        m_BoardClass[ID] = 3;
        break;
    case 141:
        m_BoardClass[ID] = 2;
        break;
    default:
        break;
    }
}
