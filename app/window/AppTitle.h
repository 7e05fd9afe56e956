#pragma once

namespace vexmoor {

// The application title: the window's name and the caption of its message boxes.
inline constexpr char kAppTitle[] = "Vexmoor";

}  // namespace vexmoor
