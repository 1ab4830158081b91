// Drives one module through the library as another program would: construct, connect, commands, close,
// on a network link (CZOL_Net) and on a serial line (CCOM).
//   ctrl_zol_client ADDRESS ID [COM]
// COM is the number of a COM port (QUILLON_COMn names its device) with a module chain behind it.
#include <cstdio>
#include <cstdlib>

#include "ctrl_zol/ccom.h"
#include "ctrl_zol/czol_net.h"

namespace {

int Fail(const char* step) {
    std::printf("failed: %s\n", step);
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: ctrl_zol_client ADDRESS ID [COM]\n");
        return 2;
    }
    const int id = std::atoi(argv[2]);
    {
        CZOL_Net net;
        unsigned char found[3] = {0xFF, 0xFF, 0xFF};
        if (net.NetConnect(0, argv[1], found) != 1) return Fail("NetConnect");
        std::printf("connected: ID %d style %d\n", found[0], found[1]);
        if (found[0] != id) return Fail("identify");
        if (net.IsOnline() != 1) return Fail("IsOnline");
        if (net.Tessel_Set_FullScreen(id, 1, 0) <= 0) return Fail("Tessel_Set_FullScreen");
        if (net.RUV_IsCekReturn(id, 1) <= 0) return Fail("RUV_IsCekReturn");
        if (net.CloseNet() != 1) return Fail("CloseNet");
        std::printf("network link closed\n");
    }
    if (argc > 3) {
        CCOM com;
        const int port = std::atoi(argv[3]);
        if (com.OpenCOM_IPConverter(port, 9600) != 1) return Fail("OpenCOM_IPConverter");
        if (com.IsOpened() != 1) return Fail("IsOpened");
        if (com.Tessel_Set_FullScreen(id, 2) != 1) return Fail("CCOM::Tessel_Set_FullScreen");
        if (com.CloseCOM() != 1) return Fail("CloseCOM");
        std::printf("serial link closed\n");
    }
    std::printf("client done\n");
    return 0;
}
