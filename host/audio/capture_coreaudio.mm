// Capture on macOS: the microphone permission asked through AVFoundation (the bundle's usage text is what
// the system shows), an input audio queue on the device's stable UID with the device's own channels,
// converted by the system to float at the capture rate (the analyser mixes the channels down), and the
// device list kept by CoreAudio's property listeners. Everything but open() and close() runs on one serial
// queue, which also owns the state they change.
#include "audio_log.h"
#include "capture_backend.h"

#import <AVFoundation/AVFoundation.h>
#include <AudioToolbox/AudioToolbox.h>
#include <CoreAudio/CoreAudio.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <vector>

namespace audio {

namespace {

constexpr int kBuffers = 3;

std::string text_of(CFStringRef s) {
    if (!s)
        return {};
    char buffer[512];
    return CFStringGetCString(s, buffer, sizeof buffer, kCFStringEncodingUTF8) ? buffer : "";
}

void log_status(const char* call, OSStatus status) {
    log_failure("coreaudio", call, os_status_code(status));
}

template <class T>
bool property(AudioObjectID object, AudioObjectPropertySelector selector, T& out,
              AudioObjectPropertyScope scope = kAudioObjectPropertyScopeGlobal) {
    AudioObjectPropertyAddress address{selector, scope, kAudioObjectPropertyElementMain};
    UInt32 size = sizeof(T);
    return AudioObjectGetPropertyData(object, &address, 0, nullptr, &size, &out) == noErr;
}

// The channels of the device's input streams; 0 for a device with no input.
UInt32 input_channels(AudioDeviceID device) {
    AudioObjectPropertyAddress address{kAudioDevicePropertyStreamConfiguration,
                                       kAudioObjectPropertyScopeInput, kAudioObjectPropertyElementMain};
    UInt32 size = 0;
    if (AudioObjectGetPropertyDataSize(device, &address, 0, nullptr, &size) != noErr || size == 0)
        return 0;
    // An AudioBufferList is as long as its buffers; operator new's alignment suits it.
    std::vector<std::uint8_t> storage(size);
    auto* list = reinterpret_cast<AudioBufferList*>(storage.data());
    if (AudioObjectGetPropertyData(device, &address, 0, nullptr, &size, list) != noErr)
        return 0;
    UInt32 channels = 0;
    for (UInt32 i = 0; i < list->mNumberBuffers; ++i)
        channels += list->mBuffers[i].mNumberChannels;
    return channels;
}

class CoreAudioCapture final : public CaptureBackend {
public:
    explicit CoreAudioCapture(CaptureListener& listener) : listener_(listener) {
        queue_ = dispatch_queue_create("murmelo.capture", DISPATCH_QUEUE_SERIAL);
        // A copy on the heap: the same block must reach the remove call as reached the add call.
        AudioObjectPropertyListenerBlock listen = ^(UInt32, const AudioObjectPropertyAddress*) {
          refresh();
        };
        listen_ = [listen copy];
        for (auto selector : {kAudioHardwarePropertyDevices, kAudioHardwarePropertyDefaultInputDevice}) {
            AudioObjectPropertyAddress a{selector, kAudioObjectPropertyScopeGlobal,
                                         kAudioObjectPropertyElementMain};
            if (const OSStatus status =
                    AudioObjectAddPropertyListenerBlock(kAudioObjectSystemObject, &a, queue_, listen_))
                log_status("AudioObjectAddPropertyListenerBlock", status);
        }
        dispatch_async(queue_, ^{
          refresh();
        });
    }

    ~CoreAudioCapture() override {
        close();
        for (auto selector : {kAudioHardwarePropertyDevices, kAudioHardwarePropertyDefaultInputDevice}) {
            AudioObjectPropertyAddress a{selector, kAudioObjectPropertyScopeGlobal,
                                         kAudioObjectPropertyElementMain};
            AudioObjectRemovePropertyListenerBlock(kAudioObjectSystemObject, &a, queue_, listen_);
        }
        // After whatever the queue still holds.
        dispatch_sync(queue_, ^{
                      });
#if !__has_feature(objc_arc)
        [listen_ release];
        dispatch_release(queue_);
#endif
    }

    std::uint64_t open(const std::string& source_id) override {
        const std::uint64_t capture = ++captures_;
        dispatch_sync(queue_, ^{
          stop_queue();
          wanted_ = capture;
        });
        const std::string id = source_id;
        // The system asks the user once; the answer comes on a queue of its own, and may come after a
        // close() or a newer open(): start() opens only the capture still wanted.
        [AVCaptureDevice requestAccessForMediaType:AVMediaTypeAudio
                                 completionHandler:^(BOOL granted) {
                                   dispatch_async(queue_, ^{
                                     start(capture, id, granted);
                                   });
                                 }];
        return capture;
    }

    void close() override {
        dispatch_sync(queue_, ^{
          stop_queue();
          wanted_ = 0;
        });
    }

    std::vector<Source> sources() const override {
        std::lock_guard lock(mutex_);
        return sources_;
    }

    // An open capture takes it with the next buffer that comes back.
    void set_fragment_usec(std::uint64_t usec) override {
        fragment_usec_ = usec;
    }

private:
    // On the queue.
    void refresh() {
        AudioDeviceID default_input = kAudioObjectUnknown;
        property(kAudioObjectSystemObject, kAudioHardwarePropertyDefaultInputDevice, default_input);
        AudioObjectPropertyAddress a{kAudioHardwarePropertyDevices, kAudioObjectPropertyScopeGlobal,
                                     kAudioObjectPropertyElementMain};
        UInt32 size = 0;
        std::vector<AudioDeviceID> ids;
        OSStatus status = AudioObjectGetPropertyDataSize(kAudioObjectSystemObject, &a, 0, nullptr, &size);
        if (status == noErr) {
            ids.resize(size / sizeof(AudioDeviceID));
            status = AudioObjectGetPropertyData(kAudioObjectSystemObject, &a, 0, nullptr, &size, ids.data());
            ids.resize(status == noErr ? size / sizeof(AudioDeviceID) : 0);
        }
        if (status != noErr)
            log_status("AudioObjectGetPropertyData(kAudioHardwarePropertyDevices)", status);
        std::vector<Source> list;
        std::map<std::string, UInt32> channels;
        bool captured_present = false;
        for (AudioDeviceID id : ids) {
            const UInt32 count = input_channels(id);
            if (count == 0)
                continue;
            CFStringRef uid = nullptr, name = nullptr;
            property(id, kAudioDevicePropertyDeviceUID, uid);
            property(id, kAudioObjectPropertyName, name);
            Source s{text_of(uid), text_of(name), id == default_input};
            if (s.id == captured_uid_)
                captured_present = true;
            channels[s.id] = count;
            list.push_back(std::move(s));
            if (uid)
                CFRelease(uid);
            if (name)
                CFRelease(name);
        }
        channels_by_uid_ = std::move(channels);
        if (audio_queue_ && !captured_uid_.empty() && !captured_present) {
            const std::uint64_t capture = capture_;
            stop_queue();
            listener_.capture_ended(capture, CaptureEnd::source_gone, "the microphone was removed");
        }
        {
            std::lock_guard lock(mutex_);
            if (list == sources_)
                return;
            sources_ = list;
        }
        listener_.sources_changed(list);
    }

    // The bytes of one buffer: a fragment of the hint's length.
    UInt32 buffer_bytes() const {
        const std::uint64_t frames =
            std::max<std::uint64_t>(1, fragment_usec_.load() * capture_sample_rate / 1'000'000);
        return static_cast<UInt32>(frames * channels_ * sizeof(float));
    }

    // On the queue.
    void start(std::uint64_t capture, const std::string& source_id, bool granted) {
        if (capture != wanted_)
            return; // closed or opened again meanwhile
        wanted_ = 0;
        if (!granted) {
            log_failure("coreaudio", "AVCaptureDevice requestAccessForMediaType", "refused");
            return listener_.capture_ended(capture, CaptureEnd::denied, "microphone access was refused");
        }
        UInt32 channels = 0;
        if (!source_id.empty()) {
            const auto listed = channels_by_uid_.find(source_id);
            if (listed == channels_by_uid_.end())
                return listener_.capture_ended(capture, CaptureEnd::not_found, "no input " + source_id);
            channels = listed->second;
        } else {
            AudioDeviceID device = kAudioObjectUnknown;
            if (property(kAudioObjectSystemObject, kAudioHardwarePropertyDefaultInputDevice, device) &&
                device != kAudioObjectUnknown)
                channels = input_channels(device);
            if (channels == 0)
                return listener_.capture_ended(capture, CaptureEnd::no_input,
                                               "the system has no default input");
        }
        channels_ = channels;
        AudioStreamBasicDescription format{};
        format.mSampleRate = capture_sample_rate;
        format.mFormatID = kAudioFormatLinearPCM;
        format.mFormatFlags = kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked;
        format.mChannelsPerFrame = channels;
        format.mBitsPerChannel = 32;
        format.mBytesPerFrame = format.mBytesPerPacket = static_cast<UInt32>(channels * sizeof(float));
        format.mFramesPerPacket = 1;
        capture_ = capture;
        const char* call = "AudioQueueNewInputWithDispatchQueue";
        OSStatus status = AudioQueueNewInputWithDispatchQueue(
            &audio_queue_, &format, 0, queue_,
            ^(AudioQueueRef queue, AudioQueueBufferRef buffer, const AudioTimeStamp*, UInt32,
              const AudioStreamPacketDescription*) {
              if (queue != audio_queue_)
                  return;
              listener_.capture_samples(capture_, static_cast<const float*>(buffer->mAudioData),
                                        buffer->mAudioDataByteSize / (sizeof(float) * channels_));
              enqueue(queue, buffer);
            });
        if (status == noErr && !source_id.empty()) {
            CFStringRef uid = CFStringCreateWithCString(nullptr, source_id.c_str(), kCFStringEncodingUTF8);
            call = "AudioQueueSetProperty(kAudioQueueProperty_CurrentDevice)";
            status = AudioQueueSetProperty(audio_queue_, kAudioQueueProperty_CurrentDevice, &uid, sizeof uid);
            CFRelease(uid);
        }
        for (int i = 0; status == noErr && i < kBuffers; ++i) {
            AudioQueueBufferRef buffer = nullptr;
            call = "AudioQueueAllocateBuffer";
            status = AudioQueueAllocateBuffer(audio_queue_, buffer_bytes(), &buffer);
            if (status == noErr) {
                call = "AudioQueueEnqueueBuffer";
                status = AudioQueueEnqueueBuffer(audio_queue_, buffer, 0, nullptr);
            }
        }
        if (status == noErr) {
            call = "AudioQueueStart";
            status = AudioQueueStart(audio_queue_, nullptr);
        }
        if (status != noErr) {
            log_status(call, status);
            stop_queue();
            const bool refused = status == kAudioQueueErr_Permissions;
            return listener_.capture_ended(capture, refused ? CaptureEnd::denied : CaptureEnd::failed,
                                           "the input could not be opened");
        }
        captured_uid_ = source_id;
        listener_.capture_opened(capture, CaptureFormat{capture_sample_rate, static_cast<int>(channels)});
    }

    // A buffer back from the system goes in again, made anew first when the fragment hint changed.
    void enqueue(AudioQueueRef queue, AudioQueueBufferRef buffer) {
        const UInt32 bytes = buffer_bytes();
        if (buffer->mAudioDataBytesCapacity != bytes) {
            AudioQueueBufferRef fresh = nullptr;
            if (const OSStatus status = AudioQueueAllocateBuffer(queue, bytes, &fresh)) {
                log_status("AudioQueueAllocateBuffer", status);
            } else {
                AudioQueueFreeBuffer(queue, buffer);
                buffer = fresh;
            }
        }
        if (const OSStatus status = AudioQueueEnqueueBuffer(queue, buffer, 0, nullptr))
            log_status("AudioQueueEnqueueBuffer", status);
    }

    // On the queue.
    void stop_queue() {
        if (audio_queue_) {
            AudioQueueRef q = audio_queue_;
            audio_queue_ = nullptr;
            AudioQueueStop(q, true);
            AudioQueueDispose(q, true);
        }
        captured_uid_.clear();
    }

    CaptureListener& listener_;
    dispatch_queue_t queue_;
    AudioObjectPropertyListenerBlock listen_;
    std::atomic<std::uint64_t> captures_{0}; // the numbers open() hands out
    std::atomic<std::uint64_t> fragment_usec_{default_fragment_usec};
    // The queue's own.
    std::uint64_t wanted_ = 0; // the capture the permission's answer may open, 0 for none
    std::uint64_t capture_ = 0;
    AudioQueueRef audio_queue_ = nullptr;
    UInt32 channels_ = 1;
    std::map<std::string, UInt32> channels_by_uid_;
    std::string captured_uid_;
    mutable std::mutex mutex_;
    std::vector<Source> sources_;
};

} // namespace

std::unique_ptr<CaptureBackend> make_system_capture(CaptureListener& listener) {
    return std::make_unique<CoreAudioCapture>(listener);
}

} // namespace audio
