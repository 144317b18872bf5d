// Capture on Windows: WASAPI shared mode, event-driven, on a thread of its own; device changes from the
// system's notification client. The system converts the device's format to the analyser's 48 kHz mono.
#include "capture_backend.h"

#include <windows.h>

#include <audioclient.h>
#include <functiondiscoverykeys_devpkey.h>
#include <mmdeviceapi.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace audio {

namespace {

constexpr REFERENCE_TIME kBufferHns = 200000; // 20 ms; the event comes every device period (~10 ms)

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

class WasapiCapture final : public CaptureBackend, public IMMNotificationClient {
public:
    explicit WasapiCapture(CaptureListener& listener) : listener_(listener) {
        // Device events arrive on the system's own threads; the list is read there, under the lock.
        notify_thread_ = std::thread([this] {
            CoInitializeEx(nullptr, COINIT_MULTITHREADED);
            if (SUCCEEDED(CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL,
                                           IID_PPV_ARGS(&enumerator_)))) {
                enumerator_->RegisterEndpointNotificationCallback(this);
                refresh();
            }
            CoUninitialize();
        });
        notify_thread_.join();
    }

    ~WasapiCapture() override {
        close();
        if (enumerator_) {
            enumerator_->UnregisterEndpointNotificationCallback(this);
            release(enumerator_);
        }
    }

    std::uint64_t open(const std::string& source_id) override {
        close();
        const std::uint64_t capture = ++captures_;
        stop_ = false;
        thread_ = std::thread([this, capture, source_id] { run(capture, source_id); });
        return capture;
    }

    void close() override {
        stop_ = true;
        if (wake_)
            SetEvent(wake_);
        if (thread_.joinable())
            thread_.join();
    }

    std::vector<Source> sources() const override {
        std::lock_guard lock(mutex_);
        return sources_;
    }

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
    HRESULT refresh() {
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
        if (SUCCEEDED(enumerator_->EnumAudioEndpoints(eCapture, DEVICE_STATE_ACTIVE, &devices))) {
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

    void run(std::uint64_t capture, const std::string& source_id) {
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        IMMDevice* device = nullptr;
        IAudioClient* client = nullptr;
        IAudioCaptureClient* reader = nullptr;
        HRESULT hr = source_id.empty() ? enumerator_->GetDefaultAudioEndpoint(eCapture, eConsole, &device)
                                       : enumerator_->GetDevice(widen(source_id).c_str(), &device);
        if (FAILED(hr)) {
            listener_.capture_ended(capture, source_id.empty() ? CaptureEnd::no_input : CaptureEnd::not_found,
                                    "no such input");
            CoUninitialize();
            return;
        }
        WAVEFORMATEX format{};
        format.wFormatTag = WAVE_FORMAT_IEEE_FLOAT;
        format.nChannels = 1;
        format.nSamplesPerSec = capture_sample_rate;
        format.wBitsPerSample = 32;
        format.nBlockAlign = 4;
        format.nAvgBytesPerSec = capture_sample_rate * 4;
        wake_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        hr = device->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr, reinterpret_cast<void**>(&client));
        if (SUCCEEDED(hr))
            hr = client->Initialize(AUDCLNT_SHAREMODE_SHARED,
                                    AUDCLNT_STREAMFLAGS_EVENTCALLBACK | AUDCLNT_STREAMFLAGS_AUTOCONVERTPCM |
                                        AUDCLNT_STREAMFLAGS_SRC_DEFAULT_QUALITY,
                                    kBufferHns, 0, &format, nullptr);
        if (SUCCEEDED(hr))
            hr = client->SetEventHandle(wake_);
        if (SUCCEEDED(hr))
            hr = client->GetService(IID_PPV_ARGS(&reader));
        if (SUCCEEDED(hr))
            hr = client->Start();
        if (FAILED(hr)) {
            listener_.capture_ended(capture, hr == E_ACCESSDENIED ? CaptureEnd::denied : CaptureEnd::failed,
                                    "the input could not be opened");
        } else {
            listener_.capture_opened(capture, CaptureFormat{capture_sample_rate, 1});
            while (!stop_) {
                WaitForSingleObject(wake_, 200);
                if (stop_)
                    break;
                UINT32 frames = 0;
                while (SUCCEEDED(hr = reader->GetNextPacketSize(&frames)) && frames > 0) {
                    BYTE* data = nullptr;
                    DWORD flags = 0;
                    if (FAILED(hr = reader->GetBuffer(&data, &frames, &flags, nullptr, nullptr)))
                        break;
                    static const float silence[4800] = {};
                    const float* samples =
                        (flags & AUDCLNT_BUFFERFLAGS_SILENT) ? silence : reinterpret_cast<float*>(data);
                    listener_.capture_samples(capture, samples, std::min<UINT32>(frames, 4800));
                    reader->ReleaseBuffer(frames);
                }
                if (hr == AUDCLNT_E_DEVICE_INVALIDATED) {
                    listener_.capture_ended(capture, CaptureEnd::source_gone, "the microphone was removed");
                    break;
                }
                if (FAILED(hr)) {
                    listener_.capture_ended(capture, CaptureEnd::failed, "the capture failed");
                    break;
                }
            }
            client->Stop();
        }
        release(reader);
        release(client);
        release(device);
        CloseHandle(wake_);
        wake_ = nullptr;
        CoUninitialize();
    }

    CaptureListener& listener_;
    IMMDeviceEnumerator* enumerator_ = nullptr;
    std::thread notify_thread_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    HANDLE wake_ = nullptr;
    std::uint64_t captures_ = 0;
    mutable std::mutex mutex_;
    std::vector<Source> sources_;
};

} // namespace

std::unique_ptr<CaptureBackend> make_system_capture(CaptureListener& listener) {
    return std::make_unique<WasapiCapture>(listener);
}

} // namespace audio
