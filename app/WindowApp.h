#pragma once

namespace vexmoor {

// Starts the application with its main window and runs the event loop until the window
// is closed. argv may hold one file to load at once.
int runWindowApp(int& argc, char** argv);

}  // namespace vexmoor
