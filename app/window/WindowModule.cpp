// The window as a module of its own: `vexmoor` loads it only to open the window, so that the
// commands start without the GUI libraries.
#include "app/window/WindowApp.h"

extern "C" __attribute__((visibility("default"))) int vexmoorRunWindow(int* argc, char** argv) {
    return vexmoor::runWindowApp(*argc, argv);
}
