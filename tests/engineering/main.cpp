// The engineering tests run in a network namespace of their own (loopback only), where the switch
// boxes may listen on the serial-to-IP converter's port 100.
#include "common/own_network_namespace.h"
#include "guikit/gui_kit.h"

int main(int argc, char** argv) {
    if (!EnterOwnNetworkNamespace()) return 1;
    return guikit::RunTests(argc, argv);
}
