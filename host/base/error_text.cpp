// The texts of the errors a document's host call answers with.
#include "error_text.h"

namespace base::error_text {

// Builds each error text by plain concatenation, inserting names and reasons unchanged, without
// escaping backticks inside them. The missing-key text goes through the general argument text, so
// the two share one prefix.
std::string invalid_args(std::string_view key, std::string_view command, std::string_view reason) {
    return "invalid args `" + std::string(key) + "` for command `" + std::string(command) +
           "`: " + std::string(reason);
}

// Key and command each appear twice, once in the shared prefix and once in the reason.
std::string missing_key(std::string_view key, std::string_view command) {
    return invalid_args(key, command,
                        "command " + std::string(command) + " missing required key " + std::string(key));
}

std::string invalid_call(std::string_view command, std::string_view reason) {
    return "invalid args for command `" + std::string(command) + "`: " + std::string(reason);
}

std::string not_allowed(std::string_view command) {
    return "Command " + std::string(command) + " not allowed by ACL";
}

std::string invalid_resource(std::string_view id) {
    return "resource id " + std::string(id) + " is invalid";
}

} // namespace base::error_text
