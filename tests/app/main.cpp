// The console runs here in a network namespace of the tests' own (loopback only), it and the
// emulated modules it talks to: its detection and ARP flush never touch this machine's network.
#include <gtest/gtest.h>

#include "common/own_network_namespace.h"

int main(int argc, char** argv) {
    if (!EnterOwnNetworkNamespace()) return 1;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
