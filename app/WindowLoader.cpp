#include "app/WindowLoader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace vexmoor {

namespace {

// The module's file name; the folder of an installed one relative to the program's folder.
constexpr char kModuleName[] = VEXMOOR_WINDOW_MODULE_NAME;
constexpr char kInstalledModuleFolder[] = VEXMOOR_WINDOW_MODULE_FROM_PROGRAM;

std::string programFolder() {
    std::string path(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    // readlink cuts a long path without reporting an error, so a result that fills all 4096 bytes
    // counts as cut and the current folder is used instead.
    if (length <= 0 || std::size_t(length) >= path.size()) return ".";
    path.resize(std::size_t(length));
    return path.substr(0, path.rfind('/'));
}

bool isSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

}  // namespace

int runWindowFromModule(int& argc, char** argv) {
    // Without a display, and without a platform named for Qt (offscreen for tests), Qt's
    // start would abort with its own words; said here in the program's, before the GUI
    // libraries are even loaded.
    if (!isSet("QT_QPA_PLATFORM") && !isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY")) {
        std::fprintf(stderr, "vexmoor: %s\n", kNoDisplay);
        return 2;
    }
    const std::string folder = programFolder();
    void* module = nullptr;
    std::string reasons;
    for (const std::string& candidate :
         {folder + '/' + kInstalledModuleFolder + '/' + kModuleName, folder + '/' + kModuleName}) {
        module = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module != nullptr) break;
        reasons += std::string("\n  ") + dlerror();
    }
    if (module == nullptr) {
        std::fprintf(stderr, "vexmoor: cannot load the window:%s\n", reasons.c_str());
        return 1;
    }
    using RunWindow = int (*)(int*, char**);
    const auto run = reinterpret_cast<RunWindow>(dlsym(module, "vexmoorRunWindow"));
    if (run == nullptr) {
        std::fprintf(stderr, "vexmoor: cannot load the window: %s\n", dlerror());
        return 1;
    }
    return run(&argc, argv);
}

}  // namespace vexmoor
