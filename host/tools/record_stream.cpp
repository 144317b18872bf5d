// A recording client for the tests of the sessions that start with other apps: opens one record stream on
// a source with the flags and properties a test names (a volume applet's peak meter, a corked stream) and
// holds it until killed. Prints "ready" once the server has made the stream. Built beside the app, never
// installed.
//   record_stream SOURCE [--peak] [--corked] [--app-id ID] [--name NAME]
#include <pulse/pulseaudio.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct Options {
    std::string source;
    std::string app_id;
    std::string name = "record_stream";
    bool peak = false;
    bool corked = false;
};

Options options;
pa_stream* stream = nullptr;

void on_stream_state(pa_stream* s, void*) {
    if (pa_stream_get_state(s) == PA_STREAM_READY) {
        std::puts("ready");
        std::fflush(stdout);
    } else if (pa_stream_get_state(s) == PA_STREAM_FAILED) {
        std::fprintf(stderr, "stream failed\n");
        std::exit(1);
    }
}

void on_read(pa_stream* s, std::size_t, void*) {
    const void* data = nullptr;
    std::size_t size = 0;
    while (pa_stream_readable_size(s) > 0 && pa_stream_peek(s, &data, &size) == 0 && size > 0)
        pa_stream_drop(s);
}

void on_context_state(pa_context* context, void*) {
    switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY: {
        // A peak meter asks for one float per fragment, as volume applets do.
        const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, 25, 1};
        stream = pa_stream_new(context, options.name.c_str(), &spec, nullptr);
        pa_stream_set_state_callback(stream, on_stream_state, nullptr);
        pa_stream_set_read_callback(stream, on_read, nullptr);
        pa_buffer_attr attr{};
        attr.maxlength = static_cast<std::uint32_t>(-1);
        attr.fragsize = sizeof(float);
        int flags = PA_STREAM_ADJUST_LATENCY;
        if (options.peak)
            flags |= PA_STREAM_PEAK_DETECT | PA_STREAM_DONT_INHIBIT_AUTO_SUSPEND;
        if (options.corked)
            flags |= PA_STREAM_START_CORKED;
        pa_stream_connect_record(stream, options.source.c_str(), &attr,
                                 static_cast<pa_stream_flags_t>(flags));
        break;
    }
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        std::fprintf(stderr, "no sound server\n");
        std::exit(1);
    default:
        break;
    }
}

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--peak")
            options.peak = true;
        else if (arg == "--corked")
            options.corked = true;
        else if (arg == "--app-id" && i + 1 < argc)
            options.app_id = argv[++i];
        else if (arg == "--name" && i + 1 < argc)
            options.name = argv[++i];
        else
            options.source = arg;
    }
    if (options.source.empty()) {
        std::fprintf(stderr, "usage: record_stream SOURCE [--peak] [--corked] [--app-id ID] [--name NAME]\n");
        return 2;
    }
    pa_mainloop* loop = pa_mainloop_new();
    pa_proplist* props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, options.name.c_str());
    if (!options.app_id.empty())
        pa_proplist_sets(props, PA_PROP_APPLICATION_ID, options.app_id.c_str());
    pa_context* context =
        pa_context_new_with_proplist(pa_mainloop_get_api(loop), options.name.c_str(), props);
    pa_proplist_free(props);
    pa_context_set_state_callback(context, on_context_state, nullptr);
    pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr);
    int status = 0;
    pa_mainloop_run(loop, &status);
    return status;
}
