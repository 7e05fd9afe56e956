#include "WindowApp.h"

#include <cstdio>

namespace vexmoor {

// Placeholder until the window lands.
int runWindowApp(int&, char**) {
    std::fputs("usage: vexmoor expand IN OUT | vexmoor report FILE...\n", stderr);
    return 0;
}

}  // namespace vexmoor
