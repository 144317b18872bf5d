// Murmelo's host entry routine.
#pragma once

namespace murmelo {

// Builds and runs the application; returns the exit status when it ends.
int run();

} // namespace murmelo
