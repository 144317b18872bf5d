// Fuzzes the config file decoder: any text either fails with a message or decodes to a record that
// encodes and decodes back to itself in both layouts.
#include "config.h"
#include "fuzz_support.h"

using namespace murmelo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto decoded = config::decode_text(fuzz::as_text(data, size));
    if (!decoded.is_ok()) {
        fuzz::require(!decoded.error().empty(), "a refused config names its problem");
        return 0;
    }
    for (auto encode : {config::encode_file, config::encode_compact}) {
        auto text = encode(decoded.value());
        fuzz::require(text.is_ok(), "a decoded config encodes");
        auto again = config::decode_text(text.value());
        fuzz::require(again.is_ok(), "an encoded config decodes");
        fuzz::require(again.value() == decoded.value(), "a config survives a round trip");
    }
    return 0;
}
