// The texts of the errors a document's host call answers with. The UI and its tests match them, so each
// kind is spelled in one place.
#pragma once

#include <string>
#include <string_view>

namespace base::error_text {

// "invalid args `KEY` for command `NAME`: REASON"
std::string invalid_args(std::string_view key, std::string_view command, std::string_view reason);
// "invalid args `KEY` for command `NAME`: command NAME missing required key KEY"
std::string missing_key(std::string_view key, std::string_view command);
// "invalid args for command `NAME`: REASON", when the fault is not one key's
std::string invalid_call(std::string_view command, std::string_view reason);
// "Command NAME not allowed by ACL"
std::string not_allowed(std::string_view command);
// "resource id ID is invalid", with the id as the document sent it
std::string invalid_resource(std::string_view id);

} // namespace base::error_text
