#pragma once

namespace vexmoor {

// Loads the window module (WindowModule.cpp) and runs the window app from it: found
// beside the program (a build tree) or in the library folder of an installed one. Returns
// the exit status; when the module cannot be loaded, says why on standard error and gives 1.
int runWindowFromModule(int& argc, char** argv);

}  // namespace vexmoor
