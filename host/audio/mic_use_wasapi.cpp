// Other applications recording on Windows: the audio sessions of the default capture endpoint, followed by
// the session manager's notifications and each session's state, on an MTA thread of the watcher's own.
#include "audio_log.h"
#include "mic_use.h"

#include <windows.h>

#include <audioclient.h>
#include <audiopolicy.h>
#include <mmdeviceapi.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace audio {

namespace {

// Accepts null, so the cleanup in run() can pass every pointer, including those a failed step
// never filled.
template <class T> void release(T*& p) {
    if (p) {
        p->Release();
        p = nullptr;
    }
}

// Gives the file name without folder or extension, so a path ending in chat.exe becomes "chat".
// The result is empty if the process cannot be opened or its path cannot be read.
std::string process_name(DWORD pid) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process)
        return {};
    wchar_t path[MAX_PATH];
    DWORD size = MAX_PATH;
    std::string name;
    // On input size is the buffer's capacity, on return the length without the terminator.
    if (QueryFullProcessImageNameW(process, 0, path, &size))
        name = std::filesystem::path(std::wstring(path, size)).stem().string();
    CloseHandle(process);
    return name;
}

class WasapiMicUse;

// One session's events: its state (active while it records) and its end.
class SessionWatch final : public IAudioSessionEvents {
public:
    // Takes no reference to the control; the watcher holds that one and releases it after
    // unregistering. The count starts at 1 for the watcher's own reference to this object.
    SessionWatch(WasapiMicUse& owner, IAudioSessionControl2* control, std::uint64_t id)
        : owner_(owner), control_(control), id_(id) {}

    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    // The new count is kept in a local because the object may be gone once it has been lowered.
    // Deleting itself means it must be created with new.
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --refs_;
        if (left == 0)
            delete this;
        return left;
    }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (iid == __uuidof(IUnknown) || iid == __uuidof(IAudioSessionEvents)) {
            *out = static_cast<IAudioSessionEvents*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT STDMETHODCALLTYPE OnStateChanged(AudioSessionState state) override;
    HRESULT STDMETHODCALLTYPE OnSessionDisconnected(AudioSessionDisconnectReason) override;
    HRESULT STDMETHODCALLTYPE OnDisplayNameChanged(LPCWSTR, LPCGUID) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnIconPathChanged(LPCWSTR, LPCGUID) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnSimpleVolumeChanged(float, BOOL, LPCGUID) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnChannelVolumeChanged(DWORD, float[], DWORD, LPCGUID) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnGroupingParamChanged(LPCGUID, LPCGUID) override { return S_OK; }

    IAudioSessionControl2* control() const { return control_; }
    std::uint64_t id() const { return id_; }

private:
    WasapiMicUse& owner_;
    IAudioSessionControl2* control_;
    const std::uint64_t id_;
    std::atomic<ULONG> refs_{1};
};

// System threads only queue new sessions and state changes under mutex_. The watcher's own thread
// takes them from there, and it alone calls the listener and touches the session maps.
class WasapiMicUse final : public MicUseWatcher, public IAudioSessionNotification {
public:
    explicit WasapiMicUse(MicUseListener& listener) : listener_(listener) {
        // Started in the body, when the members declared after thread_, which run() uses, have
        // been constructed.
        thread_ = std::thread([this] { run(); });
    }

    ~WasapiMicUse() override {
        {
            // Set under the lock, so the change cannot slip in between the loop's check of stop_
            // and its going to sleep, which would lose the wake-up.
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

    // Called from the system's own threads.
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (iid == __uuidof(IUnknown) || iid == __uuidof(IAudioSessionNotification)) {
            *out = static_cast<IAudioSessionNotification*>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The added reference keeps the session alive until add() takes it over on the watcher's
    // thread. A null session is queued as well, and add() skips it.
    HRESULT STDMETHODCALLTYPE OnSessionCreated(IAudioSessionControl* session) override {
        if (session)
            session->AddRef();
        std::lock_guard lock(mutex_);
        created_.push_back(session);
        wake_.notify_all();
        return S_OK;
    }

    void state_changed(std::uint64_t id, AudioSessionState state) {
        std::lock_guard lock(mutex_);
        changes_.emplace_back(id, state);
        wake_.notify_all();
    }

private:
    void run() {
        const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        IMMDeviceEnumerator* enumerator = nullptr;
        IMMDevice* device = nullptr;
        IAudioSessionManager2* manager = nullptr;
        IAudioSessionEnumerator* sessions = nullptr;
        // Names the step being tried. Each step runs only if those before it succeeded, so after a
        // failure call and hr still describe the step that failed.
        const char* call = "CoCreateInstance(MMDeviceEnumerator)";
        HRESULT hr =
            CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL, IID_PPV_ARGS(&enumerator));
        if (SUCCEEDED(hr)) {
            call = "IMMDeviceEnumerator::GetDefaultAudioEndpoint";
            hr = enumerator->GetDefaultAudioEndpoint(eCapture, eConsole, &device);
        }
        if (SUCCEEDED(hr)) {
            call = "IMMDevice::Activate(IAudioSessionManager2)";
            hr = device->Activate(__uuidof(IAudioSessionManager2), CLSCTX_ALL, nullptr,
                                  reinterpret_cast<void**>(&manager));
        }
        // The session list must be read once before the manager sends notifications of new sessions.
        int count = 0;
        if (SUCCEEDED(hr)) {
            call = "IAudioSessionManager2::GetSessionEnumerator";
            hr = manager->GetSessionEnumerator(&sessions);
        }
        if (SUCCEEDED(hr)) {
            call = "IAudioSessionEnumerator::GetCount";
            hr = sessions->GetCount(&count);
        }
        if (SUCCEEDED(hr)) {
            call = "IAudioSessionManager2::RegisterSessionNotification";
            // Registered before the listed sessions are added: one created in the meantime waits
            // in created_ until loop() starts.
            hr = manager->RegisterSessionNotification(this);
        }
        if (FAILED(hr)) {
            const std::string code = hresult_code(static_cast<std::uint32_t>(hr));
            log_failure("wasapi", call, code);
            listener_.mic_use_unavailable("the audio sessions cannot be read (" + std::string(call) + ": " +
                                          code + ")");
        } else {
            for (int i = 0; i < count; ++i) {
                IAudioSessionControl* session = nullptr;
                if (SUCCEEDED(sessions->GetSession(i, &session)))
                    add(session);
            }
            // Returns only once the destructor has set stop_.
            loop();
            manager->UnregisterSessionNotification(this);
        }
        // Each watch is unregistered before its references go, and the control is released before
        // the watch because it is reached through it. Streams still recording are not reported as
        // stopped.
        for (auto& [id, watch] : watches_) {
            watch->control()->UnregisterAudioSessionNotification(watch);
            watch->control()->Release();
            watch->Release();
        }
        watches_.clear();
        release(sessions);
        release(manager);
        release(device);
        release(enumerator);
        // The apartment ends only once no callback of ours is registered.
        if (SUCCEEDED(com))
            CoUninitialize();
    }

    void loop() {
        std::unique_lock lock(mutex_);
        while (!stop_) {
            // The condition is checked before sleeping, so work queued while the lock was released
            // below is picked up without another wake-up.
            wake_.wait(lock, [this] { return stop_ || !created_.empty() || !changes_.empty(); });
            auto created = std::move(created_);
            auto changes = std::move(changes_);
            // A moved-from vector has no promised contents, so both are emptied explicitly before
            // new entries arrive.
            created_.clear();
            changes_.clear();
            // The calls below reach COM and the listener, so they run unlocked; the system's
            // threads can go on queueing meanwhile.
            lock.unlock();
            for (IAudioSessionControl* session : created)
                add(session);
            for (auto [id, state] : changes)
                judge(id, state);
            lock.lock();
        }
    }

    // Takes over the reference to `session`.
    void add(IAudioSessionControl* session) {
        if (!session)
            return;
        // Only the second version of the interface tells the process id and the system sounds
        // session.
        IAudioSessionControl2* control = nullptr;
        const HRESULT hr = session->QueryInterface(IID_PPV_ARGS(&control));
        session->Release();
        if (FAILED(hr))
            return;
        DWORD pid = 0;
        // IsSystemSoundsSession answers "no" with S_FALSE, which is also a success code, so it has
        // to be compared with S_OK. Sessions of this process and those whose process id cannot be
        // had are left out too.
        if (control->IsSystemSoundsSession() == S_OK || FAILED(control->GetProcessId(&pid)) ||
            pid == GetCurrentProcessId()) {
            control->Release();
            return;
        }
        // Ids start at 1 and are not reused, so a late event of an ended session cannot hit a
        // newer one.
        const std::uint64_t id = ++next_id_;
        auto* watch = new SessionWatch(*this, control, id);
        if (const HRESULT registered = control->RegisterAudioSessionNotification(watch); FAILED(registered)) {
            log_failure("wasapi", "IAudioSessionControl::RegisterAudioSessionNotification",
                        hresult_code(static_cast<std::uint32_t>(registered)));
            watch->Release();
            control->Release();
            return;
        }
        watches_[id] = watch;
        pids_[id] = pid;
        // The state is read after registering: a change in between is either seen here or queued
        // as an event, and judge() ignores a repeat. A session that is already recording is
        // reported at once.
        AudioSessionState state = AudioSessionStateInactive;
        if (SUCCEEDED(control->GetState(&state)))
            judge(id, state);
    }

    // Turns states into starts and stops by comparing them with users_. Inactive, active, active,
    // inactive gives one start and one stop; an expired session is stopped if it was recording and
    // then forgotten.
    void judge(std::uint64_t id, AudioSessionState state) {
        auto watch = watches_.find(id);
        // Events queued before a session was dropped can still arrive after it.
        if (watch == watches_.end())
            return;
        const bool recording = state == AudioSessionStateActive;
        const bool known = users_.count(id) != 0;
        if (recording && !known) {
            users_.insert(id);
            listener_.mic_use_started(MicUser{id, process_name(pids_[id])});
        } else if (!recording && known) {
            users_.erase(id);
            listener_.mic_use_stopped(id);
        }
        if (state == AudioSessionStateExpired) {
            watch->second->control()->UnregisterAudioSessionNotification(watch->second);
            watch->second->control()->Release();
            watch->second->Release();
            watches_.erase(watch);
            pids_.erase(id);
        }
    }

    MicUseListener& listener_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    // Each non-null entry carries a reference that add() releases.
    std::vector<IAudioSessionControl*> created_;
    std::vector<std::pair<std::uint64_t, AudioSessionState>> changes_;
    // The watcher's thread only.
    std::map<std::uint64_t, SessionWatch*> watches_;
    // Kept so that the process name is looked up only when a recording starts.
    std::map<std::uint64_t, DWORD> pids_;
    std::set<std::uint64_t> users_;
    std::uint64_t next_id_ = 0;
};

// Runs on a system thread, so it only queues the state for the watcher's thread.
HRESULT SessionWatch::OnStateChanged(AudioSessionState state) {
    owner_.state_changed(id_, state);
    return S_OK;
}

// A disconnected session is treated as expired, so judge() reports the stop and drops the watch.
HRESULT SessionWatch::OnSessionDisconnected(AudioSessionDisconnectReason) {
    owner_.state_changed(id_, AudioSessionStateExpired);
    return S_OK;
}

} // namespace

std::unique_ptr<MicUseWatcher> make_mic_use_watcher(MicUseListener& listener) {
    return std::make_unique<WasapiMicUse>(listener);
}

} // namespace audio
