// Other applications recording on macOS. From 14.2 CoreAudio lists the processes using audio, each saying
// whether it runs input; before that the default input only says that someone records on it, not who. Both
// are followed by property listeners on a serial queue of the watcher's own.
#include "audio_log.h"
#include "mic_use.h"

#include <CoreAudio/CoreAudio.h>
#include <libproc.h>
#include <unistd.h>

#include <map>
#include <set>
#include <vector>

namespace audio {

namespace {

template <class T> bool property(AudioObjectID object, AudioObjectPropertySelector selector, T& out) {
    AudioObjectPropertyAddress address{selector, kAudioObjectPropertyScopeGlobal,
                                       kAudioObjectPropertyElementMain};
    UInt32 size = sizeof(T);
    return AudioObjectGetPropertyData(object, &address, 0, nullptr, &size, &out) == noErr;
}

std::string process_name(pid_t pid) {
    char name[2 * MAXCOMLEN + 1] = {};
    return proc_name(pid, name, sizeof name) > 0 ? name : "";
}

class CoreAudioMicUse final : public MicUseWatcher {
public:
    explicit CoreAudioMicUse(MicUseListener& listener) : listener_(listener) {
        queue_ = dispatch_queue_create("murmelo.mic-use", DISPATCH_QUEUE_SERIAL);
        // A copy on the heap: the same block must reach the remove calls as reached the add calls.
        AudioObjectPropertyListenerBlock listen = ^(UInt32, const AudioObjectPropertyAddress*) {
          refresh();
        };
        listen_ = [listen copy];
        if (@available(macOS 14.2, *)) {
            by_process_ = true;
            listen(kAudioObjectSystemObject, kAudioHardwarePropertyProcessObjectList);
        } else {
            listen(kAudioObjectSystemObject, kAudioHardwarePropertyDefaultInputDevice);
        }
        dispatch_async(queue_, ^{
          refresh();
        });
    }

    ~CoreAudioMicUse() override {
        // On the queue, after whatever it still holds: the listeners' list is the queue's.
        dispatch_sync(queue_, ^{
          for (auto [object, selector] : listened_) {
              AudioObjectPropertyAddress a{selector, kAudioObjectPropertyScopeGlobal,
                                           kAudioObjectPropertyElementMain};
              AudioObjectRemovePropertyListenerBlock(object, &a, queue_, listen_);
          }
        });
#if !__has_feature(objc_arc)
        [listen_ release];
        dispatch_release(queue_);
#endif
    }

private:
    void listen(AudioObjectID object, AudioObjectPropertySelector selector) {
        if (listened_.count({object, selector}))
            return;
        AudioObjectPropertyAddress a{selector, kAudioObjectPropertyScopeGlobal,
                                     kAudioObjectPropertyElementMain};
        if (const OSStatus status = AudioObjectAddPropertyListenerBlock(object, &a, queue_, listen_))
            log_failure("coreaudio", "AudioObjectAddPropertyListenerBlock", os_status_code(status));
        else
            listened_.insert({object, selector});
    }

    // On the queue.
    void refresh() {
        std::map<std::uint64_t, std::string> now;
        if (by_process_) {
            if (@available(macOS 14.2, *)) {
                AudioObjectPropertyAddress a{kAudioHardwarePropertyProcessObjectList,
                                             kAudioObjectPropertyScopeGlobal,
                                             kAudioObjectPropertyElementMain};
                UInt32 size = 0;
                std::vector<AudioObjectID> processes;
                OSStatus status =
                    AudioObjectGetPropertyDataSize(kAudioObjectSystemObject, &a, 0, nullptr, &size);
                if (status == noErr) {
                    processes.resize(size / sizeof(AudioObjectID));
                    status = AudioObjectGetPropertyData(kAudioObjectSystemObject, &a, 0, nullptr, &size,
                                                        processes.data());
                    processes.resize(status == noErr ? size / sizeof(AudioObjectID) : 0);
                }
                if (status != noErr)
                    log_failure("coreaudio",
                                "AudioObjectGetPropertyData(kAudioHardwarePropertyProcessObjectList)",
                                os_status_code(status));
                for (AudioObjectID process : processes) {
                    listen(process, kAudioProcessPropertyIsRunningInput);
                    pid_t pid = 0;
                    UInt32 running = 0;
                    if (!property(process, kAudioProcessPropertyPID, pid) || pid == getpid() ||
                        !property(process, kAudioProcessPropertyIsRunningInput, running) || !running)
                        continue;
                    now[process] = process_name(pid);
                }
            }
        } else {
            // Only that the default input records somewhere: our own capture would count too, so while
            // Murmelo meters nothing more can be told.
            AudioDeviceID device = kAudioObjectUnknown;
            UInt32 running = 0;
            if (property(kAudioObjectSystemObject, kAudioHardwarePropertyDefaultInputDevice, device) &&
                device != kAudioObjectUnknown) {
                listen(device, kAudioDevicePropertyDeviceIsRunningSomewhere);
                if (property(device, kAudioDevicePropertyDeviceIsRunningSomewhere, running) && running)
                    now[device] = "";
            }
        }
        for (const auto& [id, name] : users_)
            if (!now.count(id))
                listener_.mic_use_stopped(id);
        for (const auto& [id, name] : now)
            if (!users_.count(id))
                listener_.mic_use_started(MicUser{id, name});
        users_ = std::move(now);
    }

    MicUseListener& listener_;
    dispatch_queue_t queue_;
    AudioObjectPropertyListenerBlock listen_;
    bool by_process_ = false;
    std::set<std::pair<AudioObjectID, AudioObjectPropertySelector>> listened_;
    std::map<std::uint64_t, std::string> users_;
};

} // namespace

std::unique_ptr<MicUseWatcher> make_mic_use_watcher(MicUseListener& listener) {
    return std::make_unique<CoreAudioMicUse>(listener);
}

} // namespace audio
