#include "app/report-server/http/HttpRequestParser.h"

#include <boost/asio/buffer.hpp>
#include <boost/beast/http/error.hpp>
#include <limits>

namespace Reporting::Http {
namespace {

namespace http = boost::beast::http;

// Control characters, NUL included, have no place in a header value: a value cut at a NUL by
// one reader and not by another is how a check is slipped past.
bool HoldsControl(std::string_view value) noexcept {
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) return true;
    }
    return false;
}

// The room a header line takes on the wire: "name: value\r\n".
constexpr std::size_t kFieldOverhead = 4;
// The request line: "METHOD SP target SP HTTP/1.1\r\n" besides method and target.
constexpr std::size_t kRequestLineOverhead = 12;

}  // namespace

HttpRequestParser::HttpRequestParser(const HttpLimits& limits) : limits_(limits) {
    header_limit(static_cast<std::uint32_t>(limits.maxHeadBytes));
    // The body limit is held here, after the token is judged, for chunked bodies as for sized
    // ones; the library's own stays out of the way (an unset one would refuse every body).
    body_limit(std::numeric_limits<std::uint64_t>::max());
    eager(false);
}

HttpRequestParser::Progress HttpRequestParser::Put(std::string_view bytes, std::size_t& used) {
    used = 0;
    error_code ec;
    int idle = 0;  // steps that took no byte (state changes); a few in a row mean more is needed
    while (used < bytes.size() && !is_done() && idle < 3) {
        const bool headWasDone = is_header_done();
        const std::size_t n =
            put(boost::asio::buffer(bytes.data() + used, bytes.size() - used), ec);
        used += n;
        if (ec == http::error::need_more) return Progress::NeedMore;
        if (ec) return Judge(ec);
        if (!headWasDone && is_header_done())
            return is_done() ? Progress::Done : Progress::HeadDone;
        idle = n == 0 ? idle + 1 : 0;
    }
    if (is_done()) return Progress::Done;
    return is_header_done() ? Progress::HeadDone : Progress::NeedMore;
}

HttpRequestParser::Progress HttpRequestParser::PutEof() {
    error_code ec;
    put_eof(ec);
    if (ec) return Judge(ec);
    return is_done() ? Progress::Done : Progress::NeedMore;
}

HttpRequestParser::Progress HttpRequestParser::Judge(const error_code& ec) {
    if (refused_) return Progress::Refused;
    refused_ = true;
    if (ec == http::error::header_limit) {
        refusal_ = {431, "the request head is larger than the server accepts"};
    } else if (ec == http::error::body_limit) {
        refusal_ = {413, "the body is larger than the server accepts"};
    } else if (ec == http::error::partial_message) {
        refusal_ = {400, "the request ended early"};
    } else {
        refusal_ = {400, "malformed request"};
    }
    return Progress::Refused;
}

void HttpRequestParser::Refuse(int status, std::string message, error_code& ec) {
    if (!refused_) refusal_ = {status, std::move(message)};
    refused_ = true;
    ec = http::error::bad_value;
}

std::optional<std::uint64_t> HttpRequestParser::ContentLength() const {
    const boost::optional<std::uint64_t> length = content_length();
    if (!length) return std::nullopt;
    return *length;
}

bool HttpRequestParser::HasBody() const {
    if (chunked()) return true;
    const boost::optional<std::uint64_t> length = content_length();
    return length && *length > 0;
}

void HttpRequestParser::on_request_impl(http::verb, string_view methodText, string_view target,
                                        int version, error_code& ec) {
    if (methodText.size() + target.size() + kRequestLineOverhead > limits_.maxLineBytes) {
        return Refuse(431, "the request line is longer than the server accepts", ec);
    }
    if (version != 10 && version != 11) return Refuse(400, "unsupported HTTP version", ec);
    request_.method = std::string(methodText);
    request_.target = std::string(target);
    SplitTarget(request_.target, request_.path, request_.query);
}

void HttpRequestParser::on_field_impl(http::field, string_view name, string_view value,
                                      error_code& ec) {
    if (request_.headers.Size() + 1 > limits_.maxHeaderFields) {
        return Refuse(431, "the request has more header fields than the server accepts", ec);
    }
    if (name.size() + value.size() + kFieldOverhead > limits_.maxLineBytes) {
        return Refuse(431, "a header line is longer than the server accepts", ec);
    }
    const std::string_view text(value.data(), value.size());
    if (HoldsControl(text)) return Refuse(400, "a header value holds a control character", ec);
    request_.headers.Add(std::string(name), std::string(text));
}

void HttpRequestParser::on_body_init_impl(const boost::optional<std::uint64_t>& length,
                                          error_code& ec) {
    if (length && *length > limits_.maxBodyBytes) {
        return Refuse(413, "the body is larger than the server accepts", ec);
    }
    if (length) request_.body.reserve(static_cast<std::size_t>(*length));
}

std::size_t HttpRequestParser::on_body_impl(string_view body, error_code& ec) {
    if (request_.body.size() + body.size() > limits_.maxBodyBytes) {
        Refuse(413, "the body is larger than the server accepts", ec);
        return 0;
    }
    request_.body.append(body.data(), body.size());
    return body.size();
}

void HttpRequestParser::on_chunk_header_impl(std::uint64_t size, string_view, error_code& ec) {
    if (size > limits_.maxBodyBytes - request_.body.size()) {
        Refuse(413, "the body is larger than the server accepts", ec);
    }
}

std::size_t HttpRequestParser::on_chunk_body_impl(std::uint64_t, string_view body, error_code& ec) {
    return on_body_impl(body, ec);
}

}  // namespace Reporting::Http
