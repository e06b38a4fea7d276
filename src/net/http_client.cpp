/*
 * Runs HTTP requests with libcurl on one background thread and returns the results through the
 * engine's event queue. Send and DownloadFile build a Transfer, and Submit puts it in a list under
 * a mutex and wakes the thread. Run adds the waiting transfers to the multi handle, drives them,
 * and passes finished ones to Finish. Submitted requests that complete, fail or are cancelled end
 * in Deliver, which posts the callback together with the transfer. The functions that return a
 * Future settle it from that callback.
 */
#include "net/http_client.h"

#include <curl/curl.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cstdio>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <unordered_map>

#include <spdlog/spdlog.h>

#include "engine/engine.h"

namespace net {

namespace {

// A larger answer is cut off: nothing the client asks for comes near it.
constexpr size_t kMaxBody = 32u << 20;

using Done = std::function<void(HttpResponse)>;

// curl_global_init has to run before other libcurl calls and must not race with itself, so the
// once_flag lets a single call through however many clients are made.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Owns what one request needs until its answer is delivered. libcurl stores raw pointers to this
// object and its buffers, so it is kept behind a smart pointer and cannot be copied; its address
// must not change.
struct Transfer {
    CURL* easy = nullptr;
    curl_mime* mime = nullptr;
    curl_slist* headers = nullptr;
    // CURLOPT_POSTFIELDS does not copy the data, so the encoded form lives here as long as the
    // handle.
    std::string postData;
    std::string body;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    // Set when WriteBody refuses data, since libcurl itself reports only a general write error.
    bool tooLarge = false;
    Done done;
    std::shared_ptr<engine::Engine::Exchange> token;
    // A download to a file: written to `filePath` + ".part", renamed once complete.
    std::FILE* file = nullptr;
    std::string filePath;
    bool writeFailed = false;
    std::function<void(double)> progress;
    engine::EventQueue* events = nullptr;
    int lastPercent = -1;

    Transfer() = default;
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;
    ~Transfer() {
        // The easy handle goes first because it still refers to the mime parts and the header
        // list.
        if (easy) {
            curl_easy_cleanup(easy);
        }
        if (mime) {
            curl_mime_free(mime);
        }
        if (headers) {
            curl_slist_free_all(headers);
        }
        // A file still open here never went through CompleteFile, as with a cancelled download, so
        // its partial data is deleted.
        if (file) {
            std::fclose(file);
            std::remove(PartPath().c_str());
        }
    }
    std::string PartPath() const { return filePath + ".part"; }

    // Closes the file; keeps it under its name only when the download succeeded.
    std::string CompleteFile(bool success) {
        // Closing writes out buffered data and can fail on a full disk, so its result counts
        // towards success.
        bool closed = std::fclose(file) == 0;
        file = nullptr;
        if (success && closed && !writeFailed &&
            std::rename(PartPath().c_str(), filePath.c_str()) == 0) {
            return {};
        }
        std::remove(PartPath().c_str());
        return success ? "the download could not be written to " + filePath : std::string();
    }
};

// Called by libcurl for each piece of the body. Returning fewer bytes than offered makes it abort
// the transfer; the flag set beforehand tells Finish why. kMaxBody applies to bodies held in
// memory, not to file downloads.
size_t WriteBody(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    size_t bytes = size * count;
    if (transfer->file) {
        if (std::fwrite(data, 1, bytes, transfer->file) != bytes) {
            transfer->writeFailed = true;
            return 0;
        }
        return bytes;
    }
    if (transfer->body.size() + bytes > kMaxBody) {
        transfer->tooLarge = true;
        return 0;
    }
    transfer->body.append(data, bytes);
    return bytes;
}

// Reports whole percents to the logic thread, each once.
int ReportProgress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
    auto* transfer = static_cast<Transfer*>(user);
    // The total is 0 while the length is unknown, so there is no fraction to report.
    if (total <= 0 || !transfer->progress) {
        return 0;
    }
    // 512 of 2048 bytes gives 25; later calls post nothing until the whole percent changes.
    int percent = static_cast<int>(now * 100 / total);
    if (percent != transfer->lastPercent) {
        transfer->lastPercent = percent;
        double fraction = static_cast<double>(now) / static_cast<double>(total);
        // The event holds its own copy of the callback, so it can run after the transfer is gone.
        transfer->events->Post([progress = transfer->progress, fraction] { progress(fraction); });
    }
    return 0;
}

}  // namespace

// State shared by callers and the I/O thread. The mutex guards pending and stopping. The multi
// handle is driven by the I/O thread alone; until that thread is joined, others may only call
// curl_multi_wakeup on it.
struct HttpClient::Impl {
    engine::Engine& engine;
    std::string caFile;
    CURLM* multi = nullptr;
    std::thread thread;
    mutable std::mutex mutex;
    std::deque<std::unique_ptr<Transfer>> pending;
    bool stopping = false;
    std::atomic<int> inFlight{0};
    // Owned by the I/O thread.
    std::unordered_map<CURL*, std::unique_ptr<Transfer>> active;

    Impl(engine::Engine& e, std::string ca) : engine(e), caFile(std::move(ca)) {
        GlobalInit();
        // The multi handle must exist before the thread starts, as Run uses it at once. Starting
        // the thread in the body also means that all members are constructed by then.
        multi = curl_multi_init();
        thread = std::thread([this] { Run(); });
    }

    // Stops the thread before touching what it owns. Requests still active or waiting get a
    // Cancelled answer through the event queue, so their callbacks are still posted. Active easy
    // handles leave the multi handle before either is cleaned up.
    ~Impl() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        curl_multi_wakeup(multi);
        thread.join();
        for (auto& [easy, transfer] : active) {
            curl_multi_remove_handle(multi, easy);
            Cancel(std::move(transfer));
        }
        active.clear();
        for (auto& transfer : pending) {
            Cancel(std::move(transfer));
        }
        pending.clear();
        curl_multi_cleanup(multi);
    }

    void Cancel(std::unique_ptr<Transfer> transfer) {
        HttpResponse response;
        response.error = "the request was cancelled";
        response.ended = HttpResponse::Ended::Cancelled;
        Deliver(std::move(transfer), std::move(response));
    }

    // Hands the answer to the logic thread; the transfer (and its exchange token) goes with it so
    // the token is released only once the answer has been delivered.
    void Deliver(std::unique_ptr<Transfer> transfer, HttpResponse response) {
        // The count drops when the answer is posted, so InFlight can read 0 before the callback
        // has run.
        --inFlight;
        std::shared_ptr<Transfer> shared(std::move(transfer));
        engine.Events().Post(
            [shared = std::move(shared), response = std::move(response)]() mutable {
                if (shared->done) {
                    shared->done(std::move(response));
                }
            });
    }

    std::unique_ptr<Transfer> NewTransfer(const std::string& url, Done done) {
        auto transfer = std::make_unique<Transfer>();
        transfer->done = std::move(done);
        transfer->token = engine.BeginExchange();
        CURL* easy = curl_easy_init();
        transfer->easy = easy;
        if (!easy) {
            return transfer;
        }
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        // Both the first address and redirects are limited to these schemes; a redirect to a file
        // address, for instance, is refused.
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!caFile.empty()) {
            curl_easy_setopt(easy, CURLOPT_CAINFO, caFile.c_str());
        }
        // Keeps libcurl from using signals for timeouts, which do not suit a program with several
        // threads.
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_TCP_KEEPALIVE, 1L);
        curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(easy, CURLOPT_USERAGENT, "ludo-client");
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, WriteBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorBuffer);
        // No "Expect: 100-continue" round trip before a larger body.
        transfer->headers = curl_slist_append(nullptr, "Expect:");
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers);
        return transfer;
    }

    void Submit(std::unique_ptr<Transfer> transfer) {
        ++inFlight;
        if (!transfer->easy) {
            HttpResponse response;
            response.error = "the HTTP client could not start a request";
            response.ended = HttpResponse::Ended::NotStarted;
            Deliver(std::move(transfer), std::move(response));
            return;
        }
        {
            std::lock_guard lock(mutex);
            if (!stopping) {
                pending.push_back(std::move(transfer));
            }
        }
        // Still non-null only if the client was stopping and the transfer was not queued. It is
        // cancelled after the lock is released.
        if (transfer) {
            Cancel(std::move(transfer));
            return;
        }
        // Without this the thread could sleep in curl_multi_poll for up to a second before seeing
        // the request.
        curl_multi_wakeup(multi);
    }

    void Finish(CURL* easy, CURLcode result) {
        auto it = active.find(easy);
        if (it == active.end()) {
            return;
        }
        // The entry leaves active and the handle leaves multi before delivery, because the
        // transfer, and with it the easy handle, is destroyed when the posted event is dropped.
        std::unique_ptr<Transfer> transfer = std::move(it->second);
        active.erase(it);
        curl_multi_remove_handle(multi, easy);
        HttpResponse response;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &response.statusCode);
        curl_off_t length = -1;
        curl_off_t received = 0;
        curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        curl_easy_getinfo(easy, CURLINFO_SIZE_DOWNLOAD_T, &received);
        response.contentLength = length;
        response.bytesReceived = received;
        // These flags come before the libcurl result, because a refused write shows up there as a
        // plain write error.
        if (transfer->tooLarge) {
            response.error = "the answer was too large";
        } else if (transfer->writeFailed) {
            response.error = "the download could not be written to " + transfer->filePath;
        } else if (result != CURLE_OK) {
            response.error =
                transfer->errorBuffer[0] ? transfer->errorBuffer : curl_easy_strerror(result);
            // Failures to reach the server or keep the connection. Others, such as a rejected
            // certificate, set only the error text.
            response.unreachable =
                result == CURLE_COULDNT_CONNECT || result == CURLE_COULDNT_RESOLVE_HOST ||
                result == CURLE_COULDNT_RESOLVE_PROXY || result == CURLE_OPERATION_TIMEDOUT ||
                result == CURLE_GOT_NOTHING || result == CURLE_SEND_ERROR ||
                result == CURLE_RECV_ERROR;
        }
        // Renames the file before the answer is posted, so a callback that sees success finds it
        // in place. An earlier error is kept over the file error.
        if (transfer->file) {
            std::string fileError = transfer->CompleteFile(response.Ok());
            if (response.error.empty()) {
                response.error = fileError;
            }
        }
        response.body = std::move(transfer->body);
        Deliver(std::move(transfer), std::move(response));
    }

    void Run() {
        sigset_t block;
        sigemptyset(&block);
        sigaddset(&block, SIGPIPE);
        // A write to a closed socket then returns an error instead of ending the process. With
        // CURLOPT_NOSIGNAL set, libcurl leaves SIGPIPE to the application; the mask covers this
        // thread only.
        pthread_sigmask(SIG_BLOCK, &block, nullptr);
        while (true) {
            {
                // The lock covers only the handover; curl_multi_perform runs without it, so
                // callers are not held up by network work.
                std::lock_guard lock(mutex);
                if (stopping) {
                    return;
                }
                while (!pending.empty()) {
                    std::unique_ptr<Transfer> transfer = std::move(pending.front());
                    pending.pop_front();
                    CURL* easy = transfer->easy;
                    if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
                        HttpResponse response;
                        response.error = "the HTTP client could not queue a request";
                        Deliver(std::move(transfer), std::move(response));
                        continue;
                    }
                    active.emplace(easy, std::move(transfer));
                }
            }
            int running = 0;
            curl_multi_perform(multi, &running);
            int queued = 0;
            while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
                if (message->msg == CURLMSG_DONE) {
                    // The message may be invalid once Finish removes the handle, so both values
                    // are read before the call.
                    Finish(message->easy_handle, message->data.result);
                }
            }
            // Waits up to 1000 ms for socket activity or a wakeup. A wakeup sent before the wait
            // begins ends it at once, so none is lost.
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
    }
};

HttpClient::HttpClient(engine::Engine& engine, std::string caFile)
    : impl_(std::make_unique<Impl>(engine, std::move(caFile))) {}

HttpClient::~HttpClient() = default;

int HttpClient::InFlight() const {
    return impl_->inFlight.load();
}

std::string HttpClient::EncodeForm(const std::vector<FormField>& fields) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    // Works byte by byte: "a b&c" becomes "a+b%26c", with '&' (0x26) split into the hex digits 2
    // and 6. The unsigned type keeps bytes above 127 from giving a negative index.
    auto encode = [](const std::string& text, std::string& out) {
        for (unsigned char c : text) {
            bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                         (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '*';
            if (plain) {
                out.push_back(static_cast<char>(c));
            } else if (c == ' ') {
                out.push_back('+');
            } else {
                out += {'%', kHex[c >> 4], kHex[c & 15]};
            }
        }
    };
    std::string out;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) {
            out.push_back('&');
        }
        encode(fields[i].name, out);
        out.push_back('=');
        encode(fields[i].value, out);
    }
    return out;
}

void HttpClient::Send(HttpRequest request, std::function<void(HttpResponse)> onAnswer) {
    auto transfer = impl_->NewTransfer(request.url, std::move(onAnswer));
    if (CURL* easy = transfer->easy) {
        switch (request.kind) {
            case HttpRequest::Kind::Get:
                curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
                break;
            case HttpRequest::Kind::Form:
                transfer->postData = EncodeForm(request.fields);
                curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                                 static_cast<curl_off_t>(transfer->postData.size()));
                curl_easy_setopt(easy, CURLOPT_POSTFIELDS, transfer->postData.c_str());
                break;
            case HttpRequest::Kind::Multipart:
                // libcurl copies the names and data of the parts, so `request` may go away when
                // Send returns. Parts are sent in the order given.
                transfer->mime = curl_mime_init(easy);
                for (const auto& item : request.parts) {
                    curl_mimepart* part = curl_mime_addpart(transfer->mime);
                    if (const auto* field = std::get_if<FormField>(&item)) {
                        curl_mime_name(part, field->name.c_str());
                        curl_mime_data(part, field->value.data(), field->value.size());
                    } else {
                        const auto& file = std::get<FilePart>(item);
                        curl_mime_name(part, file.name.c_str());
                        curl_mime_data(part, reinterpret_cast<const char*>(file.bytes.data()),
                                       file.bytes.size());
                        curl_mime_filename(part, file.fileName.c_str());
                        curl_mime_type(part, file.contentType.c_str());
                    }
                }
                curl_easy_setopt(easy, CURLOPT_MIMEPOST, transfer->mime);
                break;
        }
    }
    impl_->Submit(std::move(transfer));
}

namespace {
// Settles the future with the answer, or fails it when no answer can come.
void Settle(const engine::Resolver<HttpResponse>& resolve, HttpResponse response) {
    switch (response.ended) {
        case HttpResponse::Ended::Answered:
            resolve(std::move(response));
            break;
        case HttpResponse::Ended::Cancelled:
            resolve.Fail("cancelled");
            break;
        case HttpResponse::Ended::NotStarted:
            resolve.Fail("failed");
            break;
    }
}

engine::Future<HttpResponse> SendForFuture(HttpClient& client, HttpRequest request) {
    auto [future, resolve] = engine::MakeFuture<HttpResponse>();
    client.Send(std::move(request), [resolve = resolve](HttpResponse response) {
        Settle(resolve, std::move(response));
    });
    return future;
}
}  // namespace

engine::Future<HttpResponse> HttpClient::PostForm(const std::string& url,
                                                  std::vector<FormField> fields) {
    HttpRequest request{HttpRequest::Kind::Form, url, std::move(fields), {}};
    return SendForFuture(*this, std::move(request));
}

engine::Future<HttpResponse> HttpClient::PostMultipart(const std::string& url,
                                                       std::vector<FormField> fields,
                                                       std::vector<FilePart> files) {
    std::vector<FormPart> parts;
    parts.reserve(fields.size() + files.size());
    for (auto& field : fields) {
        parts.emplace_back(std::move(field));
    }
    for (auto& file : files) {
        parts.emplace_back(std::move(file));
    }
    return PostMultipart(url, std::move(parts));
}

engine::Future<HttpResponse> HttpClient::PostMultipart(const std::string& url,
                                                       std::vector<FormPart> parts) {
    HttpRequest request{HttpRequest::Kind::Multipart, url, {}, std::move(parts)};
    return SendForFuture(*this, std::move(request));
}

engine::Future<HttpResponse> HttpClient::Get(const std::string& url) {
    return SendForFuture(*this, HttpRequest{HttpRequest::Kind::Get, url, {}, {}});
}

engine::Future<HttpResponse> HttpClient::DownloadFile(const std::string& url,
                                                      const std::string& path,
                                                      std::function<void(double)> progress,
                                                      const std::string& userAgent) {
    auto [future, resolve] = engine::MakeFuture<HttpResponse>();
    auto transfer = impl_->NewTransfer(
        url, [resolve = resolve](HttpResponse response) { Settle(resolve, std::move(response)); });
    transfer->filePath = path;
    transfer->file = std::fopen(transfer->PartPath().c_str(), "wb");
    // The request is never submitted: the future fails here, and the transfer is freed with its
    // token on return.
    if (!transfer->file) {
        spdlog::warn("http: cannot write {}", path);
        resolve.Fail("failed");
        return future;
    }
    if (CURL* easy = transfer->easy) {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        if (!userAgent.empty()) {
            curl_easy_setopt(easy, CURLOPT_USERAGENT, userAgent.c_str());
        }
        if (progress) {
            transfer->progress = std::move(progress);
            transfer->events = &impl_->engine.Events();
            curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, ReportProgress);
            curl_easy_setopt(easy, CURLOPT_XFERINFODATA, transfer.get());
            curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
        }
    }
    impl_->Submit(std::move(transfer));
    return future;
}

engine::Future<HttpResponse> HttpClient::DownloadPicture(const std::string& url,
                                                         const std::string& imageName) {
    auto [future, resolve] = engine::MakeFuture<HttpResponse>();
    // Captured instead of `this`, since the client may be gone when the event runs; the engine
    // must still be there.
    engine::Engine* engine = &impl_->engine;
    // An init-capture: clang 14 cannot capture a structured binding by name.
    Send(HttpRequest{HttpRequest::Kind::Get, url, {}, {}},
         [engine, imageName, resolve = resolve](HttpResponse response) {
             if (response.Ok()) {
                 std::vector<uint8_t> bytes(response.body.begin(), response.body.end());
                 // The picture is stored before the future settles, so code waiting on it can use
                 // imageName at once. A body that does not decode still goes to Settle as a
                 // response, with its error set.
                 if (auto image = engine->Images().Decode(bytes)) {
                     engine->Images().Put(imageName, std::move(*image));
                 } else {
                     response.error = "the answer is not a picture";
                 }
             }
             Settle(resolve, std::move(response));
         });
    return future;
}

}  // namespace net
