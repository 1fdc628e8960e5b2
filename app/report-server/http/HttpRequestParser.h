#pragma once
// Reads one request from the bytes of a connection, holding it to HttpLimits while it reads.
//
// Feed bytes with Put. The parser stops once the head is complete (HeadDone) so the server can
// judge the request before any body byte is taken; Put then goes on with the body. A request
// that breaks a rule stops the parser with a Refusal (the status to answer and why): 400 for a
// malformed message or a header value holding a control character, 431 for a line, a field
// count or a head over its limit, 413 as soon as the body (decoded, when chunked) passes its
// limit. One parser reads one request.

#include <boost/beast/http/basic_parser.hpp>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "app/report-server/http/HttpLimits.h"
#include "app/report-server/http/HttpMessage.h"

namespace Reporting::Http {

struct Refusal {
    int status = 400;
    std::string message;
};

class HttpRequestParser final : private boost::beast::http::basic_parser<true> {
  public:
    explicit HttpRequestParser(const HttpLimits& limits);

    enum class Progress { NeedMore, HeadDone, Done, Refused };

    // Parses what it can of `bytes`; `used` is how many it took (the rest is kept by the
    // caller for the next call or the next request).
    Progress Put(std::string_view bytes, std::size_t& used);
    // The peer closed its side: completes a request whose end is the end of the stream.
    Progress PutEof();

    [[nodiscard]] bool HeadDone() const { return is_header_done(); }
    [[nodiscard]] bool KeepAlive() const { return keep_alive(); }
    [[nodiscard]] bool Chunked() const { return chunked(); }
    [[nodiscard]] std::optional<std::uint64_t> ContentLength() const;
    // Whether a body follows the head.
    [[nodiscard]] bool HasBody() const;

    // The request read so far: method, target and headers once the head is done.
    [[nodiscard]] HttpRequest& Request() noexcept { return request_; }
    [[nodiscard]] const HttpRequest& Request() const noexcept { return request_; }
    [[nodiscard]] const Refusal& Refused() const noexcept { return refusal_; }

  private:
    using error_code = boost::beast::error_code;
    using string_view = boost::beast::string_view;

    void on_request_impl(boost::beast::http::verb, string_view methodText, string_view target,
                         int version, error_code& ec) override;
    void on_response_impl(int, string_view, int, error_code&) override {}
    void on_field_impl(boost::beast::http::field, string_view name, string_view value,
                       error_code& ec) override;
    void on_header_impl(error_code&) override {}
    void on_body_init_impl(const boost::optional<std::uint64_t>& length, error_code& ec) override;
    std::size_t on_body_impl(string_view body, error_code& ec) override;
    void on_chunk_header_impl(std::uint64_t size, string_view, error_code& ec) override;
    std::size_t on_chunk_body_impl(std::uint64_t, string_view body, error_code& ec) override;
    void on_finish_impl(error_code&) override {}

    // Records why the request is refused and stops the parser.
    void Refuse(int status, std::string message, error_code& ec);
    Progress Judge(const error_code& ec);

    HttpLimits limits_;
    HttpRequest request_;
    Refusal refusal_;
    bool refused_ = false;
};

}  // namespace Reporting::Http
