// The names of a capture's end as the page reads them (ui/host/capture.ts lists the same).
#include "capture_backend.h"

namespace audio {

const char* capture_end_name(CaptureEnd end) {
    switch (end) {
    case CaptureEnd::not_found:
        return "not_found";
    case CaptureEnd::no_input:
        return "no_input";
    case CaptureEnd::denied:
        return "denied";
    case CaptureEnd::failed:
        return "failed";
    case CaptureEnd::source_gone:
        return "source_gone";
    case CaptureEnd::server_gone:
        return "server_gone";
    case CaptureEnd::stopped:
        return "stopped";
    }
    return "failed";
}

} // namespace audio
