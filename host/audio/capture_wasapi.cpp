// Capture on Windows: WASAPI shared mode on a thread of its own, the device's own channels converted by the
// system to float at the capture rate (the analyser mixes the channels down), device changes from the
// system's notification client.
#include "audio_log.h"
#include "capture_backend.h"

#include <windows.h>

#include <audioclient.h>
#include <functiondiscoverykeys_devpkey.h>
#include <mmdeviceapi.h>
#include <mmreg.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace audio {

namespace {

// The shortest buffer asked for; a longer fragment asks for twice its own length.
constexpr REFERENCE_TIME kMinBufferHns = 200000; // 20 ms
constexpr REFERENCE_TIME kHnsPerUsec = 10;

// KSDATAFORMAT_SUBTYPE_IEEE_FLOAT, written out so that no GUID library need be linked for it.
constexpr GUID kFloatSubFormat{0x00000003, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

std::string narrow(const wchar_t* text) {
    if (!text)
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(size > 0 ? size - 1 : 0, '\0');
    if (size > 1)
        WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    return out;
}

std::wstring widen(const std::string& text) {
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    std::wstring out(size > 0 ? size - 1 : 0, L'\0');
    if (size > 1)
        MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, out.data(), size);
    return out;
}

template <class T> void release(T*& p) {
    if (p) {
        p->Release();
        p = nullptr;
    }
}

void log_hr(const char* call, HRESULT hr) {
    log_failure("wasapi", call, hresult_code(static_cast<std::uint32_t>(hr)));
}

// The device's channels (and their speaker positions) as 32-bit float at the capture rate: the system
// converts the rate and the sample type only, so no downmix of its own weighs the channels.
WAVEFORMATEXTENSIBLE capture_format(const WAVEFORMATEX* mix) {
    WAVEFORMATEXTENSIBLE format{};
    const WORD channels = mix && mix->nChannels > 0 ? mix->nChannels : 1;
    format.Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
    format.Format.nChannels = channels;
    format.Format.nSamplesPerSec = capture_sample_rate;
    format.Format.wBitsPerSample = 32;
    format.Format.nBlockAlign = static_cast<WORD>(channels * sizeof(float));
    format.Format.nAvgBytesPerSec = capture_sample_rate * format.Format.nBlockAlign;
    format.Format.cbSize = sizeof(WAVEFORMATEXTENSIBLE) - sizeof(WAVEFORMATEX);
    format.Samples.wValidBitsPerSample = 32;
    if (mix && mix->wFormatTag == WAVE_FORMAT_EXTENSIBLE &&
        mix->cbSize >= sizeof(WAVEFORMATEXTENSIBLE) - sizeof(WAVEFORMATEX))
        format.dwChannelMask = reinterpret_cast<const WAVEFORMATEXTENSIBLE*>(mix)->dwChannelMask;
    format.SubFormat = kFloatSubFormat;
    return format;
}

class WasapiCapture final : public CaptureBackend, public IMMNotificationClient {
public:
    explicit WasapiCapture(CaptureListener& listener) : listener_(listener) {
        stop_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        quit_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        // The enumerator and the callback registered with it live in this thread's apartment, which stays
        // open until the back end goes; the first list is read before the constructor returns.
        std::promise<void> listed;
        std::future<void> done = listed.get_future();
        notify_thread_ = std::thread([this, listed = std::move(listed)]() mutable { watch_devices(listed); });
        done.wait();
    }

    ~WasapiCapture() override {
        close();
        SetEvent(quit_);
        notify_thread_.join();
        CloseHandle(stop_);
        CloseHandle(quit_);
    }

    std::uint64_t open(const std::string& source_id) override {
        close();
        const std::uint64_t capture = ++captures_;
        ResetEvent(stop_);
        thread_ = std::thread([this, capture, source_id] { run(capture, source_id); });
        return capture;
    }

    // The stop event is made once, with the back end, so no thread ever sees it made or closed.
    void close() override {
        SetEvent(stop_);
        if (thread_.joinable())
            thread_.join();
    }

    std::vector<Source> sources() const override {
        std::lock_guard lock(mutex_);
        return sources_;
    }

    // An open capture takes it at its next wait.
    void set_fragment_usec(std::uint64_t usec) override { fragment_usec_ = usec; }

    // IMMNotificationClient: every change reads the whole list again.
    HRESULT STDMETHODCALLTYPE OnDeviceStateChanged(LPCWSTR, DWORD) override { return refresh(); }
    HRESULT STDMETHODCALLTYPE OnDeviceAdded(LPCWSTR) override { return refresh(); }
    HRESULT STDMETHODCALLTYPE OnDeviceRemoved(LPCWSTR) override { return refresh(); }
    HRESULT STDMETHODCALLTYPE OnDefaultDeviceChanged(EDataFlow flow, ERole role, LPCWSTR) override {
        return flow == eCapture && role == eConsole ? refresh() : S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnPropertyValueChanged(LPCWSTR, const PROPERTYKEY) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (iid == __uuidof(IUnknown) || iid == __uuidof(IMMNotificationClient)) {
            *out = static_cast<IMMNotificationClient*>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

private:
    void watch_devices(std::promise<void>& listed) {
        const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        bool registered = false;
        HRESULT hr =
            CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL, IID_PPV_ARGS(&enumerator_));
        if (FAILED(hr)) {
            log_hr("CoCreateInstance(MMDeviceEnumerator)", hr);
        } else {
            hr = enumerator_->RegisterEndpointNotificationCallback(this);
            if (FAILED(hr))
                log_hr("IMMDeviceEnumerator::RegisterEndpointNotificationCallback", hr);
            registered = SUCCEEDED(hr);
            refresh();
        }
        listed.set_value();
        WaitForSingleObject(quit_, INFINITE);
        if (registered)
            enumerator_->UnregisterEndpointNotificationCallback(this);
        release(enumerator_);
        // Only now that no callback of ours is registered.
        if (SUCCEEDED(com))
            CoUninitialize();
    }

    // From the system's threads as well as ours: one at a time, so an older list never follows a newer.
    HRESULT refresh() {
        std::lock_guard refreshing(refresh_mutex_);
        std::vector<Source> list;
        std::string default_id;
        IMMDevice* device = nullptr;
        if (SUCCEEDED(enumerator_->GetDefaultAudioEndpoint(eCapture, eConsole, &device))) {
            LPWSTR id = nullptr;
            if (SUCCEEDED(device->GetId(&id))) {
                default_id = narrow(id);
                CoTaskMemFree(id);
            }
            release(device);
        }
        IMMDeviceCollection* devices = nullptr;
        const HRESULT hr = enumerator_->EnumAudioEndpoints(eCapture, DEVICE_STATE_ACTIVE, &devices);
        if (FAILED(hr)) {
            log_hr("IMMDeviceEnumerator::EnumAudioEndpoints", hr);
        } else {
            UINT count = 0;
            devices->GetCount(&count);
            for (UINT i = 0; i < count; ++i) {
                if (FAILED(devices->Item(i, &device)))
                    continue;
                LPWSTR id = nullptr;
                IPropertyStore* props = nullptr;
                Source s;
                if (SUCCEEDED(device->GetId(&id))) {
                    s.id = narrow(id);
                    CoTaskMemFree(id);
                }
                if (SUCCEEDED(device->OpenPropertyStore(STGM_READ, &props))) {
                    PROPVARIANT name;
                    PropVariantInit(&name);
                    if (SUCCEEDED(props->GetValue(PKEY_Device_FriendlyName, &name)) && name.vt == VT_LPWSTR)
                        s.description = narrow(name.pwszVal);
                    PropVariantClear(&name);
                    release(props);
                }
                s.is_default = s.id == default_id;
                list.push_back(std::move(s));
                release(device);
            }
            release(devices);
        }
        {
            std::lock_guard lock(mutex_);
            if (list == sources_)
                return S_OK;
            sources_ = list;
        }
        listener_.sources_changed(list);
        return S_OK;
    }

    // How long to wait for the next samples: 0 to wake at every device period (the buffer's event), else
    // the fragment's own length, so a meter nobody watches wakes no more often than it hands levels on;
    // never more than half the buffer, which must not overflow meanwhile.
    DWORD timed_wait_ms(REFERENCE_TIME period_hns, UINT32 buffer_frames) const {
        const REFERENCE_TIME fragment = static_cast<REFERENCE_TIME>(fragment_usec_.load()) * kHnsPerUsec;
        if (fragment <= period_hns)
            return 0;
        const REFERENCE_TIME half_buffer =
            static_cast<REFERENCE_TIME>(buffer_frames) * 10'000'000 / capture_sample_rate / 2;
        return static_cast<DWORD>(std::max<REFERENCE_TIME>(1, std::min(fragment, half_buffer) / 10'000));
    }

    void run(std::uint64_t capture, const std::string& source_id) {
        const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        IMMDevice* device = nullptr;
        IAudioClient* client = nullptr;
        IAudioCaptureClient* reader = nullptr;
        WAVEFORMATEX* mix = nullptr;
        HANDLE ready = nullptr;
        HRESULT hr = E_POINTER;
        const char* call = "IMMDeviceEnumerator";
        if (enumerator_) {
            call = source_id.empty() ? "IMMDeviceEnumerator::GetDefaultAudioEndpoint"
                                     : "IMMDeviceEnumerator::GetDevice";
            hr = source_id.empty() ? enumerator_->GetDefaultAudioEndpoint(eCapture, eConsole, &device)
                                   : enumerator_->GetDevice(widen(source_id).c_str(), &device);
        }
        if (FAILED(hr)) {
            log_hr(call, hr);
            const CaptureEnd why = !enumerator_        ? CaptureEnd::failed
                                   : source_id.empty() ? CaptureEnd::no_input
                                                       : CaptureEnd::not_found;
            listener_.capture_ended(capture, why, "no such input");
            if (SUCCEEDED(com))
                CoUninitialize();
            return;
        }
        WAVEFORMATEXTENSIBLE format{};
        REFERENCE_TIME period = 0;
        UINT32 buffer_frames = 0;
        call = "IMMDevice::Activate";
        hr = device->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr, reinterpret_cast<void**>(&client));
        if (SUCCEEDED(hr)) {
            call = "IAudioClient::GetMixFormat";
            hr = client->GetMixFormat(&mix);
        }
        if (SUCCEEDED(hr)) {
            call = "IAudioClient::GetDevicePeriod";
            hr = client->GetDevicePeriod(&period, nullptr);
        }
        if (SUCCEEDED(hr)) {
            format = capture_format(mix);
            const REFERENCE_TIME buffer =
                std::max(kMinBufferHns, 2 * static_cast<REFERENCE_TIME>(fragment_usec_.load()) * kHnsPerUsec);
            call = "IAudioClient::Initialize";
            hr = client->Initialize(AUDCLNT_SHAREMODE_SHARED,
                                    AUDCLNT_STREAMFLAGS_EVENTCALLBACK | AUDCLNT_STREAMFLAGS_AUTOCONVERTPCM |
                                        AUDCLNT_STREAMFLAGS_SRC_DEFAULT_QUALITY,
                                    buffer, 0, &format.Format, nullptr);
        }
        if (SUCCEEDED(hr)) {
            call = "IAudioClient::GetBufferSize";
            hr = client->GetBufferSize(&buffer_frames);
        }
        if (SUCCEEDED(hr)) {
            call = "CreateEventW";
            ready = CreateEventW(nullptr, FALSE, FALSE, nullptr);
            hr = ready ? S_OK : HRESULT_FROM_WIN32(GetLastError());
        }
        if (SUCCEEDED(hr)) {
            call = "IAudioClient::SetEventHandle";
            hr = client->SetEventHandle(ready);
        }
        if (SUCCEEDED(hr)) {
            call = "IAudioClient::GetService";
            hr = client->GetService(IID_PPV_ARGS(&reader));
        }
        if (SUCCEEDED(hr)) {
            call = "IAudioClient::Start";
            hr = client->Start();
        }
        if (FAILED(hr)) {
            log_hr(call, hr);
            // A refusal in the system's privacy settings fails the client's set-up with access denied.
            const CaptureEnd why = hr == E_ACCESSDENIED                  ? CaptureEnd::denied
                                   : hr == AUDCLNT_E_SERVICE_NOT_RUNNING ? CaptureEnd::server_gone
                                                                         : CaptureEnd::failed;
            listener_.capture_ended(capture, why, "the input could not be opened");
        } else {
            const std::size_t channels = format.Format.nChannels;
            // 10 ms of silence at a time for a packet the system marks silent.
            const std::vector<float> silence(static_cast<std::size_t>(capture_sample_rate / 100) * channels);
            const std::size_t silence_frames = silence.size() / channels;
            listener_.capture_opened(capture, CaptureFormat{capture_sample_rate, static_cast<int>(channels)});
            for (;;) {
                const DWORD wait = timed_wait_ms(period, buffer_frames);
                const HANDLE handles[] = {stop_, ready};
                const DWORD woke = wait == 0 ? WaitForMultipleObjects(2, handles, FALSE, 200)
                                             : WaitForSingleObject(stop_, wait);
                if (woke == WAIT_OBJECT_0)
                    break;
                UINT32 frames = 0;
                for (;;) {
                    call = "IAudioCaptureClient::GetNextPacketSize";
                    if (FAILED(hr = reader->GetNextPacketSize(&frames)) || frames == 0)
                        break;
                    BYTE* data = nullptr;
                    DWORD flags = 0;
                    call = "IAudioCaptureClient::GetBuffer";
                    if (FAILED(hr = reader->GetBuffer(&data, &frames, &flags, nullptr, nullptr)))
                        break;
                    if (flags & AUDCLNT_BUFFERFLAGS_SILENT) {
                        for (UINT32 left = frames; left > 0;) {
                            const auto n = static_cast<UINT32>(std::min<std::size_t>(left, silence_frames));
                            listener_.capture_samples(capture, silence.data(), n);
                            left -= n;
                        }
                    } else {
                        listener_.capture_samples(capture, reinterpret_cast<const float*>(data), frames);
                    }
                    call = "IAudioCaptureClient::ReleaseBuffer";
                    if (FAILED(hr = reader->ReleaseBuffer(frames)))
                        break;
                }
                if (FAILED(hr)) {
                    log_hr(call, hr);
                    if (hr == AUDCLNT_E_DEVICE_INVALIDATED)
                        listener_.capture_ended(capture, CaptureEnd::source_gone,
                                                "the microphone was removed");
                    else if (hr == AUDCLNT_E_SERVICE_NOT_RUNNING)
                        listener_.capture_ended(capture, CaptureEnd::server_gone,
                                                "the audio service stopped");
                    else
                        listener_.capture_ended(capture, CaptureEnd::failed, "the capture failed");
                    break;
                }
            }
            client->Stop();
        }
        release(reader);
        release(client);
        release(device);
        if (mix)
            CoTaskMemFree(mix);
        if (ready)
            CloseHandle(ready);
        if (SUCCEEDED(com))
            CoUninitialize();
    }

    CaptureListener& listener_;
    // Made on the notification thread before the constructor returns, released there after the destructor
    // began: read-only for every other thread in between.
    IMMDeviceEnumerator* enumerator_ = nullptr;
    std::thread notify_thread_;
    std::thread thread_;
    HANDLE stop_ = nullptr; // set: the capture thread ends
    HANDLE quit_ = nullptr; // set: the notification thread ends
    std::atomic<std::uint64_t> fragment_usec_{default_fragment_usec};
    std::uint64_t captures_ = 0;
    std::mutex refresh_mutex_;
    mutable std::mutex mutex_;
    std::vector<Source> sources_;
};

} // namespace

std::unique_ptr<CaptureBackend> make_system_capture(CaptureListener& listener) {
    return std::make_unique<WasapiCapture>(listener);
}

} // namespace audio
