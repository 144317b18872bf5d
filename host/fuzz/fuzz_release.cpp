// Fuzzes the reading of the release server's answer: any body yields no update, an offer whose fields
// hold what the updater relies on, or an error text. An offer is then copied into a handle and serialised
// as the app does before the bridge carries it. The date, version and signed-comment checks run on their
// own too.
#include "fuzz_support.h"
#include "update/release.h"
#include "update/semver.h"
#include "update/trusted_comment.h"

using namespace murmelo;
using namespace murmelo::update;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string body(fuzz::as_text(data, size));
    const Target target{"linux", "x86_64", "tar", "1.0.4"};

    auto answer = read_release_answer(200, body, target);
    if (!answer.is_ok()) {
        fuzz::require(!answer.error().empty(), "a refused description names its problem");
    } else if (const auto& offer = answer.value()) {
        auto offered = parse_semver(offer->version);
        auto current = parse_semver(target.current_version);
        fuzz::require(offered && compare(*offered, *current) > 0, "only a newer version is offered");
        fuzz::require(offer->raw.is_object(), "the offer keeps the description as received");
        // What the update facility does with it: a handle holding a copy, serialised for the bridge.
        const nlohmann::ordered_json handle = {
            {"rid", 1}, {"version", offer->version}, {"rawJson", offer->raw}};
        fuzz::require(!handle.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).empty(),
                      "the handle serialises");
    }

    fuzz::require(rfc3339_problem(body).size() < 64, "a date problem is a short reason");
    if (auto version = parse_semver(body)) {
        auto again = parse_semver(version->text());
        fuzz::require(again && compare(*again, *version) == 0 && again->build == version->build,
                      "a version's text reads back to the same version");
    }
    fill_endpoint(body, target);
    if (auto named = parse_trusted_comment(body))
        fuzz::require(trusted_comment(named->version, named->platform) == body,
                      "a signed comment reads back to the same text");
    check_signed_for(body, "1.0.5", target);
    return 0;
}
