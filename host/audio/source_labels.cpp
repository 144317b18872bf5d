// Distinct descriptions for inputs that the system describes alike.
#include "source_labels.h"

#include <set>

namespace audio {

// Copies the descriptions first and compares only the copies, since the loop rewrites the sources
// as it goes. Each group of equal descriptions is handled once, when i reaches its first member.
void distinguish_descriptions(std::vector<Source>& sources) {
    std::vector<std::string> given;
    given.reserve(sources.size());
    for (const Source& s : sources)
        given.push_back(s.description);
    for (std::size_t i = 0; i < sources.size(); ++i) {
        std::vector<std::size_t> group;
        for (std::size_t j = 0; j < sources.size(); ++j)
            if (given[j] == given[i])
                group.push_back(j);
        if (group.size() < 2 || group.front() != i)
            continue;
        std::set<std::string> details;
        for (std::size_t j : group)
            if (!sources[j].detail.empty() && sources[j].detail != given[j])
                details.insert(sources[j].detail);
        // Equal counts mean that every member has a detail of its own; "Front", "Front" and "Rear"
        // make two details for three inputs, so all three are numbered.
        const bool by_detail = details.size() == group.size();
        for (std::size_t n = 0; n < group.size(); ++n) {
            Source& s = sources[group[n]];
            s.description = given[group[n]] + " (" + (by_detail ? s.detail : std::to_string(n + 1)) + ")";
        }
    }
}

} // namespace audio
