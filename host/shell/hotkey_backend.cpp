// What every backend shares: a set taken grab by grab, and a state that is the platform's own.
#include "hotkey_backend.h"

namespace shell {

void HotKeyBackend::grab_set(const std::vector<Request>& set, const std::string&, SetDone done) {
    std::size_t taken = 0;
    for (const Request& r : set) {
        if (base::Status s = grab(r.id, r.accelerator); !s.is_ok())
            return done(taken, s);
        ++taken;
    }
    done(taken, base::Status::ok());
}

void HotKeyBackend::state(std::function<void(State)> answer) {
    State s;
    s.unavailable = hotkeys_unavailable_reason();
    s.service = hotkey_service_name();
    answer(std::move(s));
}

} // namespace shell
