// Fuzzes the accelerator parser: a text is refused with a reason or parses to a shortcut whose canonical
// spelling parses back to the same shortcut.
#include "accelerator.h"
#include "fuzz_support.h"

using namespace base;
namespace fuzz = murmelo::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (Modifier primary : {ModControl, ModSuper}) {
        auto parsed = parse_accelerator(fuzz::as_text(data, size), primary);
        if (!parsed.is_ok()) {
            fuzz::require(!parsed.error().empty(), "a refused accelerator names its problem");
            continue;
        }
        const std::string canonical = to_string(parsed.value());
        auto again = parse_accelerator(canonical, primary);
        fuzz::require(again.is_ok() && again.value() == parsed.value(), "the canonical spelling parses back");
    }
    return 0;
}
