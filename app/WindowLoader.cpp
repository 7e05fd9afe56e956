/*
 * Finds the window's shared library at run time and hands the program's arguments to its entry
 * function. Two paths built from the executable's folder are tried in turn, and the reason for
 * each failure is kept so that both can be printed if neither loads.
 */
#include "app/WindowLoader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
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

}  // namespace

int runWindowFromModule(int& argc, char** argv) {
    const std::string folder = programFolder();
    void* module = nullptr;
    std::string reasons;
    for (const std::string& candidate :
         {folder + '/' + kInstalledModuleFolder + '/' + kModuleName, folder + '/' + kModuleName}) {
        module = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module != nullptr) break;
        // dlerror is read right after the failed dlopen, since the next attempt may replace the
        // message.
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
