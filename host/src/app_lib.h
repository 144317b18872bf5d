// Murmelo's host entry routine.
#pragma once

namespace murmelo {

// Builds and runs the application with the command line's start options; returns the exit status when it
// ends.
int run(int argc, char** argv);

} // namespace murmelo
