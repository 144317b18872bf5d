// The executable's entry point: everything happens in run().
#include "app_lib.h"

int main(int argc, char** argv) {
    return murmelo::run(argc, argv);
}
