/*
 * Turns the embedded files into ready-to-serve assets, each with its address, content type, entity
 * tag and cache rule. From builds the ordinary files first, because LinkFiles needs their digests
 * to write versioned addresses into the page, and adds the page last. The digest serves twice, as
 * the quoted tag and as the "?v=" part of an address. Builtin keeps one such set for the whole
 * process, and Find looks a path up in it.
 */
#include "app/report-server/dashboard/DashboardAssets.h"

#include <cassert>
#include <cstdint>
#include <cstdio>

namespace Reporting {
namespace {

constexpr const char* kPageCache = "no-cache";
// A year (31536000 seconds) without asking again works because changed bytes give a changed "?v="
// address.
constexpr const char* kVersionedCache = "public, max-age=31536000, immutable";

// FNV-1a, 64 bits: enough to tell two builds of a file apart.
std::string Digest(std::string_view bytes) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : bytes) {
        // The cast keeps bytes above 127 from being sign-extended, which would flip the upper bits
        // of the hash.
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    char text[20];
    // Zero padding makes the text always 16 digits long, which LinkFiles relies on when it cuts
    // the digest out of the tag.
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

bool EndsWith(std::string_view text, std::string_view end) {
    // The size test comes first because the unsigned subtraction would wrap for a text shorter
    // than `end`.
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// `page` with every "{{name}}" of a file in `files` replaced by that file's versioned address.
std::string LinkFiles(std::string page, const std::vector<DashboardAsset>& files) {
    for (const DashboardAsset& file : files) {
        // Drops "/dashboard" and the slash, 11 characters, so "/dashboard/dashboard.js" gives
        // "dashboard.js".
        const std::string name =
            file.path.substr(std::string(DashboardAssets::kPagePath).size() + 1);
        const std::string placeholder = "{{" + name + "}}";
        // Skips the opening quote of the tag and takes the 16 digits.
        const std::string address = file.path + "?v=" + file.etag.substr(1, 16);
        // The search resumes behind the inserted address, so inserted text is not scanned again.
        for (std::size_t at = page.find(placeholder); at != std::string::npos;
             at = page.find(placeholder, at + address.size())) {
            page.replace(at, placeholder.size(), address);
        }
    }
    return page;
}

DashboardAsset Serving(std::string path, std::string_view name, std::string body,
                       const char* cacheControl) {
    DashboardAsset asset{.path = std::move(path),
                         .contentType = DashboardAssets::ContentType(name),
                         .body = std::move(body),
                         .etag = "",
                         .cacheControl = cacheControl};
    asset.etag = "\"" + Digest(asset.body) + "\"";
    return asset;
}

}  // namespace

const DashboardAssets& DashboardAssets::Builtin() {
    // Built on the first call and kept until the process ends, so references to its assets stay
    // valid; the dashboard's routes hold such references.
    static const DashboardAssets assets = From(EmbeddedFiles());
    return assets;
}

DashboardAssets DashboardAssets::From(const std::vector<EmbeddedFile>& files) {
    DashboardAssets result;
    std::string_view page;
    for (const EmbeddedFile& file : files) {
        if (file.name == kPageFile) {
            page = file.bytes;
            continue;
        }
        result.assets_.push_back(Serving(std::string(kPagePath) + "/" + std::string(file.name),
                                         file.name, std::string(file.bytes), kVersionedCache));
    }
    assert(!page.empty() && "the dashboard's assets hold no index.html");
    // The page's own tag is computed after linking, so a change in a file the page names changes
    // the page's tag too.
    result.assets_.push_back(
        Serving(kPagePath, kPageFile, LinkFiles(std::string(page), result.assets_), kPageCache));
    return result;
}

const DashboardAsset* DashboardAssets::Find(std::string_view path) const noexcept {
    for (const DashboardAsset& asset : assets_) {
        if (asset.path == path) return &asset;
    }
    return nullptr;
}

std::string DashboardAssets::ContentType(std::string_view name) {
    struct Type {
        const char* extension;
        const char* contentType;
    };
    static constexpr Type kTypes[] = {
        {".html", "text/html; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".txt", "text/plain; charset=utf-8"},
        {".json", "application/json; charset=utf-8"},
    };
    for (const Type& type : kTypes) {
        // The match includes the dot and is case-sensitive. No listed extension is the ending of
        // another, so the order of the table does not matter.
        if (EndsWith(name, type.extension)) return type.contentType;
    }
    return "application/octet-stream";
}

}  // namespace Reporting
