// Capture on macOS: the microphone permission asked through AVFoundation (the bundle's usage text is what
// the system shows), an input audio queue on the device's stable UID, converted by the system to 48 kHz
// mono float, and the device list kept by CoreAudio's property listeners.
#include "capture_backend.h"

#import <AVFoundation/AVFoundation.h>
#include <AudioToolbox/AudioToolbox.h>
#include <CoreAudio/CoreAudio.h>

#include <mutex>

namespace audio {

namespace {

constexpr UInt32 kFragmentFrames = 480; // 10 ms
constexpr int kBuffers = 3;

std::string text_of(CFStringRef s) {
    if (!s)
        return {};
    char buffer[512];
    return CFStringGetCString(s, buffer, sizeof buffer, kCFStringEncodingUTF8) ? buffer : "";
}

template <class T>
bool property(AudioObjectID object, AudioObjectPropertySelector selector, T& out,
              AudioObjectPropertyScope scope = kAudioObjectPropertyScopeGlobal) {
    AudioObjectPropertyAddress address{selector, scope, kAudioObjectPropertyElementMain};
    UInt32 size = sizeof(T);
    return AudioObjectGetPropertyData(object, &address, 0, nullptr, &size, &out) == noErr;
}

bool has_input(AudioDeviceID device) {
    AudioObjectPropertyAddress address{kAudioDevicePropertyStreams, kAudioObjectPropertyScopeInput,
                                       kAudioObjectPropertyElementMain};
    UInt32 size = 0;
    return AudioObjectGetPropertyDataSize(device, &address, 0, nullptr, &size) == noErr && size > 0;
}

class CoreAudioCapture final : public CaptureBackend {
public:
    explicit CoreAudioCapture(CaptureListener& listener) : listener_(listener) {
        queue_ = dispatch_queue_create("murmelo.capture", DISPATCH_QUEUE_SERIAL);
        listen_ = ^(UInt32, const AudioObjectPropertyAddress*) {
          refresh();
        };
        for (auto selector : {kAudioHardwarePropertyDevices, kAudioHardwarePropertyDefaultInputDevice}) {
            AudioObjectPropertyAddress a{selector, kAudioObjectPropertyScopeGlobal,
                                         kAudioObjectPropertyElementMain};
            AudioObjectAddPropertyListenerBlock(kAudioObjectSystemObject, &a, queue_, listen_);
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
        dispatch_sync(queue_, ^{
                      });
    }

    std::uint64_t open(const std::string& source_id) override {
        close();
        const std::uint64_t capture = ++captures_;
        // The system asks the user once; the answer comes on a queue of its own.
        [AVCaptureDevice requestAccessForMediaType:AVMediaTypeAudio
                                 completionHandler:^(BOOL granted) {
                                   dispatch_async(queue_, ^{
                                     start(capture, source_id, granted);
                                   });
                                 }];
        return capture;
    }

    void close() override {
        dispatch_sync(queue_, ^{
          stop_queue();
        });
    }

    std::vector<Source> sources() const override {
        std::lock_guard lock(mutex_);
        return sources_;
    }

private:
    void refresh() {
        AudioDeviceID default_input = kAudioObjectUnknown;
        property(kAudioObjectSystemObject, kAudioHardwarePropertyDefaultInputDevice, default_input);
        AudioObjectPropertyAddress a{kAudioHardwarePropertyDevices, kAudioObjectPropertyScopeGlobal,
                                     kAudioObjectPropertyElementMain};
        UInt32 size = 0;
        AudioObjectGetPropertyDataSize(kAudioObjectSystemObject, &a, 0, nullptr, &size);
        std::vector<AudioDeviceID> ids(size / sizeof(AudioDeviceID));
        AudioObjectGetPropertyData(kAudioObjectSystemObject, &a, 0, nullptr, &size, ids.data());
        std::vector<Source> list;
        bool captured_present = false;
        for (AudioDeviceID id : ids) {
            if (!has_input(id))
                continue;
            CFStringRef uid = nullptr, name = nullptr;
            property(id, kAudioDevicePropertyDeviceUID, uid);
            property(id, kAudioObjectPropertyName, name);
            Source s{text_of(uid), text_of(name), id == default_input};
            if (s.id == captured_uid_)
                captured_present = true;
            list.push_back(std::move(s));
            if (uid)
                CFRelease(uid);
            if (name)
                CFRelease(name);
        }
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

    void start(std::uint64_t capture, const std::string& source_id, bool granted) {
        if (capture != captures_)
            return; // closed or opened again meanwhile
        if (!granted)
            return listener_.capture_ended(capture, CaptureEnd::denied, "microphone access was refused");
        if (!source_id.empty()) {
            bool listed = false;
            for (const Source& s : sources())
                listed = listed || s.id == source_id;
            if (!listed)
                return listener_.capture_ended(capture, CaptureEnd::not_found, "no input " + source_id);
        }
        AudioStreamBasicDescription format{};
        format.mSampleRate = capture_sample_rate;
        format.mFormatID = kAudioFormatLinearPCM;
        format.mFormatFlags = kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked;
        format.mChannelsPerFrame = 1;
        format.mBitsPerChannel = 32;
        format.mBytesPerFrame = format.mBytesPerPacket = 4;
        format.mFramesPerPacket = 1;
        capture_ = capture;
        OSStatus status = AudioQueueNewInputWithDispatchQueue(
            &audio_queue_, &format, 0, queue_,
            ^(AudioQueueRef queue, AudioQueueBufferRef buffer, const AudioTimeStamp*, UInt32,
              const AudioStreamPacketDescription*) {
              if (queue != audio_queue_)
                  return;
              listener_.capture_samples(capture_, static_cast<const float*>(buffer->mAudioData),
                                        buffer->mAudioDataByteSize / sizeof(float));
              AudioQueueEnqueueBuffer(queue, buffer, 0, nullptr);
            });
        if (status == noErr && !source_id.empty()) {
            CFStringRef uid = CFStringCreateWithCString(nullptr, source_id.c_str(), kCFStringEncodingUTF8);
            status = AudioQueueSetProperty(audio_queue_, kAudioQueueProperty_CurrentDevice, &uid, sizeof uid);
            CFRelease(uid);
        }
        for (int i = 0; status == noErr && i < kBuffers; ++i) {
            AudioQueueBufferRef buffer = nullptr;
            status = AudioQueueAllocateBuffer(audio_queue_, kFragmentFrames * 4, &buffer);
            if (status == noErr)
                status = AudioQueueEnqueueBuffer(audio_queue_, buffer, 0, nullptr);
        }
        if (status == noErr)
            status = AudioQueueStart(audio_queue_, nullptr);
        if (status != noErr) {
            stop_queue();
            return listener_.capture_ended(capture, CaptureEnd::failed, "the input could not be opened");
        }
        captured_uid_ = source_id;
        listener_.capture_opened(capture, CaptureFormat{capture_sample_rate, 1});
    }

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
    AudioQueueRef audio_queue_ = nullptr;
    std::uint64_t captures_ = 0;
    std::uint64_t capture_ = 0;
    std::string captured_uid_;
    mutable std::mutex mutex_;
    std::vector<Source> sources_;
};

} // namespace

std::unique_ptr<CaptureBackend> make_system_capture(CaptureListener& listener) {
    return std::make_unique<CoreAudioCapture>(listener);
}

} // namespace audio
