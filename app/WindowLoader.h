#pragma once

namespace vexmoor {

// What the program says, with exit status 2, when the window has no display to open on.
inline constexpr char kNoDisplay[] =
    "the window needs a display, and none is set (DISPLAY, WAYLAND_DISPLAY); "
    "vexmoor report FILE reads a save without one";

// Loads the window module (WindowModule.cpp) and runs the window app from it: found
// beside the program (a build tree) or in the library folder of an installed one. Returns
// the exit status; when the module cannot be loaded, says why on standard error and gives 1.
// Without a display (none of DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM set) it says so
// in one line (kNoDisplay) and gives 2, without loading the module.
int runWindowFromModule(int& argc, char** argv);

}  // namespace vexmoor
