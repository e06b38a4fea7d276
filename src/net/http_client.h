#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "engine/future.h"

namespace engine {
class Engine;
}

namespace net {

struct FormField {
    std::string name;
    std::string value;
};

struct FilePart {
    std::string name;
    std::string fileName;
    std::string contentType;
    std::vector<uint8_t> bytes;
};

// One item of a multipart form, kept in the order given.
using FormPart = std::variant<FormField, FilePart>;

// A request in full, for Send().
struct HttpRequest {
    enum class Kind { Get, Form, Multipart };
    Kind kind = Kind::Get;
    std::string url;
    // Form: the URL-encoded fields.
    std::vector<FormField> fields;
    // Multipart: the parts in order.
    std::vector<FormPart> parts;
};

struct HttpResponse {
    long statusCode = 0;
    std::string body;
    // The transport failure (no connection, refused certificate, cancelled), empty when an
    // answer arrived.
    std::string error;
    // The failure was that the server could not be reached (no route, refused, unresolved,
    // nothing answered), as opposed to a refused certificate, a cancel or a local fault.
    bool unreachable = false;
    // The Content-Length the server announced (-1 when it named none) and the body bytes that
    // arrived.
    int64_t contentLength = -1;
    int64_t bytesReceived = 0;
    // No answer will come: the client was destroyed first, or could not start the request.
    // The futures fail instead of resolving with such a response.
    enum class Ended { Answered, Cancelled, NotStarted };
    Ended ended = Ended::Answered;
    bool Ok() const { return error.empty() && statusCode >= 200 && statusCode < 300; }
};

// HTTP(S) on libcurl's multi interface, run on an own I/O thread. Every answer is delivered on
// the logic thread through the engine's event queue, and every request holds an exchange token
// of the engine while it is in flight. Certificates are always verified (against `caFile` when
// given, else the system's authorities). There is no request time-out: the caller's watchdog is
// the limit. A transport failure is an answer whose `error` says why (the callers show it);
// destroying the client cancels what is still in flight, and those futures fail "cancelled"; a
// request that cannot be started fails "failed". The engine must outlive the client.
class HttpClient {
  public:
    explicit HttpClient(engine::Engine& engine, std::string caFile = {});
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // application/x-www-form-urlencoded, fields in the order given.
    engine::Future<HttpResponse> PostForm(const std::string& url, std::vector<FormField> fields);
    // multipart/form-data: the text fields, then the file parts.
    engine::Future<HttpResponse> PostMultipart(const std::string& url,
                                               std::vector<FormField> fields,
                                               std::vector<FilePart> files);
    // multipart/form-data with text fields and file parts interleaved as given.
    engine::Future<HttpResponse> PostMultipart(const std::string& url, std::vector<FormPart> parts);
    engine::Future<HttpResponse> Get(const std::string& url);
    // Downloads a picture, decodes it with the image store's decoder and stores it under
    // `imageName`; the answer's error says when the bytes were not a picture.
    engine::Future<HttpResponse> DownloadPicture(const std::string& url,
                                                 const std::string& imageName);

    // Downloads to a file: written beside it first and moved into place only when complete, so
    // an interrupted download never leaves a partial file under `path`. `progress` gets the
    // fraction done (0 to 1) on the logic thread, whenever another whole percent has arrived
    // and the size is known. The answer's body stays empty.
    // `userAgent` replaces the client's own when given.
    engine::Future<HttpResponse> DownloadFile(const std::string& url, const std::string& path,
                                              std::function<void(double)> progress = {},
                                              const std::string& userAgent = {});

    // The general form: `onAnswer` runs on the logic thread once the answer (or the failure)
    // is there; a cancelled or unstarted request has `ended` set.
    void Send(HttpRequest request, std::function<void(HttpResponse)> onAnswer);

    // Requests sent and not yet answered.
    int InFlight() const;

    // The URL-encoded form of the fields: "name=value&…", space as "+".
    static std::string EncodeForm(const std::vector<FormField>& fields);

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace net
