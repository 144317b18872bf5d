// The web engine's switches on a machine without a GPU: software rendering added once, given switches kept.
#include "render_switches.h"

#include <gtest/gtest.h>

using namespace murmelo;

TEST(RenderSwitches, SoftwareRenderingOnlyWithoutAGpuAndWithoutGivenGpuSwitches) {
    struct Case {
        const char* flags;
        bool gpu;
        const char* expected;
    };
    const Case cases[] = {
        {"", false, "--disable-gpu --disable-gpu-compositing"},
        {"--use-fake-ui-for-media-stream", false,
         "--use-fake-ui-for-media-stream --disable-gpu --disable-gpu-compositing"},
        {"--lang=en ", false, "--lang=en --disable-gpu --disable-gpu-compositing"},
        {"", true, ""},
        {"--lang=en", true, "--lang=en"},
        {"--disable-gpu", false, "--disable-gpu"},
        {"--use-gl=egl", false, "--use-gl=egl"},
        {"--disable-gpu-compositing --x", false, "--disable-gpu-compositing --x"},
        // A switch that only starts like a GPU switch is not one.
        {"--disable-gpu-sandbox", false, "--disable-gpu-sandbox --disable-gpu --disable-gpu-compositing"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(with_software_rendering(c.flags, c.gpu), c.expected) << c.flags << " gpu=" << c.gpu;
}
