// The factory test's register pages: which radio and button select which page, and the controls of
// the three register rows.
#pragma once

#include "hex_digits.h"

namespace register_pages {

struct Row {
    int address, hex, dec, bar, down, up;
};
inline constexpr Row kRows[3] = {{1442, 1443, 1448, 1652, 1663, 1662},
                                 {1444, 1449, 1450, 1655, 1675, 1665},
                                 {1451, 1452, 1453, 1656, 1677, 1676}};

struct Page {
    int page, radio, button; // button 0: none
};
inline constexpr Page kPages[] = {{0, 1666, 1441},  {1, 1667, 1446},  {2, 1668, 1485},  {3, 1669, 1486},
                                  {4, 1670, 1488},  {5, 1671, 1489},  {12, 1672, 1712}, {13, 1673, 0},
                                  {14, 1678, 1813}, {15, 1679, 1814}, {16, 1680, 1815}, {17, 1681, 1816},
                                  {18, 1682, 1490}};

inline int PageOfRadio(int id) {
    for (const auto& p : kPages)
        if (p.radio == id) return p.page;
    return -1;
}
inline int PageOfButton(int id) {
    for (const auto& p : kPages)
        if (p.button && p.button == id) return p.page;
    return -1;
}
inline int RadioOfPage(int page) {
    for (const auto& p : kPages)
        if (p.page == page) return p.radio;
    return 0;
}

} // namespace register_pages
