/*
 * Starts the tests through guikit, whose result becomes the exit code.
 */
#include "guikit/gui_kit.h"

int main(int argc, char** argv) {
    return guikit::RunTests(argc, argv);
}
