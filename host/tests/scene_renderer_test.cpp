// Telling a CPU rasterizer from a graphics card by the OpenGL renderer string.
#include "scene_renderer.h"

#include <gtest/gtest.h>

// Runs a table of OpenGL renderer strings through shell::is_software_rasterizer and prints the
// string that was misjudged.
TEST(SceneRenderer, TellsSoftwareRasterizersFromGraphicsCards) {
    struct Case {
        const char* renderer;
        bool software;
    };
    // The AMD string holds "LLVM" but not "llvmpipe", and the virgl one wraps a real card's name,
    // so neither may count as software.
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"Mesa DRI swrast", true},
        {"Google SwiftShader", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
        {"virgl (Intel(R) UHD Graphics)", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shell::is_software_rasterizer(c.renderer), c.software) << c.renderer;
}
