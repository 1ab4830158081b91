// The firmware tests run in a network namespace of their own (loopback only), with every COM port's
// path mapped away from the machine's serial ports.
#include <cstdlib>
#include <string>

#include "common/own_network_namespace.h"
#include "guikit/gui_kit.h"

int main(int argc, char** argv) {
    if (!EnterOwnNetworkNamespace()) return 1;
    for (int n = 1; n <= 10; ++n) {
        const std::string key = "QUILLON_COM" + std::to_string(n);
        setenv(key.c_str(), ("/nonexistent/quillon-com" + std::to_string(n)).c_str(), 1);
    }
    return guikit::RunTests(argc, argv);
}
