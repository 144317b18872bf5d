// The executable's entry point: everything happens in run().
#include "app_lib.h"

int main() {
    return murmelo::run();
}
