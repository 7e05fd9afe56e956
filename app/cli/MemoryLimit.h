#pragma once

#include <QString>

namespace vexmoor {

// What ran out: a save image could not be mapped (Image), or memory that grows with the
// saves (a report's listing, rows and table) could not be had (Growth).
enum class Shortage { Image, Growth };

// "not enough memory to read a save (N MB needed)": what a command says when memory runs
// out. N, in MB (2^20 bytes) rounded up, is what the process's limit must allow at least,
// as that limit counts (ulimit -v: the address space, ulimit -d: the data): what the
// process maps now and SaveImage::addressSpace() on top, or after a Growth that failed at
// the limit, the peak it reached and that image's room beyond; without a limit, the image
// alone.
QString notEnoughMemoryMessage(Shortage shortage = Shortage::Image);

// Of wanted jobs, as many as fit in what the process may still map (RLIMIT_AS and
// RLIMIT_DATA, less what it maps now), each with its save image and thread stack; at
// least one. Without a limit, wanted.
int jobsWithinAddressSpace(int wanted);

}  // namespace vexmoor
