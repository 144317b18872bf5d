/*
 * Checks how audio inputs that share a description are given distinct labels, by running small
 * source lists through the in-place relabelling and comparing "id=description" strings in list
 * order.
 */
#include "source_labels.h"

#include <gtest/gtest.h>

namespace {

using audio::Source;

// Takes the list by value because the relabelling rewrites its argument, and the cases are const.
std::vector<std::string> shown(std::vector<Source> sources) {
    audio::distinguish_descriptions(sources);
    std::vector<std::string> out;
    for (const Source& s : sources)
        out.push_back(s.id + "=" + s.description);
    return out;
}

TEST(SourceLabels, TellsApartInputsDescribedAlike) {
    struct Case {
        const char* what;
        std::vector<Source> in;
        std::vector<std::string> out;
    };
    // Ports are used only if they tell the whole group apart. In the last case "Mic" repeats its
    // description and counts as none, so both are numbered, although "Line" alone would be
    // distinct.
    const std::vector<Case> cases = {
        {"distinct descriptions stay as they are",
         {{"a", "Desk", false, "Mic"}, {"b", "Headset", true, "Mic"}},
         {"a=Desk", "b=Headset"}},
        {"ports that differ name each",
         {{"a", "USB Audio", false, "Front"}, {"b", "Desk", false, ""}, {"c", "USB Audio", false, "Rear"}},
         {"a=USB Audio (Front)", "b=Desk", "c=USB Audio (Rear)"}},
        {"the same port, or none, numbers them in the list's order",
         {{"a", "USB Audio", false, "Mic"}, {"b", "USB Audio", false, "Mic"}, {"c", "USB Audio", false, ""}},
         {"a=USB Audio (1)", "b=USB Audio (2)", "c=USB Audio (3)"}},
        {"a detail that only repeats the description is no detail",
         {{"a", "Mic", false, "Mic"}, {"b", "Mic", false, "Line"}},
         {"a=Mic (1)", "b=Mic (2)"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shown(c.in), c.out) << c.what;
}

} // namespace
