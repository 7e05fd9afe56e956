#pragma once

#include <QString>

namespace vexmoor {

// "not enough memory to read a save (N MB needed)": what a command says when not even one
// save image can be mapped; N is SaveImage::addressSpace() in MB (2^20 bytes), rounded up.
QString notEnoughMemoryMessage();

// Of wanted jobs, as many as fit in what the process may still map (RLIMIT_AS and
// RLIMIT_DATA, less what it maps now), each with its save image and thread stack; at
// least one. Without a limit, wanted.
int jobsWithinAddressSpace(int wanted);

}  // namespace vexmoor
